// The trace files: level 1 the main steps and the FN map, 2 every request and reply and
// the segment maps, 4 the table dumps. Each dump is assembled whole and written at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/bytes.h"
#include "topology_server/flat_network.h"

namespace veltrx::topo {

class Trace {
  public:
    int level = 0;
    bool open(const std::filesystem::path& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    // iWriteTrace: bytes written, 0 when no file is open. A short write ends tracing.
    std::size_t write(std::string_view text);
    // Writes text when the level is at least min.
    void at(int min, std::string_view text) {
        if (level >= min) write(text);
    }

  private:
    std::FILE* file_ = nullptr;
};
Trace& trace();

// The trace file names: "%08lX.EFN" from the representative's four address bytes read as
// one little-endian number, or "EFN%04X.LOG" from the instance when names go by instance.
std::string traceFileName(const NETADDRESS& representative, const char* extension, bool byInstance,
                          unsigned instance);

// The dumps.
std::string dumpNMMTable(ByteView reply);
std::string dumpNMMTable(const std::vector<stNMMTABLE>& entries);
// The chassis-hub and multi-segment tables of a reply: exactly their count of entries
// (empty when the count does not fit the reply).
std::string dumpBexilNMMTable(ByteView reply);
std::string dumpBexilMsNMMTable(ByteView reply);
std::string dumpLocBridgeTable(ByteView reply, std::uint8_t addressByte);
// The chassis forms' bridge tables, once converted to the plain entries.
std::string dumpLocBridgeTable(const std::vector<stTH_LOCBRIDGETABLE>& entries,
                               std::uint8_t addressByte);
std::string dumpSegmentLinks(const FlatNetwork& net);
std::string dumpSegmentTable(const FlatNetwork& net, std::size_t records);
std::string dumpIdTable(const FlatNetwork& net);
std::string dumpTopology(const FlatNetwork& net);
std::string dumpAncestors(const FlatNetwork& net);
std::string dumpLinkList(const FlatNetwork& net);
std::string dumpFNMapResponse(ByteView response);
// The FN map builder's work records before merging: each a bridge with two ports.
std::string dumpOldFNResponse(const std::vector<stFNWORKRECORD>& work);
std::string dumpSegMapResponse(ByteView response);

}  // namespace veltrx::topo
