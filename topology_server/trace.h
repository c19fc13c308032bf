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
std::string gdhDumpNMMTable(ByteView reply);
std::string gdhDumpNMMTable(const std::vector<stNMMTABLE>& entries);
// The chassis-hub and multi-segment tables of a reply: exactly their count of entries
// (empty when the count does not fit the reply).
std::string gdhDumpBexilNMMTable(ByteView reply);
std::string gdhDumpBexilMsNMMTable(ByteView reply);
std::string gdhDumpLocBridgeTable(ByteView reply, std::uint8_t addressByte);
// The chassis forms' bridge tables, once converted to the plain entries.
std::string gdhDumpLocBridgeTable(const std::vector<stTH_LOCBRIDGETABLE>& entries,
                                  std::uint8_t addressByte);
std::string gdhDumpSegmentLink(const FlatNetwork& net);
std::string gdhDumpSegmentTable(const FlatNetwork& net, std::size_t records);
std::string gdhDumpNMMIDTableData(const FlatNetwork& net);
std::string gdhDumpNMMTopologyData(const FlatNetwork& net);
std::string gdhDumpNMMAncestData(const FlatNetwork& net);
std::string gdhDumpNMMLinkListData(const FlatNetwork& net);
std::string gdhDumpFNMapResponse(ByteView response);
// The FN map builder's work records before merging: each a bridge with two ports.
std::string vDumpOldFNResponse(const std::vector<stFNWORKRECORD>& work);
std::string gdhDumpSegMapResponse(ByteView response);

}  // namespace veltrx::topo
