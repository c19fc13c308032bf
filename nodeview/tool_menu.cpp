#include "nodeview/tool_menu.h"

#include "nodeview/node_commands.h"
#include "platform/core/diagnostics.h"

namespace veltrx::nodeview {
namespace {

constexpr std::size_t kFirstGrowth = 20;
constexpr std::size_t kGrowth = 10;
constexpr std::size_t kKeyLimit = 30;
constexpr std::size_t kTextLimit = 30;
// What an entry keeps of a key and a template, with their terminators.
constexpr std::size_t kKeyRoom = sizeof(stTOOL_COMMAND::key) - 1;
constexpr std::size_t kLineRoom = sizeof(stTOOL_COMMAND::line) - 1;

// Titles of the popups, and no resource for a popup that starts empty.
enum Title { kFault, kConfiguration, kPerformance, kRmon, kViews, kTools, kApplications };
constexpr const char* kTitles[] = {"&Fault", "&Configuration", "&Performance", "&RMON",
                                   "&Views", "&Tools",         "&Applications"};
constexpr int kNone = 0;

using Cell = std::vector<std::pair<int, int>>;  // (menu resource, title)

struct Row {
    Cell segment, hub, station;
    int flag;
};

Row layout(bool ethernet, int family) {
    if (!ethernet)
        return {{{7, kFault},
                 {17, kConfiguration},
                 {12, kPerformance},
                 {25, kRmon},
                 {kNone, kApplications}},
                {{8, kFault}, {17, kConfiguration}, {kNone, kViews}, {kNone, kApplications}},
                {{9, kFault}, {17, kConfiguration}, {kNone, kTools}, {kNone, kApplications}},
                family == 0 ? 0 : 1};
    Cell segment0{
        {4, kFault}, {10, kConfiguration}, {11, kPerformance}, {25, kRmon}, {kNone, kApplications}};
    Cell segment1{
        {4, kFault}, {10, kConfiguration}, {12, kPerformance}, {25, kRmon}, {kNone, kApplications}};
    Cell station1{{6, kFault}, {10, kConfiguration}, {12, kPerformance}, {kNone, kApplications}};
    switch (family) {
        case 0:
            return {segment0,
                    {{5, kFault},
                     {17, kConfiguration},
                     {11, kPerformance},
                     {kNone, kViews},
                     {kNone, kApplications}},
                    {{6, kFault},
                     {10, kConfiguration},
                     {11, kPerformance},
                     {kNone, kTools},
                     {kNone, kApplications}},
                    0};
        case 3:
            return {segment1,
                    {{23, kFault}, {17, kConfiguration}, {kNone, kViews}, {kNone, kApplications}},
                    station1,
                    3};
        default:
            return {segment1,
                    {{5, kFault},
                     {17, kConfiguration},
                     {12, kPerformance},
                     {kNone, kViews},
                     {kNone, kApplications}},
                    station1,
                    family};
    }
}

MenuItem item(int command, const char* text) {
    return {command, text, {}};
}

MenuItem diagnosticsPopup() {
    return {0,
            "&Diagnostics",
            {item(kCmdDiagnostics, "&Diagnostics"), item(kCmdIsolating, "&Isolating"),
             item(kCmdNonIsolating, "&Non-Isolating")}};
}

}  // namespace

Menu menuResource(int id) {
    switch (id) {
        case 4:
            return {item(kCmdDiagnostics, "&Diagnostics")};
        case 5:
            return {item(kCmdStatus, "&Status"), item(kCmdDiagnostics, "&Diagnostics"),
                    item(kCmdEchoTest, "&Echo Test")};
        case 6:
            return {item(kCmdEnable, "&Enable"), item(kCmdDisable, "Disa&ble"),
                    item(kCmdStatus, "&Status"), item(kCmdDiagnostics, "&Diagnostics")};
        case 7:
            return {item(kCmdStatus, "&Status"), diagnosticsPopup()};
        case 8:
        case 9:
            return {item(kCmdRemove, "&Remove"), item(kCmdStatus, "&Status"), diagnosticsPopup(),
                    item(kCmdEchoTest, "&Echo Test")};
        case 10:
            return {item(kCmdDescribe, "&Describe...")};
        case 11:
            return {item(kCmdActivity, "&Activity"), item(kCmdRecorder, "&Recorder"),
                    item(kCmdProtocolDist, "&Protocol Type Distribution"),
                    item(kCmdFrameSizeDist, "&Frame Size Distribution")};
        case 12:
            return {item(kCmdActivity, "&Activity"), item(kCmdRecorder, "&Recorder")};
        case 17:
            return {item(kCmdDescribe, "&Describe..."), item(kCmdIdentify, "&Identify"),
                    item(kCmdShowProfile, "&Show Profile"), item(kCmdShowNodes, "Show &Nodes")};
        case 23:
            return {item(kCmdStatus, "&Status")};
        case 25:
            return {item(kCmdSummary, "&Summary")};
        default:
            return {};
    }
}

int CMvToolMenu::findKey(std::string_view key) const {
    for (std::size_t i = 0; i < table_.size(); ++i)
        if (table_[i].command != 0 && table_[i].key.view() == key) return static_cast<int>(i);
    return -1;
}

bool CMvToolMenu::appendConfigured(Menu& popup, const std::string& title, bool bexil,
                                   const IniFile& mirvel, const IniFile& veltrx) {
    std::string section = title + (bexil ? ",Bexil" : ",Alvor");
    for (std::string key : mirvel.keys(section)) {
        key = key.substr(0, kKeyLimit);
        std::string text = mirvel.getString(section, key).substr(0, kTextLimit);
        std::string line = veltrx.getString("Command Line", key);
        if (text.empty() || line.empty()) continue;
        // A cut template would run something else: such an item is left out.
        if (line.size() > kLineRoom) {
            debugOutput("The template of " + key + " is too long for the tool menu.\n");
            continue;
        }
        std::string stored = key.substr(0, kKeyRoom);
        int at = findKey(stored);
        if (at == -1) {
            if (count_ == table_.size()) {
                try {
                    table_.resize(table_.size() + (table_.empty() ? kFirstGrowth : kGrowth));
                } catch (const std::bad_alloc&) {
                    return false;
                }
            }
            at = static_cast<int>(count_++);
            stTOOL_COMMAND& e = table_[static_cast<std::size_t>(at)];
            e.command = static_cast<std::uint16_t>(next_++);
            e.key.assign(stored);
            e.line.assign(line);
        }
        popup.push_back(item(table_[static_cast<std::size_t>(at)].command, text.c_str()));
    }
    return true;
}

bool CMvToolMenu::buildCell(Menu& menu, const Cell& pairs, bool bexil, const IniFile& mirvel,
                            const IniFile& veltrx) {
    menu.clear();
    bool ok = true;
    for (const auto& [resource, title] : pairs) {
        MenuItem popup{0, kTitles[title], menuResource(resource)};
        ok = appendConfigured(popup.items, kTitles[title], bexil, mirvel, veltrx) && ok;
        if (!popup.items.empty()) menu.push_back(std::move(popup));
    }
    return ok;
}

bool CMvToolMenu::bBuildToolMenus(std::uint16_t segmentType, int hubFamily, const IniFile& mirvel,
                                  const IniFile& veltrx) {
    bool ethernet = segmentType == 2;
    bool ok = true;
    for (int family = 0; family < 4; ++family) {
        Row row = layout(ethernet, family);
        ok = buildCell(families_[family][0], row.hub, row.flag != 0, mirvel, veltrx);
        ok = buildCell(families_[family][1], row.station, row.flag != 0, mirvel, veltrx);
    }
    Row row = layout(ethernet, std::clamp(hubFamily, 0, 3));
    ok = buildCell(segment_, row.segment, row.flag != 0, mirvel, veltrx);
    return ok;
}

const Menu* CMvToolMenu::menuFor(MenuKind kind, int hubFamily) const {
    const Menu* m = nullptr;
    if (kind == MenuKind::Segment)
        m = &segment_;
    else if (hubFamily >= 0 && hubFamily < 4)
        m = &families_[hubFamily][kind == MenuKind::Hub ? 0 : 1];
    return m && !m->empty() ? m : nullptr;
}

const stTOOL_COMMAND* CMvToolMenu::command(int id) const {
    for (std::size_t i = 0; i < count_; ++i)
        if (table_[i].command == id) return &table_[i];
    return nullptr;
}

bool CMvToolMenu::bRunToolCommand(int id, const LaunchValues& values) const {
    if (table_.empty()) return false;
    const stTOOL_COMMAND* c = command(id);
    if (!c) {
        messageBox(0, "MV-006 : No such command!", "MIRVEL", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    iLaunchTemplate(c->line.view(), values);
    return true;
}

}  // namespace veltrx::nodeview
