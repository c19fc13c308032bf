// The translator against an agent that misbehaves: every request completes exactly once,
// with the status that fits, and no block is left behind.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <utility>

#include "platform/messaging/clock.h"
#include "tests/translator/column_walk.h"
#include "tests/translator/scripted_agent.h"
#include "tests/translator/translator_fixture.h"
#include "translator/template_builder.h"

namespace veltrx::testing {
namespace {

using namespace xltr;

class FaultsTest : public TranslatorTest {
  protected:
    void start(ScriptedAgent::Script script) {
        agent = std::make_unique<ScriptedAgent>(std::move(script));
        openTranslator(agent->port(), "Protocols=IP\nStacks=WINSOCK\nNetworkDefaultTimeout=2\n");
    }
    RequestFields getDescr(std::uint16_t timeoutMs = 400) {
        TemplateBuilder t(XOP_GET);
        t.scalar("1.3.6.1.2.1.1.1", XT_STRING, 0, 32);
        RequestFields s;
        s.requestNumber = ++number;
        s.service = kInlineTemplateBit;
        s.parameters = t.build();
        s.bufferSize = 32;
        s.timeoutMs = timeoutMs;
        s.agent = ipAddress(127, 0, 0, 1);
        s.community = "public";
        return s;
    }
    // A walk of a column of integers 1..rows, by an integer index; rows of 8 bytes.
    RequestFields walkColumn(std::uint16_t areaRows) {
        ColumnWalk walk = integerColumnWalk("1.3.6.1.4.1.32473.9.1");
        rowCountAt = walk.rowCountAt;
        RequestFields s = getDescr(400);
        s.parameters = std::move(walk.parameters);
        s.bufferSize = static_cast<std::uint16_t>(8 * areaRows);
        return s;
    }
    std::uint16_t rowCount(HGLOBAL h) {
        BlockLock lock(h);
        return *lock.view().le16(kShortHeaderSize + rowCountAt);
    }
    std::unique_ptr<ScriptedAgent> agent;
    std::uint16_t number = 0;
    std::uint16_t rowCountAt = 0;
};

snmp::Message descrAnswer(const snmp::Message& request, const char* text = "hub") {
    snmp::Message m = ScriptedAgent::responseTo(request);
    m.pdu.varbinds[0].value = snmp::Value::text(text);
    return m;
}

// Answers a walk of .9.1 with rows 1..rows, then the next column.
std::vector<Answer> columnOf(const snmp::Message& r, std::uint32_t rows) {
    snmp::Message m = ScriptedAgent::responseTo(r);
    ObjectId name = r.pdu.varbinds[0].name;
    std::uint32_t next = name.size() > 9 ? name[9] + 1 : 1;
    if (next > rows)
        m.pdu.varbinds[0] = {{1, 3, 6, 1, 4, 1, 32473, 9, 2, 1}, snmp::Value::integer(0)};
    else
        m.pdu.varbinds[0] = {{1, 3, 6, 1, 4, 1, 32473, 9, 1, next},
                             snmp::Value::integer(static_cast<std::int32_t>(next * 10))};
    return {{ScriptedAgent::bytes(m)}};
}

TEST_F(FaultsTest, LostLateRepeatedCutAndGarbledRepliesEachCompleteOnce) {
    start([](const snmp::Message& r, int count) -> std::vector<Answer> {
        auto good = ScriptedAgent::bytes(descrAnswer(r));
        switch (count) {
            case 1:
                return {};  // lost
            case 2:
                return {{good, 1500}};  // late: after the time-out
            case 3:
                return {{good}, {good}};  // repeated
            case 4:
                return {{std::vector<std::uint8_t>(good.begin(), good.end() - 3)}};  // cut
            case 5: {                                                                // garbled
                auto bad = good;
                bad[bad.size() / 2] ^= 0xFF;
                bad[1] ^= 0x40;
                return {{bad}};
            }
            default:
                return {{good}};
        }
    });
    std::vector<int> statuses;
    for (int i = 0; i < 6; ++i) {
        HGLOBAL h = ask(getDescr());
        ASSERT_NE(h, kNoBlock) << "request " << i << " never completed";
        statuses.push_back(replyStatus(h));
    }
    EXPECT_EQ(statuses,
              (std::vector<int>{XS_TIMEOUT, XS_TIMEOUT, XS_OK, XS_TIMEOUT, XS_TIMEOUT, XS_OK}));
    // The late answer arrives and is dropped, like the repeat.
    EXPECT_TRUE(
        waitUntil([] { return xltr::translatorCounters().unmatchedResponses >= 2; }, in(5000)));
    EXPECT_TRUE(replies.empty());
    EXPECT_GE(xltr::translatorCounters().undecodable, 1u);
    EXPECT_EQ(xltr::pendingRequests(), 0u);
}

TEST_F(FaultsTest, OnlyTheAskedAgentsAnswerIsTaken) {
    // Who answers besides the agent, one request each (host-order loopback addresses): a
    // relay alone, a stranger on another address or on the agent's own address but another
    // port, each with the live request id and before the agent.
    struct Case {
        const char* what;
        std::uint32_t from;
        bool agentToo;
        int status;
    };
    const Case cases[] = {{"a relay answers for the agent", 0x7F000002, false, XS_TIMEOUT},
                          {"a stranger answers first", 0x7F000003, true, XS_OK},
                          {"another port of the agent's host", 0x7F000001, true, XS_OK}};
    start([&](const snmp::Message& r, int count) -> std::vector<Answer> {
        const Case& c = cases[(count - 1) % 3];
        std::vector<Answer> out{{ScriptedAgent::bytes(descrAnswer(r, "stranger")), 0, c.from}};
        if (c.agentToo) out.push_back({ScriptedAgent::bytes(descrAnswer(r, "hub")), 150});
        return out;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint32_t foreign = xltr::translatorCounters().foreignResponses;
        HGLOBAL h = ask(getDescr(800));
        ASSERT_NE(h, kNoBlock);
        EXPECT_EQ(replyStatus(h), c.status);
        if (c.status == XS_OK) {
            auto v = replyValues(h, 0);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.data())), "hub");
        }
        EXPECT_EQ(xltr::translatorCounters().foreignResponses, foreign + 1);
    }
    EXPECT_EQ(xltr::pendingRequests(), 0u);
}

TEST_F(FaultsTest, AFullPendingTableRefusesTheHundredAndFirst) {
    start([](const snmp::Message&, int) { return std::vector<Answer>{}; });
    for (int i = 0; i < 101; ++i) {
        RequestFields s = getDescr(2000);
        s.reply = window;
        ASSERT_EQ(iSendXltrRequest(makeRequest(s)), 0);
    }
    HGLOBAL first = next(2000);
    ASSERT_NE(first, kNoBlock);
    EXPECT_EQ(replyStatus(first), XS_TABLE_FULL);
    EXPECT_EQ(xltr::pendingRequests(), 100u);
    for (int i = 0; i < 100; ++i) {
        HGLOBAL h = next(5000);
        ASSERT_NE(h, kNoBlock);
        EXPECT_EQ(replyStatus(h), XS_TIMEOUT);
    }
    EXPECT_EQ(xltr::pendingRequests(), 0u);
}

TEST_F(FaultsTest, ARequestBlockTooSmallForItsHeaderIsFreedAndAnswersNobody) {
    // The block was handed over with the post, and it names no window to go back to.
    start([](const snmp::Message&, int) { return std::vector<Answer>{}; });
    OwnedBlock request = OwnedBlock::alloc(kShareableFlags, 16);
    ASSERT_TRUE(request);
    HGLOBAL small = request.get();
    ASSERT_TRUE(PostBlock(translator, WM_XLTR_REQUEST, 0, request));
    waitUntil([&] { return !IsBlock(small); }, in(2000));
    EXPECT_FALSE(IsBlock(small));
    EXPECT_TRUE(replies.empty());
    EXPECT_EQ(xltr::pendingRequests(), 0u);
}

TEST_F(FaultsTest, ARepeatedRequestNumberIsRefusedAndAgentErrorsMap) {
    start([](const snmp::Message& r, int count) -> std::vector<Answer> {
        snmp::Message m = descrAnswer(r);
        if (count == 1) return {{ScriptedAgent::bytes(m), 300}};
        if (count == 2) m.pdu.errorStatus = 9;  // not an SNMP error-status: genErr
        if (count == 3) m.pdu.varbinds.push_back(m.pdu.varbinds[0]);  // more than was asked
        return {{ScriptedAgent::bytes(m)}};
    });
    RequestFields a = getDescr(2000), b = a;
    a.reply = b.reply = window;
    ASSERT_EQ(iSendXltrRequest(makeRequest(a)), 0);
    ASSERT_EQ(iSendXltrRequest(makeRequest(b)), 0);  // the same window and request number
    HGLOBAL refused = next();
    ASSERT_NE(refused, kNoBlock);
    EXPECT_EQ(replyStatus(refused), XS_DUPLICATE);
    HGLOBAL answered = next();
    EXPECT_EQ(replyStatus(answered), XS_OK);
    EXPECT_EQ(replyStatus(ask(getDescr(2000))), 55);
    EXPECT_EQ(replyStatus(ask(getDescr(2000))), XS_STEP_KIND);
}

TEST_F(FaultsTest, AWalkStepIsSentOnceMoreAfterATimeOut) {
    start([](const snmp::Message& r, int count) -> std::vector<Answer> {
        if (count == 3) return {};  // the third step is lost once
        return columnOf(r, 5);
    });
    HGLOBAL h = ask(walkColumn(10));
    ASSERT_NE(h, kNoBlock);
    EXPECT_EQ(replyStatus(h), XS_OK);
    EXPECT_EQ(rowCount(h), 5);
    auto v = replyValues(h, 0);
    for (int r = 0; r < 5; ++r) EXPECT_EQ(v[8 * r + 4], 10 * (r + 1));
}

TEST_F(FaultsTest, AWalkStepLostTwiceEndsWithTheRowsSoFar) {
    start([](const snmp::Message& r, int count) -> std::vector<Answer> {
        if (count >= 3) return {};
        return columnOf(r, 5);
    });
    HGLOBAL h = ask(walkColumn(10));
    ASSERT_NE(h, kNoBlock);
    EXPECT_EQ(replyStatus(h), XS_TIMEOUT);
    EXPECT_EQ(rowCount(h), 2);
}

TEST_F(FaultsTest, AnAgentThatDoesNotAdvanceEndsTheWalk) {
    start([](const snmp::Message& r, int count) -> std::vector<Answer> {
        if (count == 1) return columnOf(r, 5);
        snmp::Message m = ScriptedAgent::responseTo(r);
        m.pdu.varbinds[0] = {{1, 3, 6, 1, 4, 1, 32473, 9, 1, 1},
                             snmp::Value::integer(10)};  // row 1 again
        return {{ScriptedAgent::bytes(m)}};
    });
    HGLOBAL h = ask(walkColumn(10));
    ASSERT_NE(h, kNoBlock);
    EXPECT_EQ(replyStatus(h), XS_INSTANCE);
    EXPECT_EQ(rowCount(h), 1);
}

TEST_F(FaultsTest, AWalkWhoseInstancesOutgrowItsIndexEndsWithTheRowsSoFar) {
    // The agent's rows carry two more sub-ids than the template's one-integer index, so
    // each instance reads back to the index of its first sub-id.
    struct Case {
        const char* what;
        std::uint8_t start;  // the index the walk starts from
        std::vector<ObjectId> rows;
        std::uint16_t stored;
    };
    const Case cases[] = {
        // .1.7.7 is also the first row after .1: the reply repeats the last row.
        {"the reply repeats its row", 0, {{1, 7, 7}, {2, 7, 7}, {3, 7, 7}}, 1},
        // From .1, .1.2 reads back to 1: the next request would be the first one again.
        {"the request would repeat itself", 1, {{1, 2}, {1, 3}, {2, 4}}, 1},
    };
    std::atomic<const Case*> current{&cases[0]};
    start([&](const snmp::Message& r, int) -> std::vector<Answer> {
        // The first row after the asked name, else the next column.
        const Case& c = *current.load();
        const ObjectId column{1, 3, 6, 1, 4, 1, 32473, 9, 1};
        const ObjectId& asked = r.pdu.varbinds[0].name;
        snmp::Message m = ScriptedAgent::responseTo(r);
        m.pdu.varbinds[0] = {{1, 3, 6, 1, 4, 1, 32473, 9, 2, 1}, snmp::Value::integer(0)};
        for (const ObjectId& row : c.rows) {
            ObjectId name = column;
            name.insert(name.end(), row.begin(), row.end());
            if (std::lexicographical_compare(asked.begin(), asked.end(), name.begin(),
                                             name.end())) {
                m.pdu.varbinds[0] = {name, snmp::Value::integer(7)};
                break;
            }
        }
        return {{ScriptedAgent::bytes(m)}};
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        current = &c;
        RequestFields walk = walkColumn(10);
        walk.parameters[rowCountAt + 2] = c.start;
        HGLOBAL h = ask(walk);
        ASSERT_NE(h, kNoBlock);
        EXPECT_EQ(replyStatus(h), XS_INSTANCE);
        EXPECT_EQ(rowCount(h), c.stored);
    }
}

TEST_F(FaultsTest, NoSuchNameAfterRowsEndsAWalkNormally) {
    start([](const snmp::Message& r, int count) -> std::vector<Answer> {
        if (count <= 2) return columnOf(r, 5);
        snmp::Message m = ScriptedAgent::responseTo(r);
        m.pdu.errorStatus = 2;
        m.pdu.errorIndex = 1;
        return {{ScriptedAgent::bytes(m)}};
    });
    HGLOBAL h = ask(walkColumn(10));
    ASSERT_NE(h, kNoBlock);
    EXPECT_EQ(replyStatus(h), XS_OK);
    EXPECT_EQ(rowCount(h), 2);
}

TEST_F(FaultsTest, ABoundedWalkStartsAtItsStartAndEndsPastItsBound) {
    std::vector<std::uint32_t> asked;
    bool loseNext = false;
    start([&](const snmp::Message& r, int) {
        asked.push_back(r.pdu.varbinds[0].name.back());
        if (std::exchange(loseNext, false)) return std::vector<Answer>{};
        return columnOf(r, 10);
    });
    auto layout = [](std::uint16_t own) {
        TemplateBuilder t(XOP_WALK_BOUNDED);
        t.rowCount(own, 2, 8)
            .indexed("1.3.6.1.4.1.32473.9.1", XT_INTEGER, 4, 4)
            .index(XT_INTEGER, own + 2, 4)
            .bound(XT_INTEGER, own + 6, 4);
        return t.build(static_cast<std::uint16_t>(own + 10));
    };
    std::uint16_t own = static_cast<std::uint16_t>(layout(0).size());
    RequestFields s = walkColumn(10);
    rowCountAt = own;
    s.parameters = layout(own);
    s.parameters.resize(own + 10);
    s.parameters[own + 2] = 3;  // from row 3
    s.parameters[own + 6] = 4;  // to row 4
    HGLOBAL h = ask(s);
    ASSERT_NE(h, kNoBlock);
    EXPECT_EQ(replyStatus(h), XS_OK);
    EXPECT_EQ(rowCount(h), 2);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), 2u);  // the row before the start, so that the start comes back
    auto v = replyValues(h, 0);
    EXPECT_EQ(v[4], 30);
    EXPECT_EQ(v[12], 40);

    // The first GetNext lost: its re-send still asks for the row before the start.
    loseNext = true;
    asked.clear();
    s.requestNumber = ++number;
    h = ask(s);
    ASSERT_NE(h, kNoBlock);
    EXPECT_EQ(replyStatus(h), XS_OK);
    EXPECT_EQ(rowCount(h), 2);
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{2, 2, 3, 4}));
    EXPECT_EQ(replyValues(h, 0)[4], 30);

    s.parameters[own + 2] = 5;  // a start already past the bound
    s.requestNumber = ++number;
    EXPECT_EQ(replyStatus(ask(s)), XS_PAST_BOUND);
}

TEST_F(FaultsTest, APackedWalkCutsRowsAndReportsALeftOver) {
    // Packed rows of 6 bytes: a 2-byte big-endian index, then 4 bytes of value.
    start([](const snmp::Message& r, int) {
        snmp::Message m = ScriptedAgent::responseTo(r);
        std::vector<std::uint8_t> packed = {
            0,   1, 'a', 'a', 'a', 'a', 0,   2, 'b', 'b', 'b',
            'b', 0, 3,   'c', 'c', 'c', 'c', 0, 4,   'd'};  // 3.5 rows
        m.pdu.varbinds[0] = {{1, 3, 6, 1, 4, 1, 32473, 9, 3, 1}, snmp::Value::octets(packed)};
        return std::vector<Answer>{{ScriptedAgent::bytes(m)}};
    });
    auto layout = [](std::uint16_t own) {
        TemplateBuilder t(XOP_WALK_PACKED);
        t.rowCount(own, 2, 8, 6)
            .indexed("1.3.6.1.4.1.32473.9.3", XT_OCTETS, 0, 0)
            .index(XT_INTEGER, own + 2, 2)
            .column(kColumnInteger, 0, 0, 2, false, true)
            .column(kColumnBytes, 0, 2, 4);
        return t.build(static_cast<std::uint16_t>(own + 4));
    };
    std::uint16_t own = static_cast<std::uint16_t>(layout(0).size());
    RequestFields s = walkColumn(10);
    rowCountAt = own;
    s.parameters = layout(own);
    s.parameters.resize(own + 4);
    HGLOBAL h = ask(s);
    ASSERT_NE(h, kNoBlock);
    EXPECT_EQ(replyStatus(h), XS_CUT);
    EXPECT_EQ(rowCount(h), 3);
    auto v = replyValues(h, 0);
    EXPECT_EQ(std::string(v.begin(), v.begin() + 4), "aaaa");
    EXPECT_EQ(std::string(v.begin() + 16, v.begin() + 20), "cccc");
}

TEST_F(FaultsTest, TheLongHeaderAndTheRequestersTemplateBlock) {
    start([](const snmp::Message& r, int) {
        return std::vector<Answer>{{ScriptedAgent::bytes(descrAnswer(r, "long"))}};
    });
    // A 288-byte header: the parameter area starts at 288.
    RequestFields s = getDescr(2000);
    s.shortHeader = false;
    HGLOBAL h = ask(s);
    ASSERT_NE(h, kNoBlock);
    EXPECT_EQ(replyStatus(h), XS_OK);
    auto v = replyValues(h, s.parameters.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.data())), "long");
    // The template in a block of the requester's own, named by xr_template.
    TemplateBuilder t(XOP_GET);
    t.scalar("1.3.6.1.2.1.1.1", XT_STRING, 0, 32);
    std::vector<std::uint8_t> bytes = t.block();
    OwnedBlock tmpl = OwnedBlock::alloc(kShareableFlags, static_cast<std::uint32_t>(bytes.size()));
    ASSERT_TRUE(BlockLock(tmpl).bytes().put(0, ByteView(bytes.data(), bytes.size())));
    RequestFields b = getDescr(2000);
    b.service = 77;  // not a library service: the template block is taken first
    b.parameters.clear();
    b.reply = window;
    OwnedBlock request(makeRequest(b));
    {
        BlockLock l(request);
        auto* r = l.record<stXLTR_REQUEST>();
        ASSERT_NE(r, nullptr);
        r->xr_template = raw(tmpl.get());
    }
    ASSERT_EQ(iSendXltrRequest(request.get()), 0);
    (void)request.release();  // the translator's until it comes back
    HGLOBAL back = next();
    ASSERT_NE(back, kNoBlock);
    EXPECT_EQ(replyStatus(back), XS_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(replyValues(back, 0).data())), "long");
}

TEST_F(FaultsTest, TheTimeOutCountsTicksOf400Milliseconds) {
    // 5000 ms over a default of 2 ticks is 12 ticks: the 13th pass of the timer ends it.
    ManualClock clock;
    setClock(&clock);
    start([](const snmp::Message&, int) { return std::vector<Answer>{}; });
    RequestFields s = getDescr(5000);
    s.reply = window;
    ASSERT_EQ(iSendXltrRequest(makeRequest(s)), 0);
    auto pass = [&] {
        clock.advance(400);
        MSG msg;
        while (PeekMessage(msg)) DispatchMessage(msg);
    };
    pass();  // the request goes out; the first tick finds it with 12 left
    for (int tick = 2; tick <= 13; ++tick) {
        EXPECT_TRUE(replies.empty()) << "answered at tick " << tick - 1;
        pass();
    }
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replyStatus(replies.front().block), XS_TIMEOUT);
}

}  // namespace
}  // namespace veltrx::testing
