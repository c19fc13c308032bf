// CMvObject: the monitor target or the object a command is for: the segment itself, or a
// node with the agent that serves it (the first address of the hub it hangs on).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "nodeview/node_table.h"

namespace veltrx::nodeview {

class CMvMgmtDoc;

struct CMvObject {
    NETADDRESS address{};  // the node's own first address (the segment: the document's)
    std::array<std::uint8_t, 6> nodeMac{};
    std::array<std::uint8_t, 6> hubMac{};
    NETADDRESS agent{};                // the agent that serves it
    std::uint32_t interfaceIndex = 0;  // whole; the records' bytes: nodes::interfaceByteOf
    std::uint8_t hubSlot = 0;
    std::uint16_t location = 0;  // the topology record's word at +38
    std::int16_t hubFamily = 0;
    std::uint8_t interfaceByte2 = 0;
    std::uint16_t formatter = 0;
    std::uint8_t slot = 0, port = 0;
    std::uint8_t segmentByte = 0;  // the topology reply's byte at 4
    std::string name, symbol, hubText;
    int targetKind = 1;  // 1 the segment or ring, else 2
    int objectKind = 0;  // 0 the segment, 1 a hub, 2 a station
    int node = -1;
};

// The target as the segment of the document.
CMvObject segmentTarget(const CMvMgmtDoc& doc);
// The target as a node of the table; the segment when node is no record.
CMvObject vFillTarget(const CMvMgmtDoc& doc, const CMvNodeTable& table, int node);

}  // namespace veltrx::nodeview
