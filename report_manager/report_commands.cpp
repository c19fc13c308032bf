#include "report_manager/report_commands.h"

#include "report_manager/command_table.h"

#include "platform/core/diagnostics.h"
#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "services/collections/nevska.h"
#include "services/collections/wall_clock.h"
#include "services/collections/zorvat.h"

namespace veltrx::zeda {
namespace {

using collections::stCOLLECT_PARAMS;
using collections::stREPORT_DATA;

// The samples of a report, which the caller owns from now on; empty when they cannot be
// opened (a block handed out with a failure is freed all the same).
OwnedBlock openReportData(std::uint32_t id) {
    HGLOBAL h = kNoBlock;
    bool opened = iOpenReportData(0, id, &h) == 0;
    OwnedBlock data(h);
    if (!opened) data.reset();
    return data;
}

// The sample count of a report's data, or nothing when the data cannot be opened. A
// block too short to hold the count counts none.
std::optional<std::uint32_t> reportSamples(std::uint32_t id) {
    OwnedBlock data = openReportData(id);
    if (!data) return std::nullopt;
    BlockLock lock(data);
    const stREPORT_DATA* report = lock.record<stREPORT_DATA>();
    return report ? report->dwSampleCount.get() : 0;
}

// The device a busy answer names: its address when it was found, else as written.
std::string deviceOf(const stCOLLECT_PARAMS& p) {
    if (bIsNetAddressValid(&p.naDevice) && !bIsNetAddressNull(&p.naDevice)) {
        char text[kNetAddressTextSize] = {};
        vFormatNetAddress(&p.naDevice, text);
        return text;
    }
    return printable(p.szDevice.view());
}

}  // namespace

void vAdjustEndTime(stCOLLECT_PARAMS& p) {
    // In 32-bit arithmetic, as the field is stored.
    auto v = static_cast<std::uint32_t>(p.lEndTime.get()) -
             60u * static_cast<std::uint32_t>(p.lDuration.get()) -
             static_cast<std::uint32_t>(p.lStart.get());
    p.lEndTime = static_cast<std::int32_t>(v);
}

ReportCommands::ReportCommands(CZedaView& list, HWND owner, Hooks hooks)
    : list_(list), owner_(owner), hooks_(std::move(hooks)) {}

int ReportCommands::ask(const std::string& text) {
    return messageBox(raw(owner_), text, kTitle, MB_YESNO | MB_HELP,
                      {kHelpFile, kQuestionHelpContext});
}

void ReportCommands::tell(const std::string& text, unsigned icon) {
    messageBox(raw(owner_), text, kTitle, MB_OK | icon);
}

bool ReportCommands::run(int command) {
    switch (command) {
        case kCreateNew:
            OnCreateNew();
            return true;
        case kCreateFromCopy:
            OnCreateFromCopy();
            return true;
        case kViewParams:
            OnViewParams();
            return true;
        case kStopCollection:
            OnStopCollection();
            return true;
        case kPauseCollection:
            OnPauseCollection();
            return true;
        case kResumeCollection:
            OnResumeCollection();
            return true;
        case kDisplayReport:
            OnDisplayReport();
            return true;
        case kSaveAs:
            OnSaveReportAs();
            return true;
        case kDeleteReport:
            OnDeleteReport();
            return true;
        case kDeleteAll:
            OnDeleteAllReports();
            return true;
        case kUpdateStatus:
            OnUpdateStatus();
            return true;
        default:
            return false;
    }
}

void ReportCommands::createWith(stCOLLECT_PARAMS& p, int first) {
    auto ending = [this] { return hooks_.ending && hooks_.ending(); };
    while (!ending()) {
        p.hwndOwner = raw(owner_);
        int rc = hooks_.serviceRequest ? hooks_.serviceRequest(&p, 1, first) : 0;
        if (ending()) return;
        if (rc > 0) {
            // The list is read once the service has had its time; the list stays as it
            // is until then, so commands given meanwhile find it whole.
            if (hooks_.later)
                hooks_.later(kCreateSettleMs, [this] { list_.reread(); });
            else
                list_.reread();
            return;
        }
        if (rc == collections::kDeviceNotIdentified)
            tell(strprintf("GAVO-001: Failed to identify the device - %s Please check the "
                           "connection and try again.",
                           deviceOf(p).c_str()),
                 MB_ICONINFORMATION);
        else if (rc == collections::kCollectionNotStarted)
            tell(strprintf("GAVO-002: Failed to start the collection for - %s Please check "
                           "collection parameters and try again.",
                           deviceOf(p).c_str()),
                 MB_ICONINFORMATION);
        else
            return;
        first = 0;  // the dialog again, with the user's entries
    }
}

void ReportCommands::OnCreateNew() {
    stCOLLECT_PARAMS p{};
    createWith(p, 1);
}

void ReportCommands::OnCreateFromCopy() {
    auto r = list_.selectedReport();
    if (!r) return;
    stCOLLECT_PARAMS p{};
    if (bGetJobRecord(r->dwReportId, &p) != 0) return;
    vAdjustEndTime(p);
    // A copy is a new report: the service gives it its own id.
    p.dwReportId = 0;
    createWith(p, 0);
}

void ReportCommands::OnViewParams() {
    auto r = list_.selectedReport();
    if (!r) return;
    stCOLLECT_PARAMS p{};
    if (bGetJobRecord(r->dwReportId, &p) != 0) {
        tell("Unable to get the collection parameters of the selected report.", MB_ICONINFORMATION);
        return;
    }
    vAdjustEndTime(p);
    p.hwndOwner = raw(owner_);
    if (hooks_.serviceRequest) hooks_.serviceRequest(&p, 0, 0);
}

void ReportCommands::OnStopCollection() {
    auto r = list_.selectedReport();
    if (!r || iGetJobState(0, r->dwReportId, 0) != collections::kInProgress) return;
    if (iJobOperationA(0, r->dwReportId, 0) != 0) return;
    list_.setStatus(r->dwReportId, collections::kStopped);
    // The End cell shows when the collection stopped, as the list read afresh would.
    stCOLLECT_PARAMS p{};
    if (bGetJobRecord(r->dwReportId, &p) == 0) list_.setEnd(r->dwReportId, p.lEndTime);
}

void ReportCommands::OnPauseCollection() {
    auto r = list_.selectedReport();
    if (!r || iGetJobState(0, r->dwReportId, 0) != collections::kInProgress) return;
    if (iJobOperationB(0, r->dwReportId, 0) == 0)
        list_.setStatus(r->dwReportId, collections::kPaused);
}

void ReportCommands::OnResumeCollection() {
    if (list_.onStatus) list_.onStatus(0, {});
    auto r = list_.selectedReport();
    if (!r) return;
    stCOLLECT_PARAMS p{};
    p.hwndOwner = raw(owner_);
    if (bGetJobRecord(r->dwReportId, &p) != 0) return;
    p.hwndOwner = raw(owner_);
    auto end = static_cast<std::uint32_t>(p.lStart.get()) +
               60u * static_cast<std::uint32_t>(p.lDuration.get());
    if (end < static_cast<std::uint32_t>(collections::wallClockSeconds())) {
        if (list_.onStatus)
            list_.onStatus(0, "GAVO-014: Resume: Failed. Collection status has changed");
        return;
    }
    int rc = iJobOperationD(0, r->dwReportId, 0);
    if (rc == collections::kResubmitNeeded) {
        if (iSubmitJob(&p) <= 0) {
            if (list_.onStatus) list_.onStatus(0, "GAVO-013: Resume: Unable to resume collection");
            return;
        }
    } else if (rc != 0) {
        return;
    }
    list_.setStatus(r->dwReportId, collections::kInProgress);
    // A running collection ends when it was planned to, not when it was stopped.
    list_.setEnd(r->dwReportId, static_cast<std::int32_t>(end));
}

void ReportCommands::OnDisplayReport() {
    auto r = list_.selectedReport();
    if (!r) return;
    std::optional<std::uint32_t> samples = reportSamples(r->dwReportId);
    if (!samples) {
        tell(
            "GAVO-010: Failed to create report. Please collect more than 3 samples to generate "
            "a report.",
            MB_ICONINFORMATION);
        return;
    }
    if (*samples > kTrendSamples &&
        ask("For large collections a trend report is shown. Please save to a file to view "
            "real-time samples. Continue ?") != IDYES)
        return;
    std::string argument = strprintf("-D%ld", static_cast<long>(r->dwReportId.get()));
    unsigned rc = hooks_.start ? hooks_.start("REPORTS.EXE", argument) : 0;
    if (rc < 32)
        tell(strprintf("WinExec (%s) : ErrCode = %d", ("reports.exe " + argument).c_str(),
                       static_cast<int>(rc)),
             MB_ICONEXCLAMATION);
}

void ReportCommands::OnSaveReportAs() {
    auto r = list_.selectedReport();
    if (!r) return;
    OwnedBlock data = openReportData(r->dwReportId);
    if (!data) {
        tell("GAVO-003: Failed to retrieve saved data from database. Please try again.",
             MB_ICONINFORMATION);
        return;
    }
    std::optional<std::string> path = hooks_.savePath ? hooks_.savePath() : std::nullopt;
    if (path && iExportReportData(path->c_str(), data.get(), 0) != 0)
        tell(
            "GAVO-004: Failed to save data to file. Please check disk space, filename and try "
            "again.",
            MB_ICONINFORMATION);
}

void ReportCommands::OnDeleteReport() {
    auto r = list_.selectedReport();
    if (!r) return;
    std::string description = printable(r->szDescription.view());
    if (ask(strprintf("GAVO-005: All report samples will be permanently deleted from the "
                      "database. Do you really want to delete Report - %s?",
                      description.c_str())) != IDYES)
        return;
    int state = iGetJobState(0, r->dwReportId, 0);
    if (state == collections::kInProgress || state == collections::kPaused)
        iJobOperationA(0, r->dwReportId, 0);
    if (iJobOperationC(r->dwReportId, 0, 0) != 0) return;
    list_.freeList();
    list_.vRedrawGrid();
    list_.vFillReportGrid();
}

void ReportCommands::OnDeleteAllReports() {
    if (ask("GAVO-006: All reports in the database will be permanently deleted. Do you wish to "
            "proceed?") != IDYES)
        return;
    for (const collections::stJOBENTRY& e : list_.reports()) {
        int state = iGetJobState(0, e.dwReportId, 0);
        if (state == collections::kInProgress || state == collections::kPaused)
            iJobOperationA(0, e.dwReportId, 0);
        iJobOperationC(e.dwReportId, 0, 0);
    }
    list_.freeList();
    list_.vRedrawGrid();
    list_.vFillReportGrid();
}

void ReportCommands::OnUpdateStatus() {
    list_.reread();
}

void ReportCommands::vStopAllCollections() {
    for (const collections::stJOBENTRY& e : list_.reports()) {
        int state = iGetJobState(0, e.dwReportId, 0);
        if (state == collections::kInProgress || state == collections::kPaused)
            iJobOperationA(0, e.dwReportId, 0);
    }
}

}  // namespace veltrx::zeda
