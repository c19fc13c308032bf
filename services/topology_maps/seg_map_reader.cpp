#include "services/topology_maps/seg_map_reader.h"

#include <algorithm>

#include "platform/core/text.h"

namespace veltrx::topo {

std::optional<std::vector<stSEGMAPENTRY>> readSegmentMap(ByteView response) {
    auto head = response.read<stMAPHEAD>(kMapHeadOffset);
    if (!head || !response.fits(kMapBodyOffset, std::size_t(head->count) * sizeof(stSEGMAPENTRY)))
        return std::nullopt;
    std::vector<stSEGMAPENTRY> entries(head->count);
    for (std::size_t i = 0; i < head->count; ++i)
        entries[i] = *response.read<stSEGMAPENTRY>(kMapBodyOffset + i * sizeof(stSEGMAPENTRY));
    return entries;
}

const std::vector<stSEGMAPENTRY>* segmentMapOf(
    const FNSegment& segment, const std::vector<std::vector<stSEGMAPENTRY>>& maps) {
    auto ofSegment = [&](const NETADDRESS& a) {
        return std::any_of(segment.nmms.begin(), segment.nmms.end(),
                           [&](const NETADDRESS& n) { return sameAddress(n, a); });
    };
    for (const auto& map : maps)
        for (const auto& e : map)
            if (e.DeviceType != 1 && !isNull(e.NetAddr)) {
                if (ofSegment(e.NetAddr)) return &map;
                break;  // the map's first NMM tells its segment
            }
    return nullptr;
}

std::string boxAddressText(const NETADDRESS& box) {
    return strprintf("%u.%u.%u", box.value[0], box.value[1], box.value[2]);
}

}  // namespace veltrx::topo
