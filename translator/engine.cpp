#include "translator/engine.h"

#include <ctime>
#include <fstream>

#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/timers.h"
#include "platform/transports/network_settings.h"

namespace veltrx::xltr {
namespace {

constexpr UINT kTimerId = 1000;
constexpr UINT kTickMs = 400;
constexpr std::size_t kMaxClassName = 80;

std::unique_ptr<Engine>& theEngine() {
    static std::unique_ptr<Engine> e;
    return e;
}

}  // namespace

Engine* engine() {
    return theEngine().get();
}

int Engine::open(HWND trapOwner, std::string className, const char* templateLibrary, bool traps,
                 HGLOBAL trapTable, const TranslatorOptions& options, HWND* out) {
    options_ = options;
    trapOwner_ = trapOwner;
    traps_ = traps;
    if (className.size() > kMaxClassName) className.resize(kMaxClassName);
    className_ = className;
    winsockNotice_ = RegisterWindowMessage(transport::kWinSockNotice);
    if (!RegisterClass({className_, [this](HWND h, UINT m, WPARAM w, LPARAM l) {
                            return LSNMPHANDLERWNDPROC(h, m, w, l);
                        }}))
        return -1;
    window_ = CreateWindow(className_, "SNMP Translator");
    if (window_ == kNoWindow) {
        UnregisterClass(className_);
        return -1;
    }
    auto undo = [&](int code) {
        DestroyWindow(window_);
        window_ = kNoWindow;
        return code;
    };
    if (traps_) {
        trapTable_ = trapTable;
        trapTableLock_ = std::make_unique<BlockLock>(trapTable);
        if (!*trapTableLock_) return undo(-1);
    }
    if (int rc = iLoadTemplateDll(templateLibrary); rc != 0) return undo(rc);
    work_.pending = {};
    work_.current.clear();
    auto ini = IniFile::load(homeFile("VELTRX.INI"));
    networkTicks_ = static_cast<std::uint16_t>(
        std::max(2L, ini.getInt("Quorvane", "NetworkDefaultTimeout", 0)));
    asyncTicks_ =
        static_cast<std::uint16_t>(std::max(12L, ini.getInt("Quorvane", "AsyncDefaultTimeout", 0)));
    agentPort_ = transport::NetworkSettings::load().snmpPort;
    if (int rc = stacks_.iLoadStacks(traps_, raw(window_)); rc < 0) return undo(rc);
    UINT timer = options_.paskovenTimer ? PASKOVENSETTIMER(window_, kTimerId, kTickMs)
                                        : SetTimer(window_, kTimerId, kTickMs);
    if (timer == 0) return undo(-1);
    if (out) *out = window_;
    return 0;
}

// The template library: a failure leaves entries that answer -1.
int Engine::iLoadTemplateDll(const char* name) {
    templates_ = Library(name ? name : "BRAMWELD.DLL");
    if (!templates_.loaded()) return -1;
    auto init = templates_.function<XltrInitTemplatesFn>("iInitSvcTemplate");
    getTemplate_ = templates_.function<XltrGetTemplateFn>("iGetServiceTemplate");
    freeTemplates_ = templates_.function<XltrFreeTemplatesFn>("iFreeSvcTemplate");
    if (!init || !getTemplate_) {
        getTemplate_ = nullptr;
        return -1;
    }
    if (int rc = init(); rc != 0) {
        getTemplate_ = nullptr;
        freeTemplates_ = nullptr;
        templates_.unload();
        return rc;
    }
    return 0;
}

void Engine::close() {
    if (window_ != kNoWindow) DestroyWindow(window_);
    UnregisterClass(className_);
}

std::size_t Engine::pending() const {
    std::size_t n = 0;
    for (const auto& e : work_.pending) n += e.free() ? 0 : 1;
    return n;
}

void Engine::freeEntry(stXLTR_PENDING& e) {
    e = stXLTR_PENDING{};
}

LRESULT Engine::LSNMPHANDLERWNDPROC(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == winsockNotice_ || message == WM_XLTR_PKTRCVD) {
        if (work_.busy != Busy::Idle) {
            ++work_.counters.skippedWhileBusy;
            work_.noticeSkipped = true;  // read once the translator is free again
            return 0;
        }
        work_.busy = Busy::Packet;
        vReadStackPacket(1);
        work_.busy = Busy::Idle;
    } else {
        switch (message) {
            case WM_DESTROY:
                for (stXLTR_PENDING& e : work_.pending) {
                    if (e.free()) continue;
                    stacks_.cancel(raw(window_), e.requestId, e.target, e.outOfBand);
                    OwnedBlock abandoned(e.block);  // nobody is told any more: the block is freed
                    freeEntry(e);
                }
                trapTableLock_.reset();
                if (freeTemplates_) freeTemplates_();
                freeTemplates_ = nullptr;
                getTemplate_ = nullptr;
                templates_.unload();
                stacks_.vUnloadStacks();
                if (options_.paskovenTimer)
                    PASKOVENKILLTIMER(h, kTimerId);
                else
                    KillTimer(h, kTimerId);
                window_ = kNoWindow;
                return 0;
            case WM_TIMER:
                if (work_.busy != Busy::Idle) {
                    ++work_.counters.skippedWhileBusy;
                    return 0;
                }
                work_.busy = Busy::Timer;
                onTimer();
                work_.busy = Busy::Idle;
                break;
            case WM_XLTR_REQUEST:
                onRequest(toBlock(static_cast<std::uint32_t>(lParam)));
                break;
            case WM_XLTR_IP_PKTRCVD:
                vReadStackPacket(1);
                return 0;
            case WM_XLTR_IPX_PKTRCVD:
                vReadStackPacket(2);
                return 0;
            case WM_XLTR_OOB_PKTRCVD:
                onOutOfBandPacket(wParam, toBlock(static_cast<std::uint32_t>(lParam)));
                return 0;
            default:
                return DefWindowProc(h, message, wParam, lParam);
        }
    }
    if (work_.busy == Busy::Idle && work_.noticeSkipped) {
        work_.noticeSkipped = false;
        PostMessage(window_, WM_XLTR_PKTRCVD, 0, 0);
    }
    return 0;
}

void Engine::onTimer() {
    for (stXLTR_PENDING& e : work_.pending) {
        if (e.free()) continue;
        if (e.ticks > 0) {
            --e.ticks;
            continue;
        }
        LockedRequest r;
        int rc = lockRequest(e.block, r, true);
        if (!r.ctx.header) continue;  // the block cannot be locked: tried again next tick
        stacks_.cancel(raw(window_), e.requestId, e.target, e.outOfBand);
        if (rc == 0 && e.walk && !(e.walk->flags & kWalkResent)) {
            // A walk's step is sent once more before it counts as unanswered. Until the
            // first reply the index fields still hold the start, which a bounded walk asks
            // for as the row before it.
            e.walk->flags |= kWalkResent;
            WalkStep step = e.walk->answered ? WalkStep::Next : WalkStep::First;
            if (sendPdu(r, e, step) == 0) continue;
        }
        if (rc == 0 && e.walk) storeRowCount(r.ctx, *e.walk);
        completeEntry(e, r, -XS_TIMEOUT);
    }
}

void Engine::logLockProblem() {
    auto ini = IniFile::load(homeFile("VELTRX.INI"));
    std::string name = ini.getString("KOVA", "xltrlog", "xltrlog.err");
    if (name.empty() || name.find('/') != std::string::npos) name = "xltrlog.err";
    std::ofstream log(homePath() / name, std::ios::app);
    std::time_t now = std::time(nullptr);
    char when[32] = {};
    ::ctime_r(&now, when);
    log << "XLTR: Memory lock/unlock problem.\n" << when << "\n";
}

void Engine::onOutOfBandPacket(WPARAM length, HGLOBAL block) {
    OwnedBlock received(block);
    {
        BlockLock packet(received);
        if (packet && length < kReceiveBufferSize && length <= packet.size()) {
            std::copy(packet.data(), packet.data() + length, work_.receive.begin());
            vProcessPacket(length, PacketSender{});
        }
    }
    if (GlobalFlags(block) & 0xFF) logLockProblem();
}

}  // namespace veltrx::xltr

using veltrx::xltr::engine;

int iInitTranslator(unsigned /*instance*/, veltrx::HWND trapOwner, const char* className,
                    const char* templateLibrary, int trapFlag, int /*unused*/,
                    veltrx::HWND* translatorWindow, veltrx::HGLOBAL trapTable,
                    const veltrx::xltr::TranslatorOptions& options) {
    auto& e = veltrx::xltr::theEngine();
    if (e) return -1;  // one translator a program
    e = std::make_unique<veltrx::xltr::Engine>();
    int rc = e->open(trapOwner, className ? className : "SNMP Translator Class", templateLibrary,
                     trapFlag == 1, trapTable, options, translatorWindow);
    if (rc < 0) e.reset();
    return rc;
}

int iDeInitTranslator() {
    auto& e = veltrx::xltr::theEngine();
    if (!e) return 0;
    e->close();
    e.reset();
    return 0;
}

int iSendXltrRequest(veltrx::HGLOBAL block) {
    return engine() ? engine()->send(block) : -1;
}

void vGetLocalNetAddress(NETADDRESS* address) {
    if (address && engine()) engine()->stacks().localAddress(*address);
}

std::uint16_t wGetLoadedStacks() {
    return engine() ? engine()->stacks().loadedMask() : 0;
}

int iResolveHostName(const char* name, NETADDRESS* address) {
    if (!name || !address) return -1;
    if (!engine()) {
        vPresetNetAddress(address, 0, 1);
        return -1;
    }
    return engine()->stacks().resolve(name, *address) ? 0 : -1;
}

int iEchoNetAddress(const NETADDRESS* address) {
    return address && engine() && engine()->stacks().echo(*address) ? 0 : -1;
}

std::uint16_t wGetRxBuffer(int /*unused*/, std::uint8_t** buffer) {
    if (!engine() || !buffer) return 0;
    *buffer = engine()->receiveBuffer().data();
    return static_cast<std::uint16_t>(veltrx::xltr::kReceiveBufferSize);
}

veltrx::HGLOBAL hPutRxPacket(std::uint16_t length, const std::uint8_t* bytes,
                             const NETADDRESS* sender) {
    if (!engine() || !bytes) return veltrx::kNoBlock;
    std::size_t n = std::min<std::size_t>(length, veltrx::xltr::kReceiveBufferSize);
    std::copy(bytes, bytes + n, engine()->receiveBuffer().begin());
    veltrx::xltr::PacketSender from;
    if (sender) from.address = *sender;
    return engine()->putPacket(n, from);
}

namespace veltrx::xltr {

TranslatorCounters translatorCounters() {
    return engine() ? engine()->counters() : TranslatorCounters{};
}
std::size_t pendingRequests() {
    return engine() ? engine()->pending() : 0;
}

}  // namespace veltrx::xltr
