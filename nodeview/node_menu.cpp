#include "nodeview/node_menu.h"

#include <QMenu>
#include <QWidget>

#include <cstring>

#include "nodeview/mgmt_doc.h"
#include "nodeview/node_commands.h"
#include "platform/core/diagnostics.h"
#include "platform/core/home.h"
#include "platform/core/text.h"
#include "services/devices/karbel.h"
#include "services/nodes/hesperal.h"
#include "services/nodes/salvekt.h"
#include "services/popups/cavrin.h"

namespace veltrx::nodeview {
namespace {

constexpr const char* kCaption = "MIRVEL";
constexpr int kDescribeId = 2001;
constexpr std::size_t kGroupNameLimit = 100;
constexpr std::size_t kTemplateLimit = 150;
constexpr int kFormattedLimit = 30;

// The values a node command gathers for its object.
struct CommandValues {
    int kind = kObjSegment;
    NETADDRESS target{};
    std::string name, read, write;
    int timeout = 0;
    unsigned slot = 0, port = 0, interfaceByte2 = 0, hubSlot = 0;
    std::uint32_t interfaceNumber = 0;  // whole
    std::optional<std::array<std::uint8_t, 6>> mac;
    int family = 0;
    int kindCode = 0;
    std::uint16_t formatter = 0;
    int segmentType = 2;
};

void box(const std::string& text, unsigned flags = MB_OK | MB_ICONEXCLAMATION) {
    messageBox(0, text, kCaption, flags);
}

std::optional<CommandValues> gather(const CMvMgmtDoc& doc, const CMvObject& t) {
    CommandValues v;
    v.segmentType = doc.segmentType();
    v.kind = t.objectKind;
    v.target = v.kind == kObjSegment ? doc.device().address : t.agent;
    if (bIsNetAddressNull(&v.target)) {
        if (ethernetSegment(v.segmentType)) {
            box("MV-005 : Connectivity information is not available.");
            return std::nullopt;
        }
        v.target = doc.device().address;
    }
    if (v.kind == kObjSegment) {
        v.name = doc.device().label;
        v.read = doc.device().readCommunity;
        v.write = doc.device().writeCommunity;
        v.timeout = doc.device().timeout;
        v.slot = doc.replyByte25();
        v.interfaceNumber = doc.replyInterface();
    } else {
        v.name = t.name;
        char community[kMaxCommunity + 1] = {};
        std::int16_t timeout = 0;
        if (bGetAccessParams(&v.target, 0, kReadAccess, community, &timeout)) v.read = community;
        if (bGetAccessParams(&v.target, 0, kWriteAccess, community, &timeout)) v.write = community;
        v.timeout = timeout;
        v.slot = t.slot;
        v.port = v.kind == kObjStation ? t.port : 0;
        v.interfaceNumber = t.interfaceIndex;
        v.interfaceByte2 = t.interfaceByte2;
        v.mac = t.nodeMac;
    }
    v.hubSlot = t.hubSlot;
    v.family = t.hubFamily;
    v.kindCode = deviceKindCode(v.kind, v.segmentType, v.family);
    v.formatter = t.formatter;
    return v;
}

LaunchValues launchValues(const CMvMgmtDoc& doc, const CommandValues& v, const CMvObject& t) {
    LaunchValues l;
    l.address = v.target;
    l.name = v.name;
    l.readCommunity = v.read;
    l.writeCommunity = v.write;
    l.timeout = v.timeout;
    l.interfaceNumber = v.interfaceNumber;
    l.qNumber = v.interfaceByte2;
    l.slot = v.kind == kObjHub ? 0 : v.slot;
    l.port = v.kind == kObjHub ? 0 : v.port;
    l.mac = v.mac;
    l.second = v.kind == kObjSegment ? doc.device().address : t.agent;
    l.segmentType = static_cast<unsigned>(v.segmentType);
    l.dNumber = static_cast<unsigned>(v.kindCode);
    l.xNumber = doc.ringSpeedCode() == nodes::kRingSpeed4 ? 4 : 16;
    return l;
}

// [Group Names] KEY: "segment, hub, station", each without its leading blanks.
std::optional<std::array<std::string, 3>> bReadGroupName(const std::string& key) {
    IniFile ini = IniFile::load(homeFile("MIRVEL.INI"));
    std::string value = ini.getString("Group Names", key).substr(0, kGroupNameLimit);
    if (value.empty()) return std::nullopt;
    std::array<std::string, 3> out;
    std::size_t at = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        if (at > value.size()) return std::nullopt;
        std::size_t comma = value.find(',', at);
        std::string part =
            value.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        out[k] = part.substr(std::min(part.find_first_not_of(' '), part.size()));
        at = comma == std::string::npos ? value.size() + 1 : comma + 1;
    }
    return out;
}

// Fills what the three descriptors share.
template <typename D>
bool fillCommon(D& d, HWND frame, const CommandValues& v, const std::string& label, int kindCode,
                unsigned slot, bool passMac, const CMvMgmtDoc& doc) {
    d.window = raw(frame);
    d.address = v.target;
    d.segmentType = static_cast<std::uint16_t>(v.segmentType);
    d.kindCode = static_cast<std::uint16_t>(kindCode);
    popups::putInterface(d, v.interfaceNumber);
    d.slot = static_cast<std::uint8_t>(slot);
    d.port = static_cast<std::uint8_t>(v.port);
    if (passMac && v.mac) std::memcpy(d.mac, v.mac->data(), 6);
    d.interfaceByte2 = static_cast<std::uint8_t>(v.interfaceByte2);
    d.interfaceByte2b = static_cast<std::uint8_t>(v.interfaceByte2);
    d.segmentByte = doc.replyByte4();
    d.timeout = static_cast<std::uint16_t>(v.timeout);
    if (!popups::bPutRequestTexts(d, label, v.read)) {
        box("The read community does not fit the pop-up's request.");
        return false;
    }
    return true;
}

int groupNumber(const std::string& text) {
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    return end && *end == 0 && !text.empty() ? static_cast<int>(n) : 0;
}

void vOpenDescPopup(HWND frame, const CMvMgmtDoc& doc, const CommandValues& v,
                    const std::string& group, const std::string& label, int kindCode, unsigned slot,
                    bool passMac, int distribution, int show, int identify) {
    popups::stGROUP_POPUP d{};
    if (!fillCommon(d, frame, v, label, kindCode, slot, passMac, doc)) return;
    d.group.assign(group);
    d.show = static_cast<std::uint16_t>(show);
    d.interface201 = d.interface204 = nodes::interfaceByteOf(v.interfaceNumber);
    d.identify = static_cast<std::int16_t>(identify);
    d.distribution = static_cast<std::uint16_t>(distribution);
    vOpenGroupPopup(d);
}

void vOpenRecorderDesc(HWND frame, const CMvMgmtDoc& doc, const CommandValues& v,
                       const std::string& group, const std::string& label, int kindCode,
                       unsigned slot, bool passMac) {
    popups::stRECORDER_POPUP d{};
    if (!fillCommon(d, frame, v, label, kindCode, slot, passMac, doc)) return;
    d.interface172 = d.interface175 = nodes::interfaceByteOf(v.interfaceNumber);
    d.group = static_cast<std::uint16_t>(groupNumber(group));
    vOpenRecorderPopup(d);
}

// The pop-up's answer is passed on and not looked at.
int iOpenActivityDesc(HWND frame, const CMvMgmtDoc& doc, const CommandValues& v,
                      const std::string& group, const std::string& label, int kindCode,
                      unsigned slot, bool passMac) {
    popups::stACTIVITY_POPUP d{};
    if (!fillCommon(d, frame, v, label, kindCode, slot, passMac, doc)) return -1;
    d.interface164 = d.interface167 = nodes::interfaceByteOf(v.interfaceNumber);
    d.group = static_cast<std::uint16_t>(groupNumber(group));
    return iOpenActivityPopup(d);
}

}  // namespace

std::string slotPortLabel(std::uint16_t formatter, unsigned slot, unsigned port) {
    char text[64] = {};
    vFormatFieldValue(formatter, 2, nodes::kLongForm, slot, 0, kFormattedLimit, text);
    std::string out = text;
    if (port != 0) {
        vFormatFieldValue(formatter, 1, nodes::kLongForm, port, 0, kFormattedLimit, text);
        out += std::string(" ") + text;
    }
    return out;
}

bool vShowNodeMenu(QWidget* view, ViewHost& host, int family, int kind, QPoint global,
                   const std::function<void(int)>& onCommand) {
    CMvMgmtDoc* doc = host.document();
    if (!doc || !doc->toolMenus() || kind < 0 || kind > 2) return false;
    const Menu* menu = doc->toolMenus()->menuFor(static_cast<MenuKind>(kind), family);
    if (!menu) return false;
    QMenu popup(view);
    popup.setObjectName("nodeMenu");
    std::function<void(QMenu&, const Menu&)> add = [&](QMenu& into, const Menu& items) {
        for (const MenuItem& item : items) {
            if (!item.items.empty()) {
                QMenu* sub = into.addMenu(QString::fromStdString(item.text));
                add(*sub, item.items);
            } else {
                int command = item.command;
                into.addAction(QString::fromStdString(item.text),
                               [onCommand, command] { onCommand(command); });
            }
        }
    };
    add(popup, *menu);
    popup.exec(global);
    return true;
}

bool bOnNodeCommand(int command, ViewHost& host, const CMvObject& t) {
    CMvMgmtDoc* doc = host.document();
    if (!doc) return false;
    auto values = gather(*doc, t);
    if (!values) return false;
    CommandValues& v = *values;
    HWND frame = host.frameWindow();
    bool ethernet = ethernetSegment(v.segmentType);
    if (command >= kFirstToolCommand) {
        if (doc->toolMenus()) doc->toolMenus()->bRunToolCommand(command, launchValues(*doc, v, t));
        return true;
    }
    if (command == kCmdDescribe) {
        // The node's own record: a station's address, not its hub's.
        NETADDRESS own = v.kind == kObjSegment ? doc->device().address : t.address;
        std::string name = v.name;
        const char* what = v.kind == kObjSegment ? "GENERIC_SEGMENT_DESC"
                           : v.kind == kObjHub   ? "GENERIC_HUB_DESC"
                                                 : "MVL_STATION_MOD";
        char known[kMaxDeviceName + 1] = {};
        if (v.kind == kObjStation && bGetDeviceName(&own, known)) name = known;
        std::uint8_t zero[6] = {};
        iRunDescAction(frame, what, kDescribeId, &own, name.c_str(),
                       v.kind == kObjSegment || !v.mac ? zero : v.mac->data(), 1);
        return true;
    }
    if (auto key = templateKey(command, v.family, v.kind, v.segmentType)) {
        if (command == kCmdRemove) v.slot = v.hubSlot;
        if (command == kCmdShowNodes && v.kind != kObjStation) v.slot = v.port = 0;
        if (command == kCmdTallymar && v.kindCode == 10) v.kindCode = 3;
        const char* service = command == kCmdRmonStats       ? "RmonStats"
                              : command == kCmdRmonDiag      ? "RmonDiagnostic"
                              : command == kCmdRmonFrameSize ? "RmonFrameSize"
                                                             : nullptr;
        if (service) {
            NETADDRESS agent = v.target;
            std::uint16_t a = 0, b = 0;
            std::uint32_t whole = 0;
            if (iSelectServiceAgent(static_cast<std::uint16_t>(v.segmentType), service, &agent, &a,
                                    &b, &whole) >= 0) {
                v.slot = a & 0xFF;
                v.interfaceNumber = whole;
            }
        }
        if (*key == "NMMPROFILE") {
            if (v.kindCode == 3) v.kindCode = 8;
            std::string label;
            if (v.formatter != 0 && v.kindCode == 1)
                label = slotPortLabel(v.formatter, v.slot, v.port);
            vOpenDescPopup(frame, *doc, v, "Profile", label, v.kindCode, v.slot, !ethernet, 0, 1,
                           0);
            return true;
        }
        if (ethernet && command != kCmdEchoTest && command != kCmdShowNodes &&
            ((v.kind == kObjHub && v.slot == 0) ||
             (v.kind == kObjStation && (v.slot == 0 || v.port == 0))))
            box("MV-009 : No slot-port information for this device. Try Validate again!",
                MB_OK | MB_ICONINFORMATION);
        IniFile veltrx = IniFile::load(homeFile("VELTRX.INI"));
        std::string line = veltrx.getString("Command Line", *key).substr(0, kTemplateLimit);
        if (line.empty()) {
            box("Unknown CmdLine. Please check your VELTRX.INI.");
            return true;
        }
        LaunchValues l = launchValues(*doc, v, t);
        l.slot = v.slot;
        l.port = v.port;
        l.interfaceNumber = v.interfaceNumber;
        l.dNumber = static_cast<unsigned>(v.kindCode);
        iLaunchTemplate(line, l);
        return true;
    }
    auto popup = popupCommand(command, v.segmentType);
    if (!popup) return false;
    auto groups = bReadGroupName(popup->key);
    if (!groups) {
        box("Unknown GroupName. Please check your INI file settings.");
        return true;
    }
    unsigned slot = v.slot;
    if (!ethernet && v.kindCode == 9 && v.kind == kObjStation) slot = v.hubSlot;
    std::string label;
    if (v.formatter != 0 && v.kindCode == 1 && v.port != 0)
        label = slotPortLabel(v.formatter, slot, v.port);
    const std::string& group = (*groups)[static_cast<std::size_t>(v.kind)];
    int kindCode = !ethernet && v.kind == kObjHub ? 9 : v.kindCode;
    bool passMac = !ethernet && v.kind != kObjSegment;
    if (popup->kind == PopupKind::Activity) {
        iOpenActivityDesc(frame, *doc, v, group, label, kindCode, slot, passMac);
        return true;
    }
    if (popup->kind == PopupKind::Recorder) {
        vOpenRecorderDesc(frame, *doc, v, group, label, kindCode, slot, passMac);
        return true;
    }
    vOpenDescPopup(frame, *doc, v, group, label, kindCode == 3 ? 8 : kindCode, slot, passMac,
                   popup->distribution, popup->show, popup->identify);
    return true;
}

}  // namespace veltrx::nodeview
