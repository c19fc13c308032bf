// TROVASK, loaded by name as the agent server loads it: a device is asked for its
// sysObjectID and sysDescr and matched against the catalogue, without blocking.
#include <gtest/gtest.h>

#include "platform/core/library.h"
#include "services/mib/profile_records.h"
#include "tests/services/mib/mib_fixture.h"
#include "tests/support/lab_fixture.h"
#include "tests/support/snmp_peers.h"

namespace veltrx::testing {
namespace {

using RequestFn = int (*)(const char*, std::uint16_t);
using AnswerFn = int (*)(int, std::uint16_t*);

class Trovask : public MibTranslatorTest {
  protected:
    void SetUp() override {
        MibTranslatorTest::SetUp();
        library = Library("TROVASK.DLL");
        ask = library.function<RequestFn>("iRequestProfileInfo");
        look = library.function<AnswerFn>("iGetProfileInfo");
        ASSERT_TRUE(ask && look) << library.error();
    }
    void TearDown() override {
        library.unload();
        MibTranslatorTest::TearDown();
    }
    // Asks for the profile of the target and waits for the service's final answer.
    int identify(NETADDRESS target, PROFILEENTRY* entry, const char* community = "public") {
        OwnedBlock request = OwnedBlock::alloc(kShareableFlags, sizeof(PROFILEREQUEST));
        {
            BlockLock b(request);
            auto* r = b.record<PROFILEREQUEST>();
            if (!r) {
                ADD_FAILURE() << "no block for the request";
                return 0;
            }
            r->hwndAgent = raw(window);
            r->wOne = 1;
            r->naTarget = target;
            r->instance.slot = 4;  // comes back with the answer
            std::strcpy(r->szReadCommunity, community);
        }
        int h = ask("AgentObj1", raw(request.get()));
        request.reset();  // the service keeps what it needs
        if (h <= 0) return 0;
        std::uint16_t answer = 0;
        int r = kProfilePending;
        waitUntil([&] { return (r = look(h, &answer)) != kProfilePending; }, in(10000));
        if (OwnedBlock reply(toBlock(answer)); reply) {
            BlockLock b(reply);
            auto* head = b.record<PROFILEREPLY>();
            auto* first = b.record<PROFILEENTRY>(sizeof(PROFILEREPLY));
            if (!head || !first) {
                ADD_FAILURE() << "the answer holds no entry";
                return 0;
            }
            EXPECT_EQ(head->wCount, 1);
            if (entry) *entry = *first;
        }
        EXPECT_EQ(look(h, &answer), kProfileFailed);  // an answer is taken once
        return r;
    }
    Library library;
    RequestFn ask = nullptr;
    AnswerFn look = nullptr;
};

TEST_F(Trovask, ADeviceThatMatchesNothingGetsTheGenericProfile) {
    Snmpd snmpd(home_.path() / "snmpd");
    if (!snmpd.available()) GTEST_SKIP() << "snmpd could not be started";
    openTranslator(snmpd.port());
    PROFILEENTRY e{};
    ASSERT_EQ(identify(ipAddress(127, 0, 0, 1), &e), 0);
    EXPECT_EQ(e.dwProfileId, 1u);
    EXPECT_EQ(e.dwFamilyId, 1u);
    EXPECT_EQ(e.dwProfileCode, 1u);
    NETADDRESS target = ipAddress(127, 0, 0, 1);
    EXPECT_TRUE(bIsSameNetAddress(&e.naAgent, &target));
    EXPECT_EQ(e.instance.slot, 4);
}

TEST_F(Trovask, ALabDeviceMatchesItsCatalogueProfileAndSilenceIsNoAnswer) {
    LabProcess lab;
    ASSERT_TRUE(lab.start(home_.path() / "lab",
                          "[Device hub]\nAddress=127.0.10.1\nKind=generic\nReadCommunity=lab\n"));
    openTranslator(lab.port(), "Protocols=IP\nStacks=WINSOCK\n", {}, "[Devices]\nTimeout=1\n");
    PROFILEENTRY e{};
    ASSERT_EQ(identify(ipAddress(127, 0, 10, 1), &e, "lab"), 0);
    EXPECT_EQ(e.dwProfileId, 2u);
    EXPECT_EQ(e.dwFamilyId, 2u);
    // A wrong community draws no answer; a device nobody plays neither.
    EXPECT_EQ(identify(ipAddress(127, 0, 10, 1), nullptr, "wrong"), kProfileNoAnswer);
    EXPECT_EQ(identify(ipAddress(127, 0, 10, 9), nullptr, "lab"), kProfileNoAnswer);
    EXPECT_EQ(identify(NETADDRESS{}, nullptr), 0);  // no target: no question
}

}  // namespace
}  // namespace veltrx::testing
