// The handler side of PLUVERIN: one handler window a representative's request, which polls
// the modules of the flat network through the translator and builds the map asked for,
// and what the handler windows share with the server window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/messaging/blocks.h"
#include "platform/messaging/handles.h"
#include "services/topology_maps/record_file.h"
#include "topology_server/agent_oids.h"
#include "topology_server/chassis.h"
#include "topology_server/command_line.h"
#include "topology_server/flat_network.h"
#include "topology_server/nmm_tables.h"
#include "topology_server/request_table.h"

namespace veltrx::topo {

constexpr const char* kServerClass = "Ethernet Topology Server Class";
constexpr const char* kHandlerClass = "TH Class";
constexpr const char* kCaption = "Ethernet Topology Server";
constexpr std::uint8_t kHandlerCapacity = 255;

// What the server window shares with its handler windows: the start's settings, the
// translator, and the state of the program that outlives one handler window.
struct ServerContext {
    ServerCommandLine line;
    AgentClasses agents;
    std::filesystem::path iniPath;
    unsigned instance = 0;
    bool traceByInstance = false;
    int filter = 0;
    UINT shutdownMessage = 0;

    HWND window = kNoWindow;  // the server window
    HWND xltrWindow = kNoWindow;
    HWND playbackSender = kNoWindow;

    int error = 0;  // the error id of the request under way
    RecordFile record;
    ChassisState chassis;
    std::filesystem::path segmentWorkFile;  // the work file of the segment phase under way
};

// One handler window's request.
struct Handler {
    HWND window = kNoWindow;
    NETADDRESS representative{};
    FlatNetwork net;
    TimerSlots slots;
    // The request, from its WM_TH_REQUEST until it is answered or handed back failed.
    OwnedBlock request;
    Handler(HWND w, const NETADDRESS& rep, const ChassisLookups& chassis)
        : window(w), representative(rep), net(kHandlerCapacity, rep, chassis) {}
};

class TopologyHandler {
  public:
    explicit TopologyHandler(ServerContext& context) : c_(context) {}
    TopologyHandler(const TopologyHandler&) = delete;
    TopologyHandler& operator=(const TopologyHandler&) = delete;

    // The handler windows' procedure.
    LRESULT E_TOPOLOGYHANDLERPROC(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
    // The step timer's tick: each handler window's due steps are posted to it.
    void E_TIMERPROCESSPROC();

    // The request table, keyed by representative (RequestKey::of).
    RequestTable& requests() { return requests_; }
    HWND hCreateETHWindow(const NETADDRESS& rep);
    // A new representative: every handler window is closed and the table starts afresh.
    void bDestroyAPITable();
    // The server ends: every handler window goes at once.
    void destroyAll();

  private:
    Handler* handler(HWND h);
    // A step to a handler window; a post that fails is the request's error 214.
    bool bPostTHMessage(HWND w, UINT message, WPARAM wParam);
    bool bProcFNMapRequest(Handler& th);
    bool bProcSegmentRequest(Handler& th);
    // The flat network of the representative's work file, with its links: false fails.
    bool bLoadSegmentDataFromDisk(Handler& th);
    bool bCompleteTHRequest(Handler& th);
    OwnedBlock bFillFNMapResponse(Handler& th, const stAPPREQUEST& r);
    OwnedBlock hFillSegmentMapResponse(Handler& th, const stAPPREQUEST& r);
    // The request goes back to the server window with the error id in its status.
    bool bFailTHRequest(Handler& th, int errorId);
    void vCloseApplication(Handler& th);
    void onXltrReply(Handler& th, OwnedBlock block);
    bool onStep(Handler& th, std::uint16_t step);

    bool bGetAllNMMTable(Handler& th);
    void vSendNMMTableRequests(Handler& th);
    void vScheduleNMMTablePoll(Handler& th);
    bool bGetAllBridgeTable(Handler& th);
    void vSendBridgeTableRequests(Handler& th);
    void vScheduleBridgeTablePoll(Handler& th);
    void vResetNMMPollCounters(Handler& th);
    void vResetBridgePollCounters(Handler& th);
    int iRequestNMMTable(Handler& th, const NETADDRESS& nmm, std::uint16_t service);
    int iRequestBridgeTable(Handler& th, const NETADDRESS& nmm, std::uint16_t service);
    bool bProcSysObjectId(Handler& th, OwnedBlock reply);
    bool bProcNMMTable(Handler& th, OwnedBlock reply, std::uint16_t service);
    // An NMM table as its service form gives it, in the plain form.
    struct NMMTableForm {
        std::optional<NMMTable> table;
        std::vector<ChassisState::RepEntry> all;  // a chassis form's entries, every one
        std::vector<const char*> keptLines;       // which of them the plain form keeps
        std::string dump;
        bool taken = false;  // chassis processing took the table
    };
    NMMTableForm iProcBexilNMMTable(ByteView v, const NETADDRESS& agent);
    NMMTableForm iProcBexilMsNMMTable(ByteView v, const NETADDRESS& agent, bool redirect);
    bool bProcBridgeTable(Handler& th, OwnedBlock reply, std::uint16_t service);
    void procChassisReply(OwnedBlock reply, std::uint16_t service);
    // The representative's first table goes to chassis processing: true when it took it.
    bool redirectToChassis(Handler& th, const std::vector<ChassisState::RepEntry>& entries,
                           bool hubForm, bool msForm);
    bool bBuildFNMapTask(Handler& th);
    bool bCompleteTopologyTask(Handler& th);
    void countTimeout(Handler& th, const NETADDRESS& agent, IdFlag mark);

    // 1 when handed on.
    int iPostXltrMessage(Handler& th, std::uint16_t service, int resultSize,
                         std::uint16_t timeoutMs, const NETADDRESS& agent,
                         const std::string& community, std::uint16_t first = 0,
                         std::uint16_t second = 0);
    std::string communityFor(const NETADDRESS& agent, std::uint16_t* timeoutMs);

    ServerContext& c_;
    RequestTable requests_;
    std::map<HWND, std::unique_ptr<Handler>> handlers_;
    std::vector<std::unique_ptr<Handler>> retired_;  // destroyed while a step of theirs ran
    HWND lastHandler_ = kNoWindow;
    std::uint16_t requestNumber_ = 1;
    std::uint8_t boxCounter_ = 2;
    // The device store's answer for the last address asked: every request of a flat
    // network asks it for the same representative, and a lookup opens the store.
    struct Access {
        NETADDRESS agent{};
        std::string community;
        std::int16_t seconds = 0;
    };
    std::optional<Access> access_;
};

}  // namespace veltrx::topo
