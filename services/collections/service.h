// The data-collection service of this process: the report store and the collections
// that run here, opened at the first call and closed by the service's shutdown. Opening
// it turns the reports that a process left running (it ended without stopping them)
// into stopped ones, which keep their samples and can be resumed.
#pragma once

#include <functional>
#include <memory>

#include "services/collections/collector.h"
#include "services/collections/report_store.h"

namespace veltrx::collections {

class Service {
  public:
    // The open service, opened now when it is not; null when the store cannot be opened.
    static Service* get();
    // Stops the collections and closes the service; while a call waits, the service
    // stays until the last one ends, and the wait ends at once.
    static void close();

    // A call that waits on the loop (an identification) while messages and commands go
    // on. The hook hears each start and end, so a window can hold its commands.
    class Call {
      public:
        Call();
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
    };
    static bool callInProgress();
    // A close that waits for the calls in progress: they give up.
    static bool closePending();
    static void setCallHook(std::function<void()> hook);

    ReportStore& store() { return store_; }
    Collector& collector() { return *collector_; }

    // Finds the device of the parameters and asks it for the counters: 0 with the access
    // filled in, -96 when the device cannot be identified (unknown, or no answer), -93
    // when it has no such interface or counters.
    int identify(stCOLLECT_PARAMS& params, AgentAccess& access);

    ~Service();

  private:
    Service();
    ReportStore store_;
    std::unique_ptr<Collector> collector_;
    bool translator_ = false;
};

// Parameters to a report and back.
Report reportFromParams(const stCOLLECT_PARAMS& params);
void paramsFromReport(const Report& report, stCOLLECT_PARAMS& params);

}  // namespace veltrx::collections
