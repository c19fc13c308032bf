#include "services/devices/device_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>

#include "services/devices/karbel.h"
#include "tests/support/messaging_fixture.h"

namespace {

using veltrx::DeviceStore;
using veltrx::ipAddress;

class DeviceStoreTest : public ::testing::Test {
  protected:
    veltrx::testing::TempHome home;
    std::filesystem::path path = DeviceStore::homeStorePath();
};

TEST_F(DeviceStoreTest, AddingAKnownAddressUpdatesItAndKeepsOtherFields) {
    DeviceStore store(path);
    ASSERT_TRUE(store.ok()) << store.error();
    DeviceStore::Update add{ipAddress(10, 0, 0, 1)};
    add.name = "hub-1";
    add.readCommunity = "r0";
    add.timeoutSeconds = 3;
    auto key = store.put(add);
    ASSERT_TRUE(key);
    DeviceStore::Update change{ipAddress(10, 0, 0, 1)};
    change.label = "Floor 2";
    EXPECT_EQ(store.put(change), key);
    auto d = store.findByAddress(ipAddress(10, 0, 0, 1));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name, "hub-1");
    EXPECT_EQ(d->label, "Floor 2");
    EXPECT_EQ(d->readCommunity, "r0");
    EXPECT_EQ(d->timeoutSeconds, 3);
    EXPECT_EQ(store.list()->size(), 1u);
    EXPECT_EQ(store.findByName("hub-1")->key, *key);
    EXPECT_EQ(store.remove(ipAddress(10, 0, 0, 1)), std::optional<bool>(true));
    EXPECT_EQ(store.remove(ipAddress(10, 0, 0, 1)), std::optional<bool>(false));

    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DeviceStoreTest, UnknownAddressesGetTheSettingsNotAConstant) {
    {
        std::ofstream ini(home.path() / "VELTRX.INI");
        ini << "[Devices]\nReadCommunity=lab-read\nWriteCommunity=lab-write\nTimeout=7\n";
    }
    char community[veltrx::kMaxCommunity + 1];
    std::int16_t timeout = 0;
    NETADDRESS unknown = ipAddress(192, 0, 2, 9);
    ASSERT_TRUE(bGetAccessParams(&unknown, 0, veltrx::kReadAccess, community, &timeout));
    EXPECT_STREQ(community, "lab-read");
    EXPECT_EQ(timeout, 7);
    ASSERT_TRUE(bGetAccessParams(&unknown, 0, veltrx::kWriteAccess, community, nullptr));
    EXPECT_STREQ(community, "lab-write");

    {
        DeviceStore store(path);
        DeviceStore::Update known{unknown};
        known.writeCommunity = "own-write";
        known.name = "router";
        ASSERT_TRUE(store.put(known));
    }
    ASSERT_TRUE(bGetAccessParams(&unknown, 0, veltrx::kWriteAccess, community, &timeout));
    EXPECT_STREQ(community, "own-write");
    EXPECT_EQ(timeout, 7);  // not stored: the setting's
    ASSERT_TRUE(bGetAccessParams(&unknown, 0, veltrx::kReadAccess, community, nullptr));
    EXPECT_STREQ(community, "lab-read");
    char name[veltrx::kMaxDeviceName + 1];
    ASSERT_TRUE(bGetDeviceName(&unknown, name));
    EXPECT_STREQ(name, "router");
    NETADDRESS found{};
    ASSERT_TRUE(bFindDeviceByName("router", 2, &found));
    EXPECT_TRUE(bIsSameNetAddress(&found, &unknown));
}

// The lookups keep the home's store open; a store file replaced under them is followed.
TEST_F(DeviceStoreTest, LookupsFollowAReplacedStoreFile) {
    NETADDRESS a = ipAddress(10, 0, 0, 7);
    auto putName = [&](const char* name) {
        DeviceStore store(path);
        DeviceStore::Update u{a};
        u.name = name;
        ASSERT_TRUE(store.put(u));
    };
    char name[veltrx::kMaxDeviceName + 1];
    putName("first");
    ASSERT_TRUE(bGetDeviceName(&a, name));
    EXPECT_STREQ(name, "first");
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
    EXPECT_FALSE(bGetDeviceName(&a, name));
    putName("second");
    ASSERT_TRUE(bGetDeviceName(&a, name));
    EXPECT_STREQ(name, "second");
}

TEST_F(DeviceStoreTest, ADamagedStoreIsAClearErrorAndIsNotOverwritten) {
    const std::string garbage(4096, 'x');
    { std::ofstream(path, std::ios::binary) << garbage; }
    DeviceStore store(path);
    EXPECT_FALSE(store.ok());
    EXPECT_NE(store.error().find("device database"), std::string::npos);
    std::ifstream in(path, std::ios::binary);
    std::string after((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(after, garbage);
    NETADDRESS a = ipAddress(10, 0, 0, 1);
    char community[veltrx::kMaxCommunity + 1];
    EXPECT_FALSE(bGetAccessParams(&a, 0, 1, community, nullptr));
}

TEST_F(DeviceStoreTest, ALockedStoreFailsCleanly) {
    { DeviceStore create(path); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        DeviceStore store(path);
        if (store.ok()) {
            DeviceStore::Update u{ipAddress(10, 0, 0, 2)};
            EXPECT_FALSE(store.put(u));
            EXPECT_NE(store.error().find("locked"), std::string::npos) << store.error();
        } else {
            EXPECT_NE(store.error().find("locked"), std::string::npos) << store.error();
        }
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    DeviceStore store(path);
    EXPECT_TRUE(store.ok());
    EXPECT_TRUE(store.list()->empty());
}

}  // namespace
