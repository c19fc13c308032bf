#include "nodeview/target.h"

#include <cstring>

#include "nodeview/mgmt_doc.h"

namespace veltrx::nodeview {

CMvObject segmentTarget(const CMvMgmtDoc& doc) {
    CMvObject t;
    t.address = doc.device().address;
    t.agent = doc.device().address;
    t.slot = t.hubSlot = doc.replyByte25();
    t.interfaceIndex = doc.replyInterface();
    t.hubFamily = doc.table() ? doc.table()->hubFamily : 0;
    t.name = doc.device().label;
    t.symbol = doc.segmentType() == 3 ? "TRSEG" : "ENETSEG";
    t.segmentByte = doc.replyByte4();
    t.targetKind = 1;
    t.objectKind = 0;
    return t;
}

CMvObject vFillTarget(const CMvMgmtDoc& doc, const CMvNodeTable& table, int node) {
    const stNODE_RECORD* r = table.peek(node);
    if (!r) return segmentTarget(doc);
    CMvObject t;
    const stTOPO_RECORD& topo = r->topo;
    auto own = table.addresses(node);
    if (!own.empty()) t.address = own[0];
    std::memcpy(t.nodeMac.data(), topo.nodeMac, 6);
    std::memcpy(t.hubMac.data(), topo.hubMac, 6);
    const stNODE_RECORD* hub = r->hubIndex >= 0 ? table.peek(r->hubIndex) : nullptr;
    if (hub) {
        auto list = table.addresses(r->hubIndex);
        if (!list.empty()) t.agent = list[0];
        t.interfaceIndex = hub->topo.interfaceIndex;
        t.hubSlot = hub->topo.slot;
        t.hubFamily = hub->hubFamily;
        t.formatter = hub->topo.formatter;
        t.hubText = std::string(hub->topo.macText.view());
        if (t.hubText.empty()) table.iGetNodeProperty(r->hubIndex, kPropBestLabel, t.hubText);
    } else if (table.segmentType == 3) {
        t.interfaceIndex = table.interfaceIndex;
        t.hubSlot = table.slotByte;
        t.hubFamily = r->hubFamily;
        t.formatter = topo.formatter;
    } else {
        t.interfaceIndex = topo.interfaceIndex;
        t.hubSlot = topo.slot;
        t.hubFamily = r->hubFamily;
        t.formatter = topo.formatter;
    }
    // A switch's station is counted on its port's own interface (none when the port names
    // no interface), not on the switch's.
    if (hub && topo.nodeKind != nodes::kKindAgent &&
        topo.portKey.get() == static_cast<std::uint32_t>(nodes::CounterSource::BridgePort))
        t.interfaceIndex = topo.interfaceIndex;
    t.slot = topo.slot;
    t.port = topo.port;
    t.interfaceByte2 = topo.interfaceByte2;
    t.location = topo.location;
    t.segmentByte = doc.replyByte4();
    table.iGetNodeProperty(node, kPropBestLabel, t.name);
    t.symbol = (r->flags & kFlagSharedPort) ? "MULMAC" : std::string(topo.symbol.view());
    t.objectKind = topo.nodeKind == nodes::kKindAgent ? 1 : 2;
    t.targetKind = 2;
    t.node = node;
    return t;
}

}  // namespace veltrx::nodeview
