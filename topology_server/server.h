// PLUVERIN's state: the server window that serves one client's request, the handler
// windows that compute one map each, and what they share (the request table, the step
// timer, the translator, the trace and record files).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/messaging/handles.h"
#include "topology_server/agent_oids.h"
#include "topology_server/chassis.h"
#include "topology_server/command_line.h"
#include "topology_server/flat_network.h"
#include "topology_server/nmm_tables.h"
#include "topology_server/record_file.h"
#include "topology_server/request_table.h"

namespace veltrx::topo {

constexpr const char* kServerClass = "Ethernet Topology Server Class";
constexpr const char* kHandlerClass = "TH Class";
constexpr const char* kCaption = "Ethernet Topology Server";
constexpr std::size_t kRepListSize = 256;
constexpr std::size_t kHandleListSize = 255;
constexpr std::uint8_t kHandlerCapacity = 255;

// One handler window's request.
struct Handler {
    HWND window = kNoWindow;
    NETADDRESS representative{};
    FlatNetwork net;
    TimerSlots slots;
    Handler(HWND w, const NETADDRESS& rep, const ChassisLookups& chassis)
        : window(w), representative(rep), net(kHandlerCapacity, rep, chassis) {}
};

class Server {
  public:
    ServerCommandLine line;
    AgentClasses agents;
    std::filesystem::path iniPath;
    unsigned instance = 0;
    bool traceByInstance = false;
    int filter = 0;

    HWND window = kNoWindow;
    HWND xltrWindow = kNoWindow;
    HWND playbackSender = kNoWindow;
    bool candroseStarted = false;
    UINT shutdownMessage = 0;

    std::array<NETADDRESS, kRepListSize> reps{};
    int current = 0;
    bool discoveryStarted = false, waitingForList = true;
    HGLOBAL replyList = kNoBlock;
    int segmentsLeft = 0;
    std::size_t segmentCursor = 0;  // index into the current FN map's segments
    HGLOBAL fnResponse = kNoBlock;
    std::array<HGLOBAL, kHandleListSize> fnHandles{};
    std::vector<HGLOBAL> segmentHandles;
    std::int16_t replyStatus = 0;  // a failed segment's status, kept over every representative
    std::int16_t fnFailure = 0;    // the error id of the last flat-network map that failed
    std::filesystem::path segmentWorkFile;  // the work file of the segment phase under way
    bool replied = false;

    RequestTable requests;
    std::map<HWND, std::unique_ptr<Handler>> handlers;
    std::vector<std::unique_ptr<Handler>> retired;  // destroyed while a step of theirs ran
    HWND lastHandler = kNoWindow;
    std::uint16_t requestNumber = 1;
    int error = 0;
    RecordFile record;
    std::uint8_t boxCounter = 2;
    ChassisState chassis;

    // Part of the start (bInitInstance) after the command line; false ends the start.
    bool initInstance();
    // The server window's procedure.
    LRESULT serverProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handlerProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
    void timerTick();

    // The client protocol: requests, the representatives in turn, the reply.
    void onClientMessage(WPARAM sender);
    void onRepList(HWND sender, HGLOBAL list);
    bool getFNMapData();
    int getSegmentData(const NETADDRESS& segment);
    void vProcessTHReply(HGLOBAL h);
    void vProcessFNMapReply(HGLOBAL h, std::uint8_t status);
    void vProcessSegmentMapReply(HGLOBAL h, std::uint8_t status);
    // The next segment with a name is asked: false when none is left. One that cannot be
    // asked counts as served, with the error in the list's status.
    bool startNextSegment();
    // Every segment of the representative was served: on to the next one.
    void finishRepresentative();
    void nextRepNMM();
    void removeSegmentWorkFile();  // once the segment phase ends, or the server does
    bool mergeFNMapResponses();
    void freeReplyList();
    void postReply(HGLOBAL list);
    // The reply when no map was made: a list with the failure's error id and no handles,
    // or list handle 0 when the failure has none.
    HGLOBAL failureList();
    const NETADDRESS& representative() const { return reps[static_cast<std::size_t>(current)]; }

    // The handler side: one window a representative, its data and its polls.
    HWND createHandlerWindow(const NETADDRESS& rep);
    Handler* handler(HWND h);
    bool procFNMapRequest(Handler& th);
    bool procSegmentRequest(Handler& th);
    bool completeRequest(Handler& th);
    bool failRequest(Handler& th, HGLOBAL request, int errorId);
    HGLOBAL requestOf(const Handler& th);
    void closeHandler(Handler& th);
    void onXltrReply(Handler& th, HGLOBAL block);
    bool onStep(Handler& th, std::uint16_t step);

    bool getAllNMMTable(Handler& th);
    void sendNMMTableRequests(Handler& th);
    void scheduleNMMTablePoll(Handler& th);
    bool getAllBridgeTable(Handler& th);
    void sendBridgeTableRequests(Handler& th);
    void scheduleBridgePoll(Handler& th);
    void resetNMMPollCounters(Handler& th);
    void resetBridgePollCounters(Handler& th);
    bool procSysObjectId(Handler& th, HGLOBAL reply);
    bool bProcNMMTable(Handler& th, HGLOBAL reply, std::uint16_t service);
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
    bool procBridgeTable(Handler& th, HGLOBAL reply, std::uint16_t service);
    void procChassisReply(Handler& th, HGLOBAL reply, std::uint16_t service);
    // The representative's first table goes to chassis processing: true when it took it.
    bool redirectToChassis(Handler& th, const std::vector<ChassisState::RepEntry>& entries,
                           bool hubForm, bool msForm);
    bool buildFNMapTask(Handler& th);
    bool completeTopologyTask(Handler& th);
    void countTimeout(Handler& th, const NETADDRESS& agent, IdFlag mark);

    // iPostXltrMessage: 1 when handed on.
    int postXltrMessage(Handler& th, std::uint16_t service, int resultSize, std::uint16_t timeoutMs,
                        const NETADDRESS& agent, const std::string& community,
                        std::uint16_t first = 0, std::uint16_t second = 0);
    std::string communityFor(const NETADDRESS& agent, std::uint16_t* timeoutMs);

  private:
    // The device store's answer for the last address asked: every request of a flat
    // network asks it for the same representative, and a lookup opens the store.
    struct Access {
        NETADDRESS agent{};
        std::string community;
        std::int16_t seconds = 0;
    };
    std::optional<Access> access_;
};

Server& server();

}  // namespace veltrx::topo
