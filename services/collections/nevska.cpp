#include "services/collections/nevska.h"

#include <algorithm>
#include <cstring>

#include "platform/core/bytes.h"
#include "platform/messaging/blocks.h"
#include "services/collections/service.h"

using namespace veltrx;
using namespace veltrx::collections;

namespace {

constexpr std::size_t kMaxListed = 0xFFFF;  // the count is 16-bit
constexpr std::size_t kCountBytes = 4;

void fillEntry(stJOBENTRY& e, const Report& r, std::uint16_t status) {
    e.byKind = kTargetInterface;
    e.dwReportId = r.id;
    e.naDevice = r.device;
    e.szDescription.assign(r.description);
    e.lStart = static_cast<std::int32_t>(r.start);
    e.lEnd = static_cast<std::int32_t>(status == kInProgress || status == kPaused ? r.plannedEnd()
                                                                                  : r.ended);
    e.wStatus = status;
    e.dwIfIndex = r.ifIndex;
    e.wCounters = r.counters;
    e.lInterval = r.interval;
    e.dwSamples = r.samples;
    NETADDRESS written{};
    // A device named in the device database keeps its name beside its address.
    if (!parseAddress(r.deviceText, written)) e.szDeviceName.assign(r.deviceText);
}

}  // namespace

int iGetJobList(int, int, HGLOBAL* list) {
    if (!list) return -1;
    *list = kNoBlock;
    Service* service = Service::get();
    if (!service) return -1;
    auto reports = service->store().list();
    if (!reports) return -1;
    std::size_t n = std::min(reports->size(), kMaxListed);
    std::size_t bytes = std::max(kCountBytes, n * sizeof(stJOBENTRY));
    OwnedBlock block =
        OwnedBlock::tracked(kShareableFlags, static_cast<std::uint32_t>(bytes), "nevska", __LINE__);
    {
        BlockLock lock(block);
        if (!lock) return -1;
        MutableByteView out = lock.bytes();
        for (std::size_t i = 0; i < n; ++i) {
            const Report& r = (*reports)[i];
            stJOBENTRY e{};
            fillEntry(e, r, service->collector().state(r.id).value_or(r.status));
            // Entry 0's first bytes hold the count, which no entry uses.
            constexpr std::size_t kept = offsetof(stJOBENTRY, byKind);
            auto entry = ByteView(&e, sizeof e).sub(kept, sizeof e - kept);
            if (!out.put(i * sizeof e + kept, *entry)) return -1;
        }
        out.putLe16(0, static_cast<std::uint16_t>(n));
    }
    *list = block.release();
    return 0;
}

int bGetJobRecord(std::uint32_t id, stCOLLECT_PARAMS* params) {
    if (!params) return -1;
    Service* service = Service::get();
    if (!service) return -1;
    auto r = service->store().find(id);
    if (!r) return -1;
    if (auto live = service->collector().state(id)) r->status = *live;
    paramsFromReport(*r, *params);
    return 0;
}

void vShutdownCollectionService() {
    Service::close();
}
