/*
 * Translates a command, with the segment type, family and object kind, into the names and codes by
 * which its template, popup or statistic is found. The functions keep no state and depend on their
 * arguments alone. Ethernet and other segments often get different names, and a command that does
 * not apply yields an empty optional or 0, which a caller has to test.
 */
#include "nodeview/node_commands.h"

#include "nodeview/node_table.h"

namespace veltrx::nodeview {

// A family other than 0 takes precedence over the object's kind: kCmdEnable gives BEXILPORTENABLE
// for family 1, and for family 0 PORTENABLE at a station and BOARDENABLE elsewhere.
std::optional<std::string> templateKey(int command, int family, int kind, int segmentType) {
    bool ethernet = ethernetSegment(segmentType);
    bool station = kind == kObjStation;
    switch (command) {
        case kCmdRemove:
            return family != 0 ? "BEXILNODEREMOVE" : "NODEREMOVE";
        case kCmdEnable:
            return family != 0 ? "BEXILPORTENABLE" : station ? "PORTENABLE" : "BOARDENABLE";
        case kCmdDisable:
            return family != 0 ? "BEXILPORTPARTITION"
                   : station   ? "PORTPARTITION"
                               : "BOARDPARTITION";
        case kCmdEchoTest:
            return "ECHOTEST";
        case kCmdIsoDiagnostics:
            return "ISODIAGNOSTICS";
        case kCmdNonIsoDiagnostics:
            return "NONISODIAGNOSTICS";
        case kCmdShowProfile:
            // The order matters: hubs, and anything on Ethernet, are settled before stations and
            // families are looked at.
            if (ethernet || kind == kObjHub) return "NMMPROFILE";
            if (station) return "NODEPROFILE";
            return family != 0 ? "BEXILRINGPROFILE" : "RINGPROFILE";
        case kCmdTallymar:
            return "TALLYMAR";
        case kCmdRmonStats:
            return "RMONSTATS";
        case kCmdRmonDiag:
            return "RMONDIAG";
        case kCmdRmonFrameSize:
            return "RMONFSIZE";
        case kCmdRmonSrStats:
            return "RMONSRSTATS";
        case kCmdRmonSrHops:
            return "RMONSRHOPS";
        case kCmdShowNodes:
            return family == 1 ? "BEXILSHOWNODE" : family == 3 ? "SHOWNODE" : "SHOWNODE4";
        case kCmdSummary:
            return "RMONSUMMARY";
        default:
            return std::nullopt;
    }
}

std::optional<PopupCommand> popupCommand(int command, int segmentType) {
    bool ethernet = ethernetSegment(segmentType);
    // A null name means that the command has no popup on that kind of segment: kCmdIsolating gives
    // nothing on Ethernet, kCmdProtocolDist nothing elsewhere. The cases below therefore set
    // further fields only after testing p.
    auto key = [&](const char* enet, const char* ring) -> std::optional<PopupCommand> {
        const char* k = ethernet ? enet : ring;
        if (!k) return std::nullopt;
        return PopupCommand{k};
    };
    std::optional<PopupCommand> p;
    switch (command) {
        case kCmdStatus:
            return key("EnetStatus", "TRStatus");
        case kCmdDiagnostics:
            return key("EnetDiagnostics", "TRDiagnostics");
        case kCmdIsolating:
            return key(nullptr, "TRIso");
        case kCmdNonIsolating:
            return key(nullptr, "TRNonIso");
        case kCmdActivity:
            if ((p = key("EnetActivity", "TRActivity"))) p->kind = PopupKind::Activity;
            return p;
        case kCmdRecorder:
            if ((p = key("EnetRecorder", "TRRecorder"))) p->kind = PopupKind::Recorder;
            return p;
        case kCmdProtocolDist:
            if ((p = key("ProtocolDist", nullptr))) p->distribution = 2;
            return p;
        case kCmdFrameSizeDist:
            if ((p = key("FrameSizeDist", nullptr))) p->distribution = 1;
            return p;
        case kCmdIdentify:
            if ((p = key("Identify", "Identify"))) p->show = 0, p->identify = -1;
            return p;
        default:
            return std::nullopt;
    }
}

namespace {

struct StatisticPair {
    int command;
    int property;
};
// The last row has command 0, which iStatisticCommand skips while iCommandStatistic matches it, so
// command 0 gives property 10.
constexpr StatisticPair kStatistics[] = {
    {kCmdStationTraffic, kPropTraffic},
    {kCmdStationErrors, kPropErrors},
    {kCmdStationHealth, kPropHealth},
    {0, 10},
};

}  // namespace

int iStatisticCommand(int property) {
    for (const StatisticPair& p : kStatistics)
        if (p.property == property && p.command != 0) return p.command;
    return 0;
}

int iCommandStatistic(int command) {
    for (const StatisticPair& p : kStatistics)
        if (p.command == command) return p.property;
    return 0;
}

// The family counts for hubs alone and the segment type for the rest: a hub of family 1 is 11 on
// either segment, while a station is 1 on Ethernet and 9 elsewhere. Kinds not named here are coded
// like a station.
int deviceKindCode(int kind, int segmentType, int family) {
    bool ethernet = ethernetSegment(segmentType);
    switch (kind) {
        case kObjSegment:
            return ethernet ? 10 : 7;
        case kObjHub:
            return family == 1 ? 11 : 3;
        default:
            return ethernet ? 1 : 9;
    }
}

}  // namespace veltrx::nodeview
