// Inside the translator: its work area, the pending table and the flow of one request.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/library.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/windows.h"
#include "platform/snmp/message.h"
#include "translator/instance.h"
#include "translator/pdu_builder.h"
#include "translator/reply_store.h"
#include "translator/request_context.h"
#include "translator/stacks.h"
#include "translator/template_library.h"
#include "translator/translator.h"

namespace veltrx::xltr {

struct stXLTR_PENDING {
    HWND replyWindow = kNoWindow;
    std::uint16_t reqNo = 0;
    std::uint32_t requestId = 0;
    HGLOBAL block = kNoBlock;  // kNoBlock: the entry is free
    std::uint16_t ticks = 0;
    std::optional<WalkState> walk;
    bool outOfBand = false;
    NETADDRESS target{};
    bool free() const { return block == kNoBlock; }
};

// What the translator is doing now: its busy state, its counters, the pending requests,
// the current instance, the receive buffer, and the request the packet being read matched.
struct stXLTR_WORKAREA {
    enum class Busy { Idle, Request, Timer, Packet };
    Busy busy = Busy::Idle;
    bool noticeSkipped = false;  // a packet notice came while busy: read once free again
    TranslatorCounters counters;
    std::array<stXLTR_PENDING, kPendingEntries> pending{};
    Instance current;
    std::array<std::uint8_t, kReceiveBufferSize> receive{};
    HGLOBAL matched = kNoBlock;
};

// A request block locked for the time of one piece of work, with the template and the
// value area it names.
struct LockedRequest {
    HGLOBAL handle = kNoBlock;
    std::unique_ptr<BlockLock> block;
    std::unique_ptr<BlockLock> templateBlock;
    std::unique_ptr<BlockLock> data;  // xr_hData, when the value area lies there
    RequestContext ctx;
};

class Engine {
  public:
    int open(HWND trapOwner, std::string className, const char* templateLibrary, bool traps,
             HGLOBAL trapTable, const TranslatorOptions& options, HWND* out);
    void close();
    LRESULT LSNMPHANDLERWNDPROC(HWND h, UINT message, WPARAM wParam, LPARAM lParam);

    int send(HGLOBAL block);
    Stacks& stacks() { return stacks_; }
    std::array<std::uint8_t, kReceiveBufferSize>& receiveBuffer() { return work_.receive; }
    HGLOBAL putPacket(std::size_t length, const PacketSender& sender);
    TranslatorCounters counters() const { return work_.counters; }
    std::size_t pending() const;
    HWND window() const { return window_; }

  private:
    using Busy = stXLTR_WORKAREA::Busy;

    // Requests.
    void onRequest(HGLOBAL h);
    int iProcessRequest(HGLOBAL h);
    int iPrepareRequest(HGLOBAL h, LockedRequest& r, stXLTR_PENDING*& entry);
    int lockRequest(HGLOBAL h, LockedRequest& r, bool reply);
    int locateValues(LockedRequest& r);
    int reallocate(LockedRequest& r);
    // advance: a walk's next step, which must ask for something other than its last one.
    int sendPdu(LockedRequest& r, stXLTR_PENDING& e, WalkStep step, bool advance = false);
    int sendTrap(LockedRequest& r);
    int iLoadTemplateDll(const char* name);
    void complete(LockedRequest& r, int code, UINT message);
    void completeEntry(stXLTR_PENDING& e, LockedRequest& r, int code);

    // Packets.
    void vReadStackPacket(int protocol);
    void vProcessPacket(std::size_t length, const PacketSender& sender);
    stXLTR_PENDING* hMatchPending(const snmp::Pdu& pdu, const PacketSender& sender,
                                  LockedRequest& r, int& rc);
    void iProcessResponse(const snmp::Pdu& pdu, const PacketSender& sender);
    bool askedAgent(const stXLTR_PENDING& e, const PacketSender& sender) const;
    int iStoreNextResponse(RequestContext& c, const snmp::Pdu& pdu);
    int storeResponse(stXLTR_PENDING& e, LockedRequest& r, const snmp::Pdu& pdu);
    void iProcessTrapPdu(const snmp::Message& m, std::uint8_t addressType,
                         const std::uint8_t* ipxSender);
    void onOutOfBandPacket(WPARAM length, HGLOBAL block);

    // The 400 ms time-out pass.
    void onTimer();

    void logLockProblem();
    void freeEntry(stXLTR_PENDING& e);

    TranslatorOptions options_;
    HWND window_ = kNoWindow;
    HWND trapOwner_ = kNoWindow;
    std::string className_;
    UINT winsockNotice_ = 0;
    bool traps_ = false;
    HGLOBAL trapTable_ = kNoBlock;
    std::unique_ptr<BlockLock> trapTableLock_;
    Library templates_;
    XltrGetTemplateFn getTemplate_ = nullptr;
    XltrFreeTemplatesFn freeTemplates_ = nullptr;
    Stacks stacks_;
    std::uint16_t networkTicks_ = 2;
    std::uint16_t asyncTicks_ = 12;
    std::uint16_t agentPort_ = 161;  // the UDP port that IP requests go to

    stXLTR_WORKAREA work_;
};

Engine* engine();

}  // namespace veltrx::xltr
