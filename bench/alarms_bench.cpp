// The alarm manager's figures, each a mode of this program in the home of VELTRX_HOME:
//   rows N COUNT      microseconds to take in one live trap with N rows in the window
//                     (COUNT 1: with the Count column, 0: without)
//   show N            an unfiltered window that waits for N traps; prints what it showed
//   send PORT N RATE  N traps to 127.0.0.1:PORT at RATE a second
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "alarms/main_frame.h"
#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/clock.h"
#include "platform/messaging/loop.h"
#include "platform/snmp/message.h"
#include "platform/ui/application.h"
#include "services/traps/trap_records.h"
#include "services/traps/trap_store.h"

using namespace veltrx;
using namespace veltrx::alarms;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int kMeasured = 500;
constexpr int kWarmUp = 50;

void setDisplayOrder(bool countColumn) {
    IniFile::update(homeFile("BELLOMAR.INI"), [&](IniFile& ini) {
        ini.set("ColumnHeader", "DisplayOrder",
                std::string("NetAddr,HostName,Severity,TrapDesc,TimeDate,TrapType") +
                    (countColumn ? ",TrapCount" : ""));
    });
}

AlarmText alarmOf(int i) {
    AlarmText a;
    a.address = "127.0.10." + std::to_string(1 + i % 200);
    a.typeText = "Trap 6/" + std::to_string(i) + " of 1.3.6.1.4.1.32473";
    a.description = "Generic 6, specific " + std::to_string(i);
    a.severityLabel = "Major";
    a.severity = 2;
    a.converted = a.rawTime = 1'798'000'000 + i;
    a.trapId = 6;
    return a;
}

// A live trap as the store hands it over: a block that the window frees.
HGLOBAL trapBlock(int i) {
    OwnedBlock trap = OwnedBlock::tracked(GHND, sizeof(traps::stBILDORN_TRAP), "bench", __LINE__);
    BlockLock lock(trap);
    auto* t = lock.record<traps::stBILDORN_TRAP>();
    if (!t) {
        std::fprintf(stderr, "no block for a trap\n");
        std::exit(1);
    }
    t->source = ipAddress(127, 0, 10, static_cast<std::uint8_t>(1 + i % 200));
    t->severity = 2;
    t->trapId = 6;
    t->time = 1'798'000'000 + i;
    t->typeText.assign("Trap 6/" + std::to_string(i) + " of 1.3.6.1.4.1.32473");
    t->description.assign("Generic 6, specific " + std::to_string(i));
    return trap.release();
}

int rows(int n, bool countColumn) {
    setDisplayOrder(countColumn);
    CMainFrame frame(AlarmFilter{});
    frame.show();
    QApplication::processEvents();
    for (int i = 0; i < n; ++i) frame.rows().place(alarmOf(i), true);
    QApplication::processEvents();
    for (int i = 0; i < kWarmUp; ++i) {
        frame.rows().vAddIncomingTrap(trapBlock(n + i));
        QApplication::processEvents();
    }
    auto t0 = Steady::now();
    for (int i = 0; i < kMeasured; ++i) {
        frame.rows().vAddIncomingTrap(trapBlock(n + kWarmUp + i));
        QApplication::processEvents();  // the view takes the row in and paints
    }
    double us = std::chrono::duration<double, std::micro>(Steady::now() - t0).count() / kMeasured;
    std::printf("%.2f\n", us);
    return frame.rows().grid().rows() == n + kWarmUp + kMeasured ? 0 : 1;
}

int show(int n) {
    CMainFrame frame(AlarmFilter{});
    if (!frame.registerTraps()) return 1;
    frame.show();
    auto cpuNow = [] {
        rusage used{};
        ::getrusage(RUSAGE_SELF, &used);
        return (used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1e6 + used.ru_utime.tv_usec +
               used.ru_stime.tv_usec;
    };
    double cpuAtStart = cpuNow();  // the window's cost from here on is the traps'
    std::printf("ready\n");
    std::fflush(stdout);
    auto shown = [&] { return frame.rows().grid().rows(); };
    Steady::time_point first{}, last{};
    QObject::connect(&frame.rows().grid(), &QAbstractItemModel::rowsInserted, [&] {
        last = Steady::now();
        if (first == Steady::time_point{}) first = last;
    });
    // Ends when all came, or when nothing more came for a while.
    while (shown() < n) {
        int before = shown();
        waitUntil([&] { return shown() >= n; }, currentClock().nowMs() + 5000, 50);
        if (shown() == before) break;
    }
    double ms = std::chrono::duration<double, std::milli>(last - first).count();
    double cpuUs = cpuNow() - cpuAtStart;
    // The distinct traps kept: the rows counted, not the last row's number.
    long long stored = -1;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(homeFile("traps.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(DISTINCT description) FROM traps", -1, &s,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            stored = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    std::printf("shown %d stored %lld ms %.0f cpu %.0f\n", shown(), stored, ms, cpuUs);
    return 0;
}

std::vector<std::uint8_t> portName(int i) {
    std::string name = "port " + std::to_string(i);
    return {name.begin(), name.end()};
}

int send(int port, int n, int rate) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    constexpr int kBurstsASecond = 1000;
    int burst = std::max(1, rate / kBurstsASecond);
    timespec next{};
    ::clock_gettime(CLOCK_MONOTONIC, &next);
    for (int i = 0; i < n;) {
        for (int k = 0; k < burst && i < n; ++k, ++i) {
            snmp::Message m;
            m.community = "public";
            m.pdu.type = snmp::PduType::Trap;
            m.pdu.enterprise = {1, 3, 6, 1, 4, 1, 32473};
            m.pdu.agentAddress = {127, 0, 10, static_cast<std::uint8_t>(1 + i % 200)};
            m.pdu.genericTrap = 6;
            m.pdu.specificTrap = i;
            // Two variables, as a device sends with a link's trap: its index and its name.
            m.pdu.varbinds.push_back({{1, 3, 6, 1, 2, 1, 2, 2, 1, 1, static_cast<std::uint32_t>(i)},
                                      snmp::Value::integer(i)});
            m.pdu.varbinds.push_back({{1, 3, 6, 1, 2, 1, 2, 2, 1, 2, static_cast<std::uint32_t>(i)},
                                      snmp::Value::octets(portName(i))});
            std::vector<std::uint8_t> bytes = *snmp::encode(m);
            ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to),
                     sizeof to);
        }
        next.tv_nsec += 1'000'000'000 / kBurstsASecond;
        if (next.tv_nsec >= 1'000'000'000) {
            next.tv_nsec -= 1'000'000'000;
            ++next.tv_sec;
        }
        ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    ::close(fd);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "send" && argc == 5)
        return send(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    int qtArgc = 1;
    ui::Application app(qtArgc, argv, "Alarm Manager");
    if (auto error = app.open()) {
        std::fprintf(stderr, "alarms_bench: %s\n", error->c_str());
        return 1;
    }
    if (mode == "rows" && argc == 4) return rows(std::atoi(argv[2]), std::atoi(argv[3]) != 0);
    if (mode == "show" && argc == 3) return show(std::atoi(argv[2]));
    std::fprintf(stderr, "usage: alarms_bench rows N COUNT | show N | send PORT N RATE\n");
    return 2;
}
