#include "services/topology_maps/fn_map_reader.h"

namespace veltrx::topo {

std::vector<FNBridge> parseBridges(ByteView area, std::size_t count, std::size_t* end) {
    std::vector<FNBridge> bridges;
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        auto head = area.read<stFNBRIDGEHEAD>(at);
        if (!head) break;
        FNBridge b{*head, {}};
        at += sizeof(stFNBRIDGEHEAD);
        for (std::size_t k = 0; k < head->byBridgePortCount; ++k) {
            auto p = area.read<stFNBRIDGEPORT>(at);
            if (!p) return bridges;
            b.ports.push_back(*p);
            at += sizeof(stFNBRIDGEPORT);
        }
        bridges.push_back(std::move(b));
    }
    if (end) *end = at;
    return bridges;
}

std::optional<FNMap> readFNMap(ByteView response) {
    auto head = response.read<stMAPHEAD>(kMapHeadOffset);
    auto area = response.from(kMapBodyOffset);
    if (!head || !area) return std::nullopt;
    FNMap map;
    map.creationTime = head->creationTime;
    std::size_t end = 0;
    map.bridges = parseBridges(*area, head->count, &end);
    if (map.bridges.size() != head->count) return std::nullopt;
    std::size_t at = kMapBodyOffset + end;
    map.bridgesEnd = at;
    auto nmms = response.u8(at), segments = response.u8(at + 1);
    if (!nmms || !segments) return std::nullopt;
    map.nmmCount = *nmms;
    at += 2;
    for (std::size_t s = 0; s < *segments; ++s) {
        auto name = response.read<NETADDRESS>(at);
        auto k = response.u8(at + sizeof(NETADDRESS));
        if (!name || !k) return std::nullopt;
        FNSegment seg{*name, {}, at};
        at += sizeof(NETADDRESS) + 1;
        for (std::size_t i = 0; i < *k; ++i) {
            auto a = response.read<NETADDRESS>(at);
            if (!a) return std::nullopt;
            seg.nmms.push_back(*a);
            at += sizeof(NETADDRESS);
        }
        map.segments.push_back(std::move(seg));
    }
    map.end = at;
    // The unanswered modules; a map without the list (a zero byte, or nothing) has none.
    if (auto k = response.u8(at)) {
        for (std::size_t i = 0; i < *k; ++i) {
            auto a = response.read<NETADDRESS>(at + 1 + i * sizeof(NETADDRESS));
            if (!a) return std::nullopt;
            map.unanswered.push_back(*a);
        }
        map.end = at + 1 + *k * sizeof(NETADDRESS);
    }
    return map;
}

}  // namespace veltrx::topo
