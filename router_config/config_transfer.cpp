#include "router_config/config_transfer.h"

#include "platform/core/diagnostics.h"
#include "platform/messaging/windows.h"
#include "router_config/config_files.h"
#include "router_config/reply_status.h"
#include "services/mib/fentor.h"
#include "services/mib/records.h"
#include "translator/translator.h"

namespace veltrx::tolv {
namespace {

constexpr const char* kResponseError = "SNMP Response Error";

HGLOBAL replyBlock(LPARAM lParam) {
    return toBlock(static_cast<std::uint16_t>(static_cast<std::uint32_t>(lParam) >> 16));
}

// The reply's block, freed on every path out.
struct HeldReply {
    HGLOBAL block;
    explicit HeldReply(LPARAM lParam) : block(replyBlock(lParam)) {}
    ~HeldReply() {
        if (block != kNoBlock) vFreeSnmpHandle(block);
    }
    HeldReply(const HeldReply&) = delete;
    HeldReply& operator=(const HeldReply&) = delete;
};

}  // namespace

CConfigTransfer::CConfigTransfer(CAgentSrv& agent, HWND replyWindow, const NETADDRESS& host,
                                 ConfigPaths paths, TransferHooks hooks)
    : agent_(agent),
      replyWindow_(replyWindow),
      host_(host),
      paths_(std::move(paths)),
      hooks_(std::move(hooks)) {}

UINT CConfigTransfer::writeNetMessage() {
    static const UINT m = RegisterWindowMessage("wm_writeNet");
    return m;
}
UINT CConfigTransfer::hostConfigSetMessage() {
    static const UINT m = RegisterWindowMessage("wm_hostConfigSet");
    return m;
}
UINT CConfigTransfer::writeMemMessage() {
    static const UINT m = RegisterWindowMessage("wm_writeMem");
    return m;
}

bool CConfigTransfer::send(const char* object, const std::string& value, UINT message,
                           bool withHost, const char* failure) {
    // The host's address is the objects' instance: the router sends to and fetches from it.
    INSTANCEBLOCK instance{};
    instance.address = host_;
    std::uint16_t id = 0;
    int rc = agent_.iSendSetRequest(nullptr, static_cast<std::uint16_t>(message), object, 1,
                                    value.c_str(), nullptr, withHost ? &instance : nullptr, &id, 1,
                                    1, 1, replyWindow_);
    // Every result but 0 means that nothing went out.
    if (rc != 0) {
        debugOutput(std::string("TOLV: ") + object + " not sent, result " + std::to_string(rc) +
                    "\n");
        tell(failure);
        return false;
    }
    return true;
}

bool CConfigTransfer::bSendWriteNet(WriteNetState state) {
    state_ = state;
    if (send("writeNet", paths_.remote, writeNetMessage(), true, "Can't send SNMP writeNet PDU."))
        return true;
    state_ = WriteNetState::None;
    return false;
}

bool CConfigTransfer::bSendHostConfigSet() {
    return send("hostConfigSet", paths_.local, hostConfigSetMessage(), true,
                "Can't send SNMP hostConfigSet PDU.");
}

bool CConfigTransfer::bSendWriteMem() {
    return send("writeMem", "1", writeMemMessage(), false, "Can't send SNMP writeMem PDU.");
}

bool CConfigTransfer::bLoad(bool writeMemAfter) {
    writeMemAfter_ = writeMemAfter;
    return bSendHostConfigSet();
}

LRESULT CConfigTransfer::OnWriteNetReply(WPARAM, LPARAM lParam) {
    HeldReply reply(lParam);
    WriteNetState was = state_;
    if (was == WriteNetState::None) return 0;  // late or unasked: freed unread
    state_ = WriteNetState::None;
    if (reply.block == kNoBlock) return 0;
    if (was == WriteNetState::Fetch)
        fetchReply(reply.block);
    else
        refetchReply(reply.block);
    return 0;
}

void CConfigTransfer::fetchReply(HGLOBAL block) {
    auto r = readSetReply(block);
    if (!r) return;
    switch (r->kind) {
        case ReplyKind::AgentError:
            return tell(kResponseError);
        case ReplyKind::Answered: {
            if (r->firstValue != paths_.remote) return tell("SNMP writeNet request failed");
            remotePresent_ = true;
            if (std::string why = bPrepareLocalFile(paths_.remote, paths_.local); !why.empty()) {
                tell(why);
                return tell("File for Local View could not be prepared");
            }
            if (hooks_.remoteArrived) hooks_.remoteArrived();
            return;
        }
        case ReplyKind::NoAnswer:
            return tell("Router doesn't respond to SNMP writeNet request.");
        case ReplyKind::NotSupported:
            return tell("Router doesn't support SNMP writeNet request");
        case ReplyKind::OtherError:
            return tell("Unable to request configuration file due to network error");
    }
}

void CConfigTransfer::refetchReply(HGLOBAL block) {
    auto r = readSetReply(block);
    if (!r) return;
    switch (r->kind) {
        case ReplyKind::AgentError:
            return tell(kResponseError);
        case ReplyKind::Answered:
            if (r->firstValue != paths_.remote) return tell("SNMP writeNet request failed");
            // writeMem goes out at once: the router saves while the news is read.
            if (writeMemAfter_) bSendWriteMem();
            return tell("writeNet succeed", false);
        case ReplyKind::NoAnswer:
            // The router may still be reloading: asked again, three times in all.
            if (++noAnswer_ < kRefetchAttempts) {
                bSendWriteNet(WriteNetState::Refetch);
                return;
            }
            return tell("Router doesn't respond to SNMP writeNet request.");
        case ReplyKind::NotSupported:
            return tell("Router doesn't support SNMP writeNet request");
        case ReplyKind::OtherError:
            return tell("Unable to request configuration file due to network error");
    }
}

LRESULT CConfigTransfer::OnHostConfigSetReply(WPARAM, LPARAM lParam) {
    HeldReply reply(lParam);
    if (reply.block == kNoBlock) return 0;
    auto r = readSetReply(reply.block);
    if (!r) return 0;
    switch (r->kind) {
        case ReplyKind::AgentError:
            tell(kResponseError);
            break;
        case ReplyKind::Answered:
            // The router reloads as it takes the file: an answer is not expected.
            debugOutput("Shouldn't receive response for hostConfigSet\n");
            [[fallthrough]];
        case ReplyKind::NoAnswer:
            noAnswer_ = 0;
            bSendWriteNet(WriteNetState::Refetch);
            break;
        case ReplyKind::NotSupported:
            tell("Router doesn't support SNMP hostConfigSet request");
            break;
        case ReplyKind::OtherError:
            tell("hostConfigSet error");
            break;
    }
    return 0;
}

LRESULT CConfigTransfer::OnWriteMemReply(WPARAM, LPARAM lParam) {
    HeldReply reply(lParam);
    if (reply.block == kNoBlock) return 0;
    auto r = readSetReply(reply.block);
    if (!r) return 0;
    switch (r->kind) {
        case ReplyKind::Answered:
            break;
        case ReplyKind::AgentError:
            tell(kResponseError);
            break;
        case ReplyKind::NoAnswer:
            tell("Router doesn't respond to SNMP writeMem request");
            break;
        case ReplyKind::NotSupported:
            tell("Router doesn't support SNMP writeMem request");
            break;
        case ReplyKind::OtherError:
            tell("writeMem error");
            break;
    }
    return 0;
}

}  // namespace veltrx::tolv
