// The alarm manager's window in this process, on a display of its own, with the real trap
// receiver and, where a second process is the point, a real bellomar beside it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "alarms/main_frame.h"
#include "alarms/sort_dialog.h"
#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/snmp/message.h"
#include "platform/ui/application.h"
#include "services/traps/bildorn.h"
#include "services/traps/receiver_names.h"
#include "services/traps/trap_store.h"
#include "tests/support/messaging_fixture.h"
#include "tests/support/program_process.h"
#include "tests/support/snmp_peers.h"
#include "tests/support/xvfb_fixture.h"

extern char** environ;

namespace veltrx::alarms {
namespace {

using testing::shellQuoted;
using testing::XvfbServer;

constexpr std::uint64_t kWaitMs = 20'000;
constexpr std::uint32_t kPollMs = 20;

int freeUdpPort() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    ::close(fd);
    return ntohs(sa.sin_port);
}

// A bellomar process of the test's home, with its standard error kept in a file.
struct Bellomar : testing::ProgramProcess {
    Bellomar(std::vector<std::string> args, const std::filesystem::path& errors)
        : ProgramProcess("bellomar", std::move(args), errors) {}
};

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class AlarmWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!XvfbServer::ensure()) GTEST_SKIP() << "Xvfb is not installed";
        app_ = std::make_unique<ui::Application>(argc_, argv_, "Alarm Manager");
        auto error = app_->open();
        ASSERT_FALSE(error) << *error;
        port_ = freeUdpPort();
        IniFile::update(homeFile("VELTRX.INI"), [this](IniFile& ini) {
            ini.set("Network", "TrapPort", std::to_string(port_));
            ini.set("Network", "TrapAddress", "127.0.0.1");
        });
    }
    void TearDown() override {
        ::close(sender_);
        frames_.clear();
        if (!app_) return;
        // The receiver ends with the suite.
        PostMessage(HWND_BROADCAST, RegisterWindowMessage("WM_QVRX_SYSTEM_SHUTDOWN"), 0, 0);
        waitUntil([] { return traps::receiverWindow() == kNoWindow; }, in(kWaitMs), kPollMs);
        app_.reset();
    }
    static std::uint64_t in(std::uint64_t ms) { return currentClock().nowMs() + ms; }

    CMainFrame& open(AlarmFilter filter) {
        frames_.push_back(std::make_unique<CMainFrame>(std::move(filter)));
        CMainFrame& f = *frames_.back();
        EXPECT_TRUE(f.registerTraps());
        f.show();
        return f;
    }
    static AlarmFilter device(const std::string& address) { return {true, {address}}; }
    void setDisplayOrder(const std::string& order) {
        IniFile::update(homeFile("BELLOMAR.INI"),
                        [&](IniFile& ini) { ini.set("ColumnHeader", "DisplayOrder", order); });
    }
    // Stored traps of one device, as the receiver would have kept them earlier.
    static void storeTraps(const NETADDRESS& a, int count) {
        traps::TrapStore store(traps::TrapStore::homeStorePath());
        ASSERT_TRUE(store.ok()) << store.error();
        std::vector<traps::StoredTrap> batch;
        for (int i = 0; i < count; ++i) {
            traps::StoredTrap t;
            t.source = a;
            t.trapId = 3 + i;
            t.severity = 2;
            t.time = 1'798'000'000 + i;
            t.typeText = "Kind " + std::to_string(i);
            t.description = "stored alarm number " + std::to_string(i);
            batch.push_back(t);
        }
        ASSERT_TRUE(store.append(batch));
    }
    void sendTrap(int specific) { sendTrapFrom(specific, 1); }
    void sendTrapFrom(int specific, int device) {
        snmp::Message m;
        m.community = "public";
        m.pdu.type = snmp::PduType::Trap;
        m.pdu.enterprise = {1, 3, 6, 1, 4, 1, 32473};
        m.pdu.agentAddress = {127, 0, 10, static_cast<std::uint8_t>(device)};
        m.pdu.genericTrap = 6;
        m.pdu.specificTrap = specific;
        m.pdu.varbinds.push_back(
            {{1, 3, 6, 1, 2, 1, 2, 2, 1, 1, static_cast<std::uint32_t>(specific)},
             snmp::Value::integer(specific)});
        std::vector<std::uint8_t> bytes = *snmp::encode(m);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port_));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(sender_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to),
                 sizeof to);
    }
    static int rowsOf(CMainFrame& f) { return f.rows().grid().rows(); }
    // Runs act on the next modal dialog of this process once it shows, as a user would.
    static void whenModal(std::function<void(QDialog&)> act) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, act] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            poll->stop();
            poll->deleteLater();
            act(*d);
        });
        poll->start(20);
    }
    static std::vector<bool> boldHeaders(CMainFrame& f) {
        std::vector<bool> bold;
        for (int c = 0; c < f.rows().grid().visibleColumns(); ++c)
            bold.push_back(f.rows().grid().headerBold(c));
        return bold;
    }
    // The traps in the store, counted.
    static std::int64_t storedTotal() {
        sqlite3* db = nullptr;
        std::int64_t n = -1;
        if (sqlite3_open_v2(homeFile("traps.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM traps", -1, &s, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(s) == SQLITE_ROW)
                n = sqlite3_column_int64(s, 0);
            sqlite3_finalize(s);
        }
        sqlite3_close(db);
        return n;
    }
    static std::int64_t storedOf(const NETADDRESS& a) {
        traps::TrapStore store(traps::TrapStore::homeStorePath());
        return store.countOf(std::span(&a, 1)).value_or(-1);
    }
    // The rows whose cell at display position p reads text.
    static int rowsShowing(CMainFrame& f, ColumnKind kind, const QString& text) {
        int column = f.rows().settings().positionOf(kind) - 1, n = 0;
        for (int r = 0; r < rowsOf(f); ++r) n += f.rows().grid().cellText(r, column) == text;
        return n;
    }
    static QString typeOf(int specific) {
        return QString("Trap 6/%1 of 1.3.6.1.4.1.32473").arg(specific);
    }
    // The window does not run while n traps go out at rate a second (as if it were stopped:
    // its process reads nothing); the receiver must keep and store them all meanwhile.
    // Whether this process may size a socket's buffer past net.core.rmem_max, as the
    // receiver asks to.
    static bool socketBufferCanBeForced() {
        int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        int size = 32 << 20;
        bool ok = ::setsockopt(s, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) == 0;
        ::close(s);
        return ok;
    }
    // The drops that the receiver's last log line tells.
    static std::int64_t loggedDrops() {
        std::string text = fileText(homeFile("bildorn.log"));
        std::size_t at = text.rfind("dropped ");
        return at == std::string::npos ? 0 : std::atoll(text.c_str() + at + 8);
    }
    void sendWhileTheWindowStands(int n, int rate) {
        std::thread sender([&] {
            auto next = std::chrono::steady_clock::now();
            constexpr int kBurstsASecond = 500;
            int burst = std::max(1, rate / kBurstsASecond);
            for (int i = 0; i < n;) {
                for (int k = 0; k < burst && i < n; ++k, ++i) sendTrapFrom(i, 1 + i % 50);
                next += std::chrono::microseconds(1'000'000 / kBurstsASecond);
                std::this_thread::sleep_until(next);
            }
        });
        sender.join();
    }

    testing::TempHome home_;
    int argc_ = 1;
    char name_[16] = "test_alarms";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<ui::Application> app_;
    std::vector<std::unique_ptr<CMainFrame>> frames_;
    int port_ = 0;
    int sender_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
};

// The item of a sort list that looks current is the chosen one: Add >> and Del << act on it.
TEST_F(AlarmWindowTest, TheSortDialogsButtonsFollowTheItemThatLooksCurrent) {
    CMainFrame& f = open({});
    CSortCriterionDlg dialog(&f, f.rows().settings(), SortKeys{});
    dialog.show();
    auto* available = dialog.findChild<QListWidget*>("available");
    auto* sorted = dialog.findChild<QListWidget*>("sortItems");
    auto* add = dialog.findChild<QPushButton*>("add");
    auto* del = dialog.findChild<QPushButton*>("del");
    ASSERT_TRUE(available && sorted && add && del);
    ASSERT_GT(available->count(), 1);
    EXPECT_FALSE(add->isEnabled()) << "nothing looks current at first";
    // As when the list takes the focus: its first item becomes current, nothing else.
    available->selectionModel()->setCurrentIndex(available->model()->index(0, 0),
                                                 QItemSelectionModel::NoUpdate);
    EXPECT_TRUE(add->isEnabled());
    QString first = available->item(0)->text();
    add->click();
    ASSERT_EQ(sorted->count(), 1);
    EXPECT_EQ(sorted->item(0)->text(), first);
    sorted->selectionModel()->setCurrentIndex(sorted->model()->index(0, 0),
                                              QItemSelectionModel::NoUpdate);
    EXPECT_TRUE(del->isEnabled());
    del->click();
    EXPECT_EQ(sorted->count(), 0);
}

TEST_F(AlarmWindowTest, DeletingInOneProcessReloadsAnother) {
    NETADDRESS a = ipAddress(127, 0, 10, 1);
    storeTraps(a, 3);
    CMainFrame& here = open(device("127.0.10.1"));
    ASSERT_EQ(rowsOf(here), 3);
    Bellomar other({"-n127.0.10.1"}, home_.path() / "other.err");
    HWND there = kNoWindow;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (HWND h : FindWindows(kFilteredClass))
                if (GetWindowProcess(h) == other.pid) there = h;
            return there != kNoWindow;
        },
        in(kWaitMs), kPollMs))
        << fileText(home_.path() / "other.err");
    // The other window selects all its rows and deletes them, as its buttons would.
    PostMessage(there, WM_COMMAND, kSelectAll, 0);
    PostMessage(there, WM_COMMAND, kDeleteTraps, 0);
    EXPECT_TRUE(waitUntil([&] { return rowsOf(here) == 0; }, in(kWaitMs), kPollMs));
    traps::TrapStore store(traps::TrapStore::homeStorePath());
    EXPECT_EQ(store.countOf(std::span(&a, 1)), 0);
}

// Five kinds of one device that the kind table does not list: deleting the third row takes
// only its alarms from the grid and the store, merged ones included.
TEST_F(AlarmWindowTest, DeleteTakesOnlyTheSelectedKinds) {
    CMainFrame& f = open({});
    for (int s : {1, 2, 3, 4, 5, 3}) sendTrap(s);
    ASSERT_TRUE(waitUntil([&] { return rowsOf(f) == 5; }, in(kWaitMs), kPollMs)) << rowsOf(f);
    NETADDRESS a = ipAddress(127, 0, 10, 1);
    ASSERT_TRUE(waitUntil([&] { return storedOf(a) == 6; }, in(kWaitMs), kPollMs));
    ui::GridModel& grid = f.rows().grid();
    int third = -1;
    for (int r = 0; r < grid.rows(); ++r)
        if (grid.cellText(r, f.rows().settings().positionOf(ColumnKind::TrapType) - 1) == typeOf(3))
            third = r;
    ASSERT_GE(third, 0);
    grid.setSelected(third, true);
    f.run(kDeleteTraps);
    EXPECT_EQ(rowsOf(f), 4);
    EXPECT_EQ(rowsShowing(f, ColumnKind::TrapType, typeOf(3)), 0);
    EXPECT_EQ(storedOf(a), 4);
    for (int s : {1, 2, 4, 5}) EXPECT_EQ(rowsShowing(f, ColumnKind::TrapType, typeOf(s)), 1);
}

// A device's window shows its stored traps by their descriptions: three of one kind (one
// trap id) with different variables are three rows, and go one by one.
TEST_F(AlarmWindowTest, StoredTrapsOfOneKindShownApartAreDeletedApart) {
    NETADDRESS b = ipAddress(127, 0, 10, 2);
    {
        traps::TrapStore store(traps::TrapStore::homeStorePath());
        std::vector<traps::StoredTrap> kind;
        for (int i = 0; i < 3; ++i) {
            traps::StoredTrap t;
            t.source = b;
            t.trapId = 3;
            t.time = 1'798'000'000 + i;
            t.typeText = "Link Down";
            t.description = "Link Down: ifIndex=" + std::to_string(i);
            kind.push_back(t);
        }
        ASSERT_TRUE(store.append(kind));
    }
    CMainFrame& device = open(this->device("127.0.10.2"));
    ASSERT_EQ(rowsOf(device), 3);
    device.rows().grid().setSelected(1, true);
    device.run(kDeleteTraps);
    EXPECT_EQ(rowsOf(device), 2);
    EXPECT_EQ(storedOf(b), 2);
}

// A window that stands still (its process busy or stopped) costs the home no trap: the
// receiver stores at full rate, and the window catches up once it runs again.
TEST_F(AlarmWindowTest, AWindowThatStandsStillLosesNoTrap) {
    setDisplayOrder("NetAddr,TrapType,TimeDate");  // no Count: every trap its own row
    CMainFrame& f = open({});
    constexpr int kTraps = 40'000;
    pid_t receiver = GetWindowProcess(traps::receiverWindow());
    ASSERT_GT(receiver, 0);
    const bool forced = socketBufferCanBeForced();
    std::int64_t sent = 0;
    for (int rate : {2'000, 50'000}) {
        sendWhileTheWindowStands(kTraps, rate);
        sent += kTraps;
        EXPECT_EQ(::kill(receiver, 0), 0) << "the receiver ended at " << rate << " a second";
        if (forced || rate < 50'000) {
            EXPECT_TRUE(waitUntil([&] { return storedTotal() == sent; }, in(kWaitMs), kPollMs))
                << storedTotal() << " stored of " << sent << " at " << rate << " a second";
        } else {
            // Without privilege the socket holds what net.core.rmem_max allows: what a burst
            // past it loses at the socket is told in the log, and nothing goes unaccounted.
            EXPECT_TRUE(waitUntil([&] { return storedTotal() + loggedDrops() == sent; },
                                  in(kWaitMs), kPollMs))
                << storedTotal() << " stored and " << loggedDrops() << " told as dropped of "
                << sent << " at " << rate << " a second";
        }
        std::int64_t stored = storedTotal();
        EXPECT_TRUE(waitUntil([&] { return rowsOf(f) == stored; }, in(60'000), kPollMs))
            << rowsOf(f) << " shown of " << stored << " stored at " << rate << " a second";
    }
}

// A flood, a sort, a delete of every row, and filtered instances that end by SIGTERM and by
// kill -9: the unfiltered window still shows each new trap.
TEST_F(AlarmWindowTest, TheLiveViewStaysLiveAfterDeletesAndFilteredInstancesThatEnd) {
    setDisplayOrder("NetAddr,TrapType,TimeDate");
    CMainFrame& f = open({});
    constexpr int kFlood = 2'000;
    for (int i = 0; i < kFlood; ++i) sendTrap(i);
    ASSERT_TRUE(waitUntil([&] { return rowsOf(f) == kFlood; }, in(kWaitMs), kPollMs));
    EXPECT_TRUE(sortByHeader(f.rows(), 3));
    f.run(kSelectAll);
    f.run(kDeleteTraps);
    ASSERT_EQ(rowsOf(f), 0);
    ASSERT_EQ(storedOf(ipAddress(127, 0, 10, 1)), 0);
    for (int signal : {SIGTERM, SIGKILL}) {
        Bellomar other({"-n127.0.10.1"}, home_.path() / "other.err");
        ASSERT_TRUE(waitUntil(
            [&] {
                for (HWND h : FindWindows(kFilteredClass))
                    if (GetWindowProcess(h) == other.pid) return true;
                return false;
            },
            in(kWaitMs), kPollMs));
        ::kill(other.pid, signal);
        other.exitCode(kWaitMs);
    }
    for (int i = 0; i < 5; ++i) {
        sendTrap(kFlood + i);
        EXPECT_TRUE(waitUntil([&] { return rowsOf(f) == i + 1; }, in(kWaitMs), kPollMs))
            << "trap " << i << " was not shown";
    }
}

// The box as the user reaches it: the toolbar's context menu.
TEST_F(AlarmWindowTest, TheAboutBoxNamesTheProgramAndItsVersion) {
    CMainFrame& f = open(device("127.0.10.1"));
    auto* toolbar = f.findChild<QToolBar*>("toolbar");
    ASSERT_TRUE(toolbar);
    QString title, text;
    bool chosen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        poll.stop();
        whenModal([&](QDialog& d) {
            title = d.windowTitle();
            if (auto* t = d.findChild<QLabel*>("aboutText")) text = t->text();
            d.accept();
        });
        for (QAction* a : menu->actions())
            if (a->text() == "&About Alarm Manager...") {
                chosen = true;
                a->trigger();
            }
        menu->close();
    });
    poll.start(20);
    QPoint at = toolbar->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, toolbar->mapToGlobal(at));
    QApplication::sendEvent(toolbar, &event);
    EXPECT_TRUE(waitUntil([&] { return !title.isEmpty(); }, in(kWaitMs), kPollMs));
    EXPECT_TRUE(chosen);
    EXPECT_EQ(title, "About Alarm Manager");
    EXPECT_EQ(text, "Alarm Manager Version 1.1");
}

// The sort dialog's OK: with a key it sorts, marks the key's header and writes the keys;
// with the list emptied all keys become none and no header stays marked, and nothing more
// is written.
TEST_F(AlarmWindowTest, TheSortDialogsOkWithAnEmptyListClearsTheKeys) {
    storeTraps(ipAddress(127, 0, 10, 1), 3);
    CMainFrame& f = open(device("127.0.10.1"));
    ASSERT_EQ(rowsOf(f), 3);
    auto choose = [](QDialog& d, const char* list, const char* button) {
        auto* items = d.findChild<QListWidget*>(list);
        if (items && items->count() > 0) items->item(0)->setSelected(true);
        if (auto* b = d.findChild<QPushButton*>(button)) b->click();
        d.accept();
    };
    whenModal([&](QDialog& d) { choose(d, "available", "add"); });  // Net Address
    f.run(kSortDialog);
    std::vector<bool> bold = boldHeaders(f);
    EXPECT_TRUE(bold[0]);
    IniFile ini = IniFile::load(homeFile("BELLOMAR.INI"));
    EXPECT_EQ(ini.getString("SortOrder", "1"), "NetAddr");
    EXPECT_EQ(ini.getString("SortOrder", "1_Order"), "Ascending");
    IniFile::update(homeFile("BELLOMAR.INI"), [](IniFile& i) { i.set("SortOrder", "1", "kept"); });
    whenModal([&](QDialog& d) { choose(d, "sortItems", "del"); });
    f.run(kSortDialog);
    EXPECT_EQ(boldHeaders(f), std::vector<bool>(bold.size(), false));
    EXPECT_EQ(IniFile::load(homeFile("BELLOMAR.INI")).getString("SortOrder", "1"), "kept");
}

// A window registers for live traps before it loads the stored ones: what is stored from
// then on comes live, once, and nothing falls between.
TEST_F(AlarmWindowTest, StoredTrapsLoadAfterTheRegistrationAndNoneTwice) {
    setDisplayOrder("NetAddr,TrapDesc,TimeDate");  // no Count: every trap its own row
    NETADDRESS a = ipAddress(127, 0, 10, 1);
    storeTraps(a, 3);
    frames_.push_back(std::make_unique<CMainFrame>(device("127.0.10.1")));
    CMainFrame& f = *frames_.back();
    EXPECT_EQ(rowsOf(f), 0) << "loaded before the registration";
    ASSERT_TRUE(f.registerTraps());
    EXPECT_EQ(rowsOf(f), 3);
    storeTraps(a, 2);  // after the registration: these come live
    EXPECT_TRUE(waitUntil([&] { return rowsOf(f) == 5; }, in(kWaitMs), kPollMs)) << rowsOf(f);
    vReloadTraps(f.rows());
    EXPECT_EQ(rowsOf(f), 5);
}

TEST_F(AlarmWindowTest, PrintGivesAPdfWithTheSelectedRows) {
    std::string pdftotext = XvfbServer::onPath("pdftotext");
    if (pdftotext.empty()) GTEST_SKIP() << "pdftotext is not installed";
    storeTraps(ipAddress(127, 0, 10, 1), 4);
    CMainFrame& f = open(device("127.0.10.1"));
    ASSERT_EQ(rowsOf(f), 4);
    ui::GridModel& grid = f.rows().grid();
    const int description = f.rows().settings().positionOf(ColumnKind::TrapDesc) - 1;
    std::vector<QString> chosen, other;
    for (int r = 0; r < grid.rows(); ++r) {
        grid.setSelected(r, r % 2 == 0);
        (r % 2 == 0 ? chosen : other).push_back(grid.cellText(r, description));
    }
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    auto pdf = home_.path() / "alarms.pdf";
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    ASSERT_TRUE(f.printRows(printer));
    auto text = home_.path() / "alarms.txt";
    ASSERT_EQ(std::system((shellQuoted(pdftotext) + " " + shellQuoted(pdf.string()) + " " +
                           shellQuoted(text.string()))
                              .c_str()),
              0);
    QString printed = QString::fromStdString(fileText(text));
    EXPECT_TRUE(printed.contains("Net Address"));
    for (const QString& s : chosen) EXPECT_TRUE(printed.contains(s)) << s.toStdString();
    for (const QString& s : other) EXPECT_FALSE(printed.contains(s)) << s.toStdString();
}

TEST_F(AlarmWindowTest, AfterKillNineTheStoreIsWholeAndTheWindowGetsANewReceiver) {
    setDisplayOrder("NetAddr,TrapType,TimeDate");  // no Count: every trap its own row
    CMainFrame& f = open({});
    constexpr int kTraps = 300;
    for (int i = 0; i < kTraps; ++i) sendTrap(i);
    ASSERT_TRUE(waitUntil([&] { return rowsOf(f) == kTraps; }, in(kWaitMs), kPollMs)) << rowsOf(f);
    pid_t first = GetWindowProcess(traps::receiverWindow());
    ASSERT_GT(first, 0);
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    // Every trap shown is in the store, and the store is sound.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(homeFile("traps.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    auto single = [db](const char* sql) {
        sqlite3_stmt* s = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        return out;
    };
    EXPECT_EQ(single("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(single("SELECT count(*) FROM traps"), std::to_string(kTraps));
    sqlite3_close(db);
    // The window's client starts a new receiver, which takes traps again.
    ASSERT_TRUE(waitUntil(
        [&] {
            HWND r = traps::receiverWindow();
            return r != kNoWindow && GetWindowProcess(r) != first;
        },
        in(kWaitMs), kPollMs));
    sendTrap(kTraps);
    EXPECT_TRUE(waitUntil([&] { return rowsOf(f) == kTraps + 1; }, in(kWaitMs), kPollMs));
}

TEST_F(AlarmWindowTest, ATrapPortThatCannotBeBoundSaysWhyAndWhatToDo) {
    // The port is taken by another program.
    int holder = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port_));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    auto answers = home_.path() / "answers";
    std::ofstream(answers) << "OK\n";
    ::setenv("VELTRX_BOX_ANSWERS", answers.c_str(), 1);
    Bellomar b({"-n127.0.10.1"}, home_.path() / "bellomar.err");
    ::unsetenv("VELTRX_BOX_ANSWERS");
    EXPECT_EQ(b.exitCode(kWaitMs), 1);
    EXPECT_EQ(fileText(answers.string() + ".shown"), "Alarm Manager: Unable to register trap\n");
    std::string errors = fileText(home_.path() / "bellomar.err");
    EXPECT_NE(errors.find("Address already in use"), std::string::npos) << errors;
    EXPECT_NE(errors.find("set another TrapPort in VELTRX.INI [Network]"), std::string::npos)
        << errors;
    ::close(holder);
}

}  // namespace
}  // namespace veltrx::alarms
