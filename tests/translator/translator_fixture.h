// The translator opened in a private home, a window that collects its replies, and
// helpers to post a request and wait for its answer.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <string>

#include "platform/messaging/blocks.h"
#include "platform/messaging/loop.h"
#include "platform/messaging/windows.h"
#include "tests/support/messaging_fixture.h"
#include "tests/translator/reply_block.h"
#include "translator/request_builder.h"
#include "translator/translator.h"

namespace veltrx::testing {

// Opens the translator with settings written to a private home and gathers what it posts back in a
// queue that tests read in order of arrival. openTranslator() has to come first, since ask() uses
// the window it creates. ask() posts a request and next() takes the oldest message. Blocks stay
// with the fixture until TearDown, so a test may read a returned handle but must not free it.
struct Reply {
    UINT message;
    HGLOBAL block;
};

class TranslatorTest : public MessagingTest {
  protected:
    // The home's settings: the stacks and the agents' port.
    void openTranslator(std::uint16_t snmpPort,
                        const std::string& quorvane = "Protocols=IP\nStacks=WINSOCK\n",
                        const xltr::TranslatorOptions& options = {},
                        const std::string& extra = {}) {
        // The stream is a temporary, so the file is written and closed before iInitTranslator
        // runs.
        std::ofstream(home_.path() / "VELTRX.INI")
            << "[Quorvane]\n"
            << quorvane << "\n[Network]\nSnmpPort=" << snmpPort << "\nTrapPort=" << trapPort
            << "\nTrapAddress=127.0.0.1\n"
            << extra;
        RegisterClass({"XltrReplies", [this](HWND, UINT m, WPARAM, LPARAM l) {
                           if (m == xltr::WM_XLTR_REPLY || m == xltr::WM_XLTR_TRAPSENT ||
                               m == xltr::WM_XLTR_TRAP)
                               replies.push_back({m, toBlock(static_cast<std::uint32_t>(l))});
                           return LRESULT{0};
                       }});
        window = CreateWindow("XltrReplies", "replies");
        ASSERT_EQ(iInitTranslator(0, window, "XltrTest", "XLTR_TEST_TEMPLATES.DLL", trapFlag, 0,
                                  &translator, trapTable, options),
                  0);
    }
    // The translator is closed before the blocks are freed. Unread and handed-out blocks sit in
    // separate queues, so each entry is freed once. This also runs when SetUp skipped the test
    // before the translator was opened.
    void TearDown() override {
        iDeInitTranslator();
        for (const Reply& r : replies) freeRequest(r.block);
        for (const Reply& r : answered) freeRequest(r.block);
        MessagingTest::TearDown();
    }
    static void freeRequest(HGLOBAL h) { dropReply(OwnedBlock(h)); }
    // Sends the request and waits for its reply (kNoBlock after waitMs).
    HGLOBAL ask(xltr::RequestFields fields, std::uint64_t waitMs = 10000) {
        fields.reply = window;
        OwnedBlock request(xltr::makeRequest(fields));
        // If posting fails, the request is still owned here and is freed on return. The caller
        // gets kNoBlock, the same as for a reply that never came.
        if (!request || iSendXltrRequest(request.get()) != 0) return kNoBlock;
        (void)request.release();  // the translator's until it comes back
        return next(waitMs);
    }
    // Replies are not matched to requests: one that arrives after its ask() gave up is what the
    // following call returns.
    HGLOBAL next(std::uint64_t waitMs = 10000) {
        waitUntil([&] { return !replies.empty(); }, in(waitMs));
        if (replies.empty()) return kNoBlock;
        Reply r = replies.front();
        replies.pop_front();
        answered.push_back(r);
        return r.block;
    }

    // A test that needs other trap settings must change these before openTranslator(), which reads
    // them.
    std::uint16_t trapPort = 0;
    int trapFlag = 0;
    HGLOBAL trapTable = kNoBlock;
    HWND window = kNoWindow;
    HWND translator = kNoWindow;
    std::deque<Reply> replies;
    std::deque<Reply> answered;
};

}  // namespace veltrx::testing
