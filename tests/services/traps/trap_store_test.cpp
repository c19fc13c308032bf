#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "platform/snmp/message.h"
#include "services/traps/receiver/trap_receiver.h"
#include "services/traps/trap_store.h"
#include "tests/support/messaging_fixture.h"
#include "tests/support/snmp_peers.h"

namespace veltrx::traps {
namespace {

StoredTrap trapOf(const NETADDRESS& a, int id, std::int64_t time) {
    StoredTrap t;
    t.source = a;
    t.trapId = id;
    t.time = time;
    t.typeText = "Link Down";
    t.description = "d" + std::to_string(time);
    return t;
}

TEST(TrapStore, HistoryGivesTheNewestOldestFirstAndDeletesByIdAndTime) {
    testing::TempHome home;
    TrapStore store(home.path() / "traps.db");
    ASSERT_TRUE(store.ok()) << store.error();
    NETADDRESS a = ipAddress(10, 1, 1, 1), b = ipAddress(10, 1, 1, 2);
    std::vector<StoredTrap> batch;
    for (int i = 1; i <= 5; ++i) batch.push_back(trapOf(a, 3, i));
    batch.push_back(trapOf(b, 3, 9));
    ASSERT_TRUE(store.append(batch));
    EXPECT_EQ(store.countOf(std::span(&a, 1)), 5);
    auto h = store.history(std::span(&a, 1), 2);
    ASSERT_TRUE(h);
    ASSERT_EQ(h->size(), 2u);
    EXPECT_EQ((*h)[0].time, 4);
    EXPECT_EQ((*h)[1].time, 5);
    std::uint16_t id = 3;
    std::int64_t chosen[] = {(*h)[0].row, 99};  // only the rows given go
    EXPECT_EQ(store.remove(std::span(&a, 1), std::span(&id, 1), std::nullopt, chosen), 1);
    EXPECT_EQ(store.countOf(std::span(&a, 1)), 4);
    EXPECT_EQ(store.remove(std::span(&a, 1), std::span(&id, 1), 2), 1);
    EXPECT_EQ(store.remove(std::span(&a, 1), std::span(&id, 1), std::nullopt), 3);
    EXPECT_EQ(store.countOf(std::span(&b, 1)), 1);
    auto after = store.rowsAfter(0, 10);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->size(), 1u);
}

// A trap of no listed kind, its kind named by its specific number.
StoredTrap unknownKindOf(const NETADDRESS& a, int specific) {
    StoredTrap t = trapOf(a, 0, specific);
    t.typeText = "Trap 6/" + std::to_string(specific) + " of 1.3.6.1.4.1.32473";
    t.unknownKind = true;
    return t;
}

// Traps of no listed kind: each kind (its enterprise, generic and specific numbers) gets
// an id of its own, kept across batches and openings, so that deleting one kind of a device
// leaves the others.
TEST(TrapStore, KindsOfNoListedKindEachGetTheirOwnId) {
    testing::TempHome home;
    NETADDRESS a = ipAddress(10, 1, 1, 1);
    auto unknown = [&](int specific) { return unknownKindOf(a, specific); };
    {
        TrapStore store(home.path() / "traps.db");
        store.setUnknownKindIds(1000);
        std::vector<StoredTrap> batch;
        for (int s : {1, 2, 3, 2}) batch.push_back(unknown(s));
        ASSERT_TRUE(store.append(batch)) << store.error();
    }
    TrapStore store(home.path() / "traps.db");
    store.setUnknownKindIds(1000);
    std::vector<StoredTrap> later = {unknown(3), unknown(4), trapOf(a, 3, 9)};
    ASSERT_TRUE(store.append(later)) << store.error();
    auto rows = store.rowsAfter(0, 10);
    ASSERT_TRUE(rows);
    std::vector<int> ids;
    for (const StoredTrap& t : *rows) ids.push_back(t.trapId);
    EXPECT_EQ(ids, (std::vector<int>{1000, 1001, 1002, 1001, 1002, 1003, 3}));
    std::uint16_t third = 1002;
    EXPECT_EQ(store.remove(std::span(&a, 1), std::span(&third, 1), std::nullopt), 2);
    EXPECT_EQ(store.countOf(std::span(&a, 1)), 5);
}

// The ids run out: a kind that no stored trap carries any more gives its id back, whether
// another program or this store deleted its traps, and deleting a kind stays exact.
TEST(TrapStore, IdsOfKindsThatNoTrapCarriesAreGivenAgainOnceTheyRunOut) {
    testing::TempHome home;
    NETADDRESS a = ipAddress(10, 1, 1, 1);
    auto unknown = [&](int specific) { return unknownKindOf(a, specific); };
    auto idsAfter = [&](TrapStore& store, std::int64_t row) {
        std::vector<int> ids;
        auto rows = store.rowsAfter(row, 100);
        for (const StoredTrap& t : rows.value()) ids.push_back(t.trapId);
        return ids;
    };
    constexpr int kFirst = TrapStore::kLastKindId - 1;  // two ids to give
    TrapStore store(home.path() / "traps.db");
    store.setUnknownKindIds(kFirst);
    std::vector<StoredTrap> batch = {unknown(1), unknown(2), unknown(3)};
    ASSERT_TRUE(store.append(batch)) << store.error();
    EXPECT_EQ(idsAfter(store, 0), (std::vector<int>{kFirst, kFirst + 1, 0}));

    std::uint16_t first = kFirst;
    TrapStore other(home.path() / "traps.db");
    EXPECT_EQ(other.remove(std::span(&a, 1), std::span(&first, 1), std::nullopt), 1);
    batch = {unknown(4), unknown(3), unknown(4)};
    ASSERT_TRUE(store.append(batch)) << store.error();
    EXPECT_EQ(idsAfter(store, 3), (std::vector<int>{kFirst, 0, kFirst}));

    EXPECT_EQ(store.remove(std::span(&a, 1), std::span(&first, 1), std::nullopt), 2);
    batch = {unknown(1), unknown(2)};
    ASSERT_TRUE(store.append(batch)) << store.error();
    EXPECT_EQ(idsAfter(store, 6), (std::vector<int>{kFirst, kFirst + 1}));
    EXPECT_EQ(store.countOf(std::span(&a, 1)), 5);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((home.path() / "traps.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM unknown_kinds", -1, &count, nullptr);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 2);
    sqlite3_finalize(count);
    sqlite3_close(db);
}

// A store of the first version, whose newest rows were deleted: it opens upgraded, and a
// new trap takes a number above every one ever given, as far as the old store tells.
TEST(TrapStore, AFirstVersionStoreIsUpgradedInPlace) {
    testing::TempHome home;
    const auto path = home.path() / "traps.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE traps (row INTEGER PRIMARY KEY, time INTEGER NOT NULL,"
                           " source BLOB NOT NULL, trap_id INTEGER NOT NULL, severity INTEGER"
                           " NOT NULL, help INTEGER NOT NULL, type_text TEXT NOT NULL,"
                           " description TEXT NOT NULL);"
                           "CREATE INDEX traps_by_source ON traps(source, trap_id);"
                           "INSERT INTO traps VALUES(7, 1, x'00', 3, 1, 0, 'Link Down', 'd');"
                           "PRAGMA user_version=1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    TrapStore store(path);
    ASSERT_TRUE(store.ok()) << store.error();
    EXPECT_EQ(store.lastRow(), 7);
    NETADDRESS a = ipAddress(10, 1, 1, 1);
    std::uint16_t id = 3;
    ASSERT_TRUE(store.append(std::vector<StoredTrap>{trapOf(a, 3, 5)}));
    EXPECT_EQ(store.lastRow(), 8);
    EXPECT_EQ(store.remove(std::span(&a, 1), std::span(&id, 1), std::nullopt), 1);
    ASSERT_TRUE(store.append(std::vector<StoredTrap>{trapOf(a, 3, 6)}));
    auto rows = store.rowsAfter(7, 10);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].row, 9) << "a number given before was given again";
}

std::vector<std::uint8_t> trapBytes(const std::string& community, int generic) {
    snmp::Message m;
    m.community = community;
    m.pdu.type = snmp::PduType::Trap;
    m.pdu.enterprise = {1, 3, 6, 1, 4, 1, 32473};
    m.pdu.agentAddress = {127, 0, 10, 1};
    m.pdu.genericTrap = generic;
    m.pdu.specificTrap = 17;
    m.pdu.varbinds.push_back({{1, 3, 6, 1, 2, 1, 2, 2, 1, 1, 3}, snmp::Value::integer(3)});
    return *snmp::encode(m);
}

TEST(TrapStore, AFileThatIsNotAStoreIsNotTakenAsOpen) {
    testing::TempHome home;
    const auto path = home.path() / "traps.db";
    { std::ofstream(path, std::ios::binary) << std::string(4096, 'x'); }
    TrapStore store(path);
    EXPECT_FALSE(store.ok());
    EXPECT_EQ(store.error(), "Cannot open the trap store: file is not a database");
    EXPECT_FALSE(store.lastRow());
}

TEST(TrapIntake, AcceptsListedCommunitiesAndCountsTheRest) {
    testing::TempHome home;
    ReceiverSettings settings;
    settings.communities = {"public"};
    TrapIntake intake(settings, TrapKindTable::load(IniFile{}));
    auto ok = trapBytes("public", 2);
    auto t = intake.take(ByteView(std::span<const std::uint8_t>(ok)), 0, 100);
    ASSERT_TRUE(t);
    EXPECT_EQ(formatAddress(t->source), "127.0.10.1");
    EXPECT_EQ(t->typeText, "Link Down");
    EXPECT_NE(t->description.find("1.3.6.1.2.1.2.2.1.1.3=3"), std::string::npos);

    auto refused = trapBytes("secret", 2);
    EXPECT_FALSE(intake.take(ByteView(std::span<const std::uint8_t>(refused)), 0, 100));
    std::vector<std::uint8_t> garbage = {0x30, 0x82, 0xFF, 0xFF, 1, 2, 3};
    EXPECT_FALSE(intake.take(ByteView(std::span<const std::uint8_t>(garbage)), 0, 100));
    std::vector<std::uint8_t> huge(snmp::kMaxMessageSize + 1, 0x30);
    EXPECT_FALSE(intake.take(ByteView(std::span<const std::uint8_t>(huge)), 0, 100));
    EXPECT_EQ(intake.counts().accepted, 1u);
    EXPECT_EQ(intake.counts().refused, 1u);
    EXPECT_EQ(intake.counts().undecodable, 2u);

    // An enterprise-specific trap of no listed kind keeps its numbers and variables.
    auto unknown = trapBytes("public", 6);
    auto u = intake.take(ByteView(std::span<const std::uint8_t>(unknown)), 0, 100);
    ASSERT_TRUE(u);
    EXPECT_NE(u->description.find("Generic 6, specific 17, enterprise 1.3.6.1.4.1.32473"),
              std::string::npos);
    EXPECT_NE(u->description.find("=3"), std::string::npos);
    EXPECT_TRUE(u->unknownKind);
    EXPECT_FALSE(t->unknownKind);
}

using TrapReceiverTest = testing::MessagingTest;

// Datagrams queued before a loss carry the loss counter as it was then, lower than what the
// socket reports once the loss happened; they count nothing more.
TEST_F(TrapReceiverTest, DatagramsQueuedBeforeALossDoNotCountItAgain) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(testing::freeUdpPort());  // a free port for the receiver

    TrapStore store(home_.path() / "traps.db");
    ReceiverSettings settings;
    settings.address = "127.0.0.1";
    settings.port = ntohs(to.sin_port);
    settings.communities = {"public"};
    TrapReceiver receiver(settings, TrapKindTable::load(IniFile{}), store);
    ASSERT_FALSE(receiver.open());
    int small = 1;  // the kernel's least: a few datagrams wait, the rest are lost
    ::setsockopt(receiver.descriptor(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);

    int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    auto burst = [&](int n) {
        auto bytes = trapBytes("public", 2);
        for (int i = 0; i < n; ++i)
            ::sendto(sender, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to),
                     sizeof to);
    };
    constexpr int kSent = 200;
    burst(kSent);  // a first loss: what is queued after it carries its count
    receiver.drain();
    burst(kSent);
    receiver.countDrops();  // the second loss read while datagrams of the first still wait
    receiver.drain();
    burst(1);
    receiver.drain();
    receiver.countDrops();
    ::close(sender);
    const ReceiverCounts& counts = receiver.intake().counts();
    EXPECT_GT(counts.accepted, 2u);
    EXPECT_GT(counts.dropped, 0u);
    EXPECT_EQ(counts.accepted + counts.dropped, 2 * kSent + 1u);
}

}  // namespace
}  // namespace veltrx::traps
