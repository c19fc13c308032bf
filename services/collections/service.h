// The data-collection service of this process: the report store and the collections
// that run here, opened at the first call and closed by the service's shutdown. Opening
// it turns the reports that a process left running (it ended without stopping them)
// into stopped ones, which keep their samples and can be resumed.
#pragma once

#include <memory>

#include "services/collections/collector.h"
#include "services/collections/report_store.h"

namespace veltrx::collections {

class Service {
  public:
    // The open service, opened now when it is not; null when the store cannot be opened.
    static Service* get();
    static void close();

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
