// The commands of the node view: their ids, and which launch template or pop-up group a
// node command takes for the kind of object, its hub family and the segment type.
#pragma once

#include <optional>
#include <string>

namespace veltrx::nodeview {

enum Command : int {
    kCmdStationTraffic = 32768,
    kCmdStationErrors = 32769,
    kCmdStationHealth = 32770,
    kCmdSortAlias = 32771,
    kCmdSortLocation = 32772,
    kCmdSortMac = 32773,
    kCmdPreferences = 32776,
    kCmdValidationRate = 32777,
    kCmdValidateNow = 32778,
    kCmdSortStatistic = 32779,
    kCmdConcView = 32780,
    kCmdListView = 32781,
    kCmdCounterTimer = 32782,
    kCmdStatisticPanel = 32783,
    kCmdRemove = 32784,
    kCmdEnable = 32785,
    kCmdDisable = 32786,
    kCmdStatus = 32787,
    kCmdDiagnostics = 32788,
    kCmdIsolating = 32789,
    kCmdNonIsolating = 32790,
    kCmdEchoTest = 32791,
    kCmdDescribe = 32792,
    kCmdActivity = 32793,
    kCmdRecorder = 32794,
    kCmdProtocolDist = 32795,
    kCmdFrameSizeDist = 32796,
    kCmdIsoDiagnostics = 32797,
    kCmdNonIsoDiagnostics = 32798,
    kCmdResetCounters = 32799,
    kCmdSortRingOrder = 32815,
    kCmdShowProfile = 32817,
    kCmdColorLegend = 32818,
    kCmdSymbolLegend = 32819,
    kCmdTallymar = 32822,
    kCmdIdentify = 32823,
    kCmdRmonStats = 32824,
    kCmdRmonDiag = 32825,
    kCmdRmonFrameSize = 32826,
    kCmdRmonSrStats = 32827,
    kCmdRmonSrHops = 32828,
    kCmdShowNodes = 32831,
    kCmdSummary = 32832,
    kCmdAbout = 57664,
};

// Object kinds of the command values.
enum ObjectKind : int { kObjSegment = 0, kObjHub = 1, kObjStation = 2 };

constexpr bool ethernetSegment(int segmentType) {
    return segmentType == 2;
}

// The [Command Line] key of a node command started from a template; nullopt for one
// that is not.
std::optional<std::string> templateKey(int command, int hubFamily, int objectKind, int segmentType);

// A pop-up command: its [Group Names] key and further values; nullopt for a command that
// is not a pop-up or has no key on this segment type.
enum class PopupKind { Group, Activity, Recorder };
struct PopupCommand {
    std::string key;
    PopupKind kind = PopupKind::Group;
    int distribution = 0;  // 2 protocol types, 1 frame sizes
    int show = 1;
    int identify = 0;
};
std::optional<PopupCommand> popupCommand(int command, int segmentType);

// The device kind codes of pop-ups and templates.
// The statistic commands and their properties: 32768 to 32770 are 7 to 9; command 0 is 10.
int iStatisticCommand(int property);  // 0 for another property
int iCommandStatistic(int command);   // 0 for another command
int deviceKindCode(int objectKind, int segmentType, int hubFamily);

}  // namespace veltrx::nodeview
