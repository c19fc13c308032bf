// The report commands: create (new or from a copy), view parameters, stop, pause,
// resume, display, save as, delete, delete all and update status, each on the selected
// report of the list (by its id) or on all of them, through the collection service.
// What needs a window (the save dialog, a later re-read) comes through hooks, so that
// the commands run without one in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/messaging/handles.h"
#include "report_manager/report_list.h"
#include "services/collections/records.h"

namespace veltrx::zeda {

constexpr const char* kTitle = "Report Manager";
// Above this many samples the display shows a trend, after a question.
constexpr std::uint32_t kTrendSamples = 400;
// The wait after a collection was created before the list is read again: the service's
// first poll comes in meanwhile. The program's loop runs on during it.
constexpr int kCreateSettleMs = 2000;

class ReportCommands {
  public:
    struct Hooks {
        // The collection dialog of the service (iServiceRequest).
        std::function<int(collections::stCOLLECT_PARAMS*, int mode, int first)> serviceRequest;
        // The save dialog: the chosen path, or nothing for Cancel.
        std::function<std::optional<std::string>()> savePath;
        // Runs fn after ms on the program's loop.
        std::function<void(int ms, std::function<void()> fn)> later;
        // Starts the report display; the old result (33 started, below 32 failed).
        std::function<unsigned(const std::string& program, const std::string& argument)> start;
        // True once the program is ending: a creation gives up without its messages.
        std::function<bool()> ending;
    };

    ReportCommands(CZedaView& list, HWND owner, Hooks hooks);

    // Runs one command of the list; false for a command that is not the list's.
    bool run(int command);

    void OnCreateNew();
    void OnCreateFromCopy();
    void OnViewParams();
    void OnStopCollection();
    void OnPauseCollection();
    void OnResumeCollection();
    void OnDisplayReport();
    void OnSaveReportAs();
    void OnDeleteReport();
    void OnDeleteAllReports();
    void OnUpdateStatus();
    void vStopAllCollections();

  private:
    void createWith(collections::stCOLLECT_PARAMS& params, int first);
    int ask(const std::string& text);
    void tell(const std::string& text, unsigned icon);

    CZedaView& list_;
    HWND owner_;
    Hooks hooks_;
};

// The time at 131 as the dialog shows it: relative to the collection's planned end.
void vAdjustEndTime(collections::stCOLLECT_PARAMS& params);

}  // namespace veltrx::zeda
