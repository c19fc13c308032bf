/*
 * Puts plain C-style calls over the service: each turns a failure into a negative code, and most
 * of the work is split between the collector, which knows what runs now, and the store, which
 * knows what was recorded. Status questions therefore go to the collector first, and reading
 * samples starts with a flush so that the store is up to date. Every call but the two formatting
 * and closing ones opens the service when needed.
 */
#include "services/collections/zorvat.h"

#include <cstring>

#include "platform/core/bytes.h"
#include "platform/core/files.h"
#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "services/collections/report_export.h"
#include "services/collections/service.h"
#include "services/collections/wall_clock.h"

using namespace veltrx;
using namespace veltrx::collections;

namespace {

// The size includes the final zero: "Router" into 5 bytes gives "Rout". A null buffer or a size
// below 1 is left alone.
void copyText(const std::string& text, char* out, int size) {
    if (!out || size <= 0) return;
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

// Name N at address A gives "N (A)"; a missing name, or one equal to the address, gives just A.
std::string deviceTextOf(const NETADDRESS& device, std::string_view name) {
    std::string address = formatAddress(device);
    std::string n = printable(name);
    return n.empty() || n == address ? address : n + " (" + address + ")";
}

}  // namespace

int iGetJobState(int, std::uint32_t id, int) {
    Service* service = Service::get();
    if (!service) return -1;
    if (auto live = service->collector().state(id)) return *live;
    auto r = service->store().find(id);
    return r ? r->status : -1;
}

int iJobOperationA(int, std::uint32_t id, int) {
    Service* service = Service::get();
    return service && service->collector().stop(id) ? 0 : -1;
}

int iJobOperationB(int, std::uint32_t id, int) {
    Service* service = Service::get();
    return service && service->collector().pause(id) ? 0 : -1;
}

int iJobOperationD(int, std::uint32_t id, int) {
    Service* service = Service::get();
    if (!service) return -1;
    // The order decides the answer: a paused live collection resumes, another live one is refused,
    // and only then does the stored status tell whether submitting again can help. A completed
    // report gives -1.
    if (service->collector().resume(id)) return 0;
    if (service->collector().state(id)) return -1;  // runs, and is not paused
    auto r = service->store().find(id);
    if (r && (r->status == kStopped || r->status == kPaused)) return kResubmitNeeded;
    return -1;
}

int iJobOperationC(std::uint32_t id, int, int) {
    Service* service = Service::get();
    if (!service) return -1;
    service->collector().forget(id);
    return service->store().remove(id) ? 0 : -1;
}

int iSubmitJob(stCOLLECT_PARAMS* params) {
    if (!params) return kCollectionNotStarted;
    Service* service = Service::get();
    if (!service) return kCollectionNotStarted;
    // Without this count, a close arriving during the wait would destroy the service that the
    // lines below still use.
    Service::Call call;  // the identification waits on the loop
    AgentAccess access;
    if (int rc = service->identify(*params, access); rc != 0) return rc;
    Report r = reportFromParams(*params);
    std::int64_t now = wallClockSeconds();
    // Checked after the identification, so an unreachable device is reported as such even when the
    // interval is bad too.
    if (r.interval <= 0 || r.duration <= 0 || r.counters == 0) return kCollectionNotStarted;
    if (r.start <= 0) r.start = now;
    if (r.created <= 0) r.created = now;
    r.status = kInProgress;
    // A start of 1000 and a duration of 5 minutes give 1000 + 60 * 5 = 1300.
    r.ended = r.plannedEnd();
    // An id that the store does not find leads to a new report, whose new id replaces the one
    // given.
    std::optional<Report> stored = r.id ? service->store().find(r.id) : std::nullopt;
    if (stored) {
        // The parameters carry no sample count, so the stored one is put back before the collector
        // gets the report.
        r.samples = stored->samples;
        if (!service->store().update(r)) return kCollectionNotStarted;
    } else {
        auto id = service->store().create(r);
        if (!id) return kCollectionNotStarted;
        r.id = *id;
    }
    if (!service->collector().start(r, access)) {
        // The row stays as a stopped report, which iJobOperationD answers with kResubmitNeeded.
        service->store().setStatus(r.id, kStopped, now);
        return kCollectionNotStarted;
    }
    paramsFromReport(r, *params);
    return static_cast<int>(r.id);
}

int iOpenReportData(int, std::uint32_t id, HGLOBAL* data) {
    if (!data) return -1;
    *data = kNoBlock;
    Service* service = Service::get();
    if (!service) return -1;
    // Must come before find(), or the count in the row would lack the samples still held by the
    // collector.
    service->collector().flush();
    auto r = service->store().find(id);
    if (!r) return -1;
    OwnedBlock block =
        OwnedBlock::tracked(kShareableFlags, sizeof(stREPORT_DATA), "zorvat", __LINE__);
    {
        // This scope ends the lock before the block is handed to the caller.
        BlockLock lock(block);
        auto* d = lock.record<stREPORT_DATA>();
        if (!d) return -1;
        d->dwReportId = id;
        // The live status replaces the one in the row before the parameters are filled from it.
        if (auto live = service->collector().state(id)) r->status = *live;
        paramsFromReport(*r, d->params);
        d->szDeviceText.assign(deviceTextOf(r->device, r->deviceText));
        d->dwSampleCount = r->samples;
    }
    *data = block.release();
    return 0;
}

int iExportReportData(const char* path, HGLOBAL data, int) {
    if (!path || !*path) return -1;
    Service* service = Service::get();
    if (!service) return -1;
    std::uint32_t id = 0;
    std::string deviceText;
    {
        // Only the id and the device text are taken from the block, as copies, so the lock is not
        // held during the export. The report is read afresh, so samples stored since the block was
        // opened are written too.
        BlockLock lock(data);
        auto header = ByteView(lock.span()).read<stREPORT_DATA>(0);
        if (!header) return -1;
        id = header->dwReportId;
        deviceText = std::string(header->szDeviceText.view());
    }
    service->collector().flush();
    auto r = service->store().find(id);
    if (!r) return -1;
    auto text = exportText(
        *r, deviceText,
        [&](const std::function<void(const Sample&)>& each) {
            return service->store().samples(id, each);
        },
        exportFormatOf(path));
    if (!text) return -1;
    return writeFileAtomically(path, *text) ? -1 : 0;
}

void vFormatJobField(const void* fields, char* device, int deviceSize, char* target,
                     int targetSize) {
    stJOBFIELDS f{};
    // The caller must supply sizeof(stJOBFIELDS) readable bytes, at any alignment. Null formats an
    // all-zero record.
    if (fields) std::memcpy(&f, fields, sizeof f);
    copyText(deviceTextOf(f.naDevice, f.szDeviceName.view()), device, deviceSize);
    copyText(f.byKind == kTargetInterface ? strprintf("Interface %u", f.dwIfIndex.get()) : "",
             target, targetSize);
}

void vTermCollectionApi() {
    // While a submission waits, this only stops the collections and makes the wait give up; the
    // service goes when that submission returns. A later call of the API opens it again.
    Service::close();
}
