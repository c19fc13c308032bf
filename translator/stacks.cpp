#include "translator/stacks.h"

#include <algorithm>
#include <cstring>

#include "platform/core/diagnostics.h"
#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/core/text.h"

namespace veltrx::xltr {
namespace {

constexpr const char* kCaption = "SNMP Translator";
constexpr unsigned kBoxStyle = MB_OK | MB_ICONSTOP;
constexpr int kReplyPort = 1, kTrapPort = 2;

void box(const char* text) {
    messageBox(0, text, kCaption, kBoxStyle);
}

// A comma list: blanks before and after each item dropped, items upper-cased.
std::vector<std::string> listItems(const std::string& value) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t comma = value.find(',', start);
        if (comma == std::string::npos) comma = value.size();
        out.push_back(toUpper(trim(std::string_view(value).substr(start, comma - start))));
        start = comma + 1;
    }
    return out;
}

bool listed(const std::vector<std::string>& items, const char* name) {
    return std::find(items.begin(), items.end(), name) != items.end();
}

struct IpNames {
    StackId id;
    const char* library;
    const char* init;
    const char* deinit;
    const char* send;
    const char* read;
    const char* cancel;
    const char* hostId;
    const char* hostByName;
    const char* echo;
};

constexpr IpNames kWinSock{
    StackId::WinSock,   "GRENDAL.DLL",      "iInitWinSockDll",  "vDeInitWinSockDll",
    "iSendWinSockData", "iReadWinSockData", "vCancelWSSendReq", "WSGetHostId",
    "WSGetHostByName",  "WS_Echo"};
constexpr IpNames kNetManage{StackId::NetManage,   "PORTAVEL.DLL",      "iInitPortavelDLL",
                             "vDeInitPortavelDLL", "iSendPortavelData", "iReadPortavelData",
                             "vCancelNMIPSendReq", "NMIPGetHostId",     "NMIPGetHostByName",
                             "NMIP_Echo"};
constexpr IpNames kNovell{StackId::NovellIp,    "TESKAR.DLL",        "iInitNovellIPDLL",
                          "vDeInitNovellIPDLL", "iSendNovellIPData", "iRecvNovellIPData",
                          "vCancelNVIPSendReq", "NVIPGetHostId",     "NVIPGetHostByName",
                          "NVIP_Echo"};

std::optional<IpStack> loadIp(const IpNames& n) {
    IpStack s;
    s.id = n.id;
    s.library = Library(n.library);
    if (!s.library.loaded()) return std::nullopt;
    s.init = s.library.function<XltrInitFn>(n.init);
    s.deinit = s.library.function<XltrDeInitFn>(n.deinit);
    s.send = s.library.function<XltrSendIpFn>(n.send);
    if (n.id == StackId::NovellIp)
        s.recvNovell = s.library.function<XltrRecvNovellFn>(n.read);
    else
        s.read = s.library.function<XltrReadIpFn>(n.read);
    s.cancel = s.library.function<XltrCancelFn>(n.cancel);
    s.hostId = s.library.function<XltrHostIdFn>(n.hostId);
    s.hostByName = s.library.function<XltrHostByNameFn>(n.hostByName);
    s.echo = s.library.function<XltrEchoFn>(n.echo);
    if (!s.init || !s.send || (!s.read && !s.recvNovell)) return std::nullopt;
    return s;
}

int readIp(const IpStack& s, std::uint16_t window, int port, std::uint8_t* buffer, std::size_t size,
           PacketSender& from) {
    std::uint16_t fromPort = 0;
    int n = s.recvNovell ? s.recvNovell(window, 0, port, buffer, static_cast<int>(size), nullptr,
                                        from.address.value, &fromPort)
                         : s.read(window, port, buffer, static_cast<int>(size), from.address.value,
                                  &fromPort);
    if (n >= 0) from.port = fromPort;
    return n;
}

}  // namespace

int Stacks::iLoadStacks(bool traps, std::uint16_t window) {
    auto ini = IniFile::load(homeFile("VELTRX.INI"));
    trapMask_ = 0;
    ip_.clear();
    ipx_.reset();

    OutOfBand oob;
    oob.library = Library("FLORN.DLL");
    if (oob.library.loaded()) {
        oob.isOutOfBand = oob.library.function<XltrIsOutOfBandFn>("bIsOutOfBand");
        oob.write = oob.library.function<XltrAsyncWriteFn>("async_writeto");
        oob.cancel = oob.library.function<XltrCancelFn>("vCancelAsyncSendReq");
        if (oob.isOutOfBand && oob.write) outOfBand_ = std::move(oob);
    } else {
        box("Unable to initialize FLORN.");
    }

    auto protocols = listItems(ini.getString("Quorvane", "Protocols").substr(0, 127));
    bool ip = listed(protocols, "IP"), ipx = listed(protocols, "IPX");
    int traps01 = traps ? 1 : 0;
    bool allIp = true;
    if (ip) {
        auto stacks = listItems(ini.getString("Quorvane", "Stacks"));
        std::vector<IpStack> loaded;  // collected WinSock first, as they are tried
        if (listed(stacks, "WINSOCK")) {
            auto s = loadIp(kWinSock);
            if (s && s->init(traps01, window) < 0) {
                box(traps ? "Unable to initialize WinSock. Please check SNMP Settings for Trap "
                            "Administration   (XL_005)"
                          : "Unable to initialize WinSock.   (XL_001)");
                return -XS_STACKS;
            }
            if (s) {
                if (traps) trapMask_ |= kTrapsIp;
                loaded.push_back(std::move(*s));
            } else {
                allIp = false;
            }
        }
        if (listed(stacks, "NETMANAGEIP")) {
            auto s = loadIp(kNetManage);
            if (s && s->init(traps01, window) < 0) {
                box(traps ? "Unable to initialize NetManage IP stack. Please check NetManage "
                            "SNMP Settings for Trap Administration   (XL_005)"
                          : "Unable to initialize NetManage IP stack.   (XL_001)");
                s.reset();
            } else if (s && traps) {
                trapMask_ |= kTrapsIp;
            }
            if (s)
                loaded.push_back(std::move(*s));
            else
                allIp = false;
        }
        if (listed(stacks, "NOVELLIP")) {
            auto s = loadIp(kNovell);
            if (s && s->init(traps01, window) < 0) {
                box("Unable to initialize Novell IP stack   (XL_002)");
                s.reset();
            } else if (s && traps) {
                trapMask_ |= kTrapsNovell;
            }
            if (s)
                loaded.push_back(std::move(*s));
            else
                allIp = false;
        }
        // Sends try Novell, then NetManage, then WinSock.
        std::sort(loaded.begin(), loaded.end(), [](const IpStack& a, const IpStack& b) {
            return static_cast<int>(a.id) < static_cast<int>(b.id);
        });
        ip_ = std::move(loaded);
    }
    if (ipx) {
        IpxStack s;
        s.library = Library("VINTORE.DLL");
        if (s.library.loaded()) {
            s.init = s.library.function<XltrInitFn>("iInitializeIPX");
            s.deinit = s.library.function<XltrDeInitFn>("vDeinitIPX");
            s.send = s.library.function<XltrSendIpxFn>("iSendIPXData");
            s.read = s.library.function<XltrRecvIpxFn>("iRecvIPXData");
            s.cancel = s.library.function<XltrCancelFn>("vCancelIPXSendReq");
            s.localAddress = s.library.function<XltrLocalIpxFn>("OurIPXGetInternetworkAddress");
            s.echo = s.library.function<XltrEchoFn>("NVIPX_Echo");
            if (s.init && s.send && s.read && s.init(traps01, window) >= 0) {
                if (traps) trapMask_ |= kTrapsIpx;
                ipx_ = std::move(s);
            } else if (s.init && s.send && s.read) {
                box("Unable to initialize IPX stack.   (XL_004)");
            }
        }
    }
    if (ip) return allIp ? 0 : -XS_STACKS;
    return ipx && ipx_ ? 0 : -XS_STACKS;
}

void Stacks::vUnloadStacks() {
    outOfBand_.reset();
    for (IpStack& s : ip_) {
        if (!s.deinit) continue;
        if (s.id == StackId::NovellIp)
            s.deinit(trapMask_ | kTrapsNovell);
        else
            s.deinit(trapMask_ & kTrapsIp);
    }
    ip_.clear();
    if (ipx_ && ipx_->deinit) ipx_->deinit(trapMask_ & kTrapsIpx);
    ipx_.reset();
    trapMask_ = 0;
}

int Stacks::send(std::uint16_t window, std::uint32_t requestId, const NETADDRESS& target,
                 const std::vector<std::uint8_t>& bytes, bool& outOfBand) {
    outOfBand = false;
    int length = static_cast<int>(bytes.size());
    if (outOfBand_ && outOfBand_->isOutOfBand(&target)) {
        outOfBand = true;
        return outOfBand_->write(window, requestId, bytes.data(), length) < 0 ? -1 : 0;
    }
    if (target.type == 1) {
        const IpStack* s = firstIp();
        if (!s) return -1;
        return s->send(window, requestId, bytes.data(), length, target.value) < 0 ? -1 : 0;
    }
    if (target.type == 2 && ipx_)
        return ipx_->send(window, requestId, target.value, bytes.data(), length) < 0 ? -1 : 0;
    return -1;
}

int Stacks::sendTrap(const NETADDRESS& target, const std::vector<std::uint8_t>& bytes) {
    int length = static_cast<int>(bytes.size());
    if (target.type == 1) {
        const IpStack* s = firstIp();
        if (!s) return -1;
        return s->send(0, 1, bytes.data(), length, target.value) < 0 ? -1 : 0;
    }
    if (target.type == 2 && ipx_)
        return ipx_->send(0, 1, target.value, bytes.data(), length) < 0 ? -1 : 0;
    return -1;
}

void Stacks::cancel(std::uint16_t window, std::uint32_t requestId, const NETADDRESS& target,
                    bool outOfBand) {
    if (outOfBand) {
        if (outOfBand_ && outOfBand_->cancel) outOfBand_->cancel(window, requestId);
        return;
    }
    if (target.type == 1) {
        if (const IpStack* s = firstIp(); s && s->cancel) s->cancel(window, requestId);
    } else if (target.type == 2 && ipx_ && ipx_->cancel) {
        ipx_->cancel(window, requestId);
    }
}

int Stacks::read(std::uint16_t window, int protocol, std::uint8_t* buffer, std::size_t size,
                 PacketSender& sender) {
    sender = PacketSender{};
    sender.address.type = 1;
    if (protocol == 1) {
        const IpStack* s = firstIp();
        if (!s) return -1;
        int n = readIp(*s, window, kReplyPort, buffer, size, sender);
        if (n >= 0 || trapMask_ == 0) return n;
        // Traps: Novell when it listens, else the first of NetManage and WinSock.
        for (const IpStack& t : ip_) {
            bool listens =
                t.id == StackId::NovellIp ? (trapMask_ & kTrapsNovell) : (trapMask_ & kTrapsIp);
            if (listens) return readIp(t, window, kTrapPort, buffer, size, sender);
        }
        return -1;
    }
    if (protocol == 2 && ipx_) {
        sender.address.type = 2;
        int n = ipx_->read(window, kReplyPort, buffer, sender.address.value);
        if (n >= 0 || !(trapMask_ & kTrapsIpx)) return n;
        return ipx_->read(window, kTrapPort, buffer, sender.address.value);
    }
    return -1;
}

std::uint16_t Stacks::loadedMask() const {
    return static_cast<std::uint16_t>((ip_.empty() ? 0 : 1) | (ipx_ ? 2 : 0));
}

bool Stacks::localAddress(NETADDRESS& a) const {
    if (a.type == 1) {
        const IpStack* s = firstIp();
        if (!s || !s->hostId) return false;
        std::uint32_t id = s->hostId();
        for (int i = 0; i < 4; ++i) a.value[i] = static_cast<std::uint8_t>(id >> (24 - 8 * i));
        return true;
    }
    if (a.type == 2 && ipx_ && ipx_->localAddress) {
        ipx_->localAddress(a.value);
        return true;
    }
    return false;
}

bool Stacks::resolve(const char* name, NETADDRESS& a) const {
    vPresetNetAddress(&a, 0, 1);
    const IpStack* s = firstIp();
    std::uint32_t address = 0;
    std::string shortName = std::string(name).substr(0, 19);
    if (s && s->hostByName && s->hostByName(shortName.c_str(), &address)) {
        for (int i = 0; i < 4; ++i) a.value[i] = static_cast<std::uint8_t>(address >> (24 - 8 * i));
        return true;
    }
    return false;
}

bool Stacks::echo(const NETADDRESS& a) const {
    if (a.type == 1) {
        const IpStack* s = firstIp();
        return s && s->echo && s->echo(a.value, 20);
    }
    if (a.type == 2 && ipx_ && ipx_->echo) return ipx_->echo(a.value, 20);
    return false;
}

}  // namespace veltrx::xltr
