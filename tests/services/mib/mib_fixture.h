// The translator opened in a private home whose catalogue the test extends, and FENTOR
// blocks built from names, sent, and read back as text.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/home.h"
#include "services/mib/fentor.h"
#include "services/mib/golvan.h"
#include "services/mib/reply_view.h"
#include "tests/support/snmp_peers.h"
#include "tests/translator/translator_fixture.h"

namespace veltrx::testing {

// The home's catalogue (the shipped one) with the test's lines after it.
inline void extendCatalogue(const std::string& lines) {
    auto path = homeFile(mib::kCatalogueFile);
    std::stringstream shipped;
    shipped << std::ifstream(path).rdbuf();
    std::ofstream(path) << shipped.str() << lines;
}

class MibTranslatorTest : public TranslatorTest {
  protected:
    void TearDown() override {
        for (HGLOBAL h : owned) vFreeSnmpHandle(h);
        TranslatorTest::TearDown();
    }
    // A FENTOR block for the names; kNoBlock and the failing code in *status otherwise.
    HGLOBAL build(const char* names, int kind, const INSTANCEBLOCK* start = nullptr,
                  const INSTANCEBLOCK* end = nullptr, const char* community = "public",
                  std::uint16_t walkArea = 0, int* status = nullptr) {
        int local = 0;
        status = status ? status : &local;
        HGLOBAL list = kNoBlock;
        if ((*status = iResolveObjectNamesEx(0, 0, names, 0, 0, &list)) != 0) return kNoBlock;
        OwnedBlock tmpl(hBuildRequestPdu(status, list, -1, kind, 0));
        if (!tmpl) {
            vFreeVarBindList(list);
            return kNoBlock;
        }
        OwnedBlock first = instance(list, start);
        NETADDRESS agent = ipAddress(127, 0, 0, 1);
        HGLOBAL h = hSendRequestPdu(status, list, tmpl.get(), first.get(), 0, window, 1, 1, 0,
                                    &agent, community, 2, walkArea);
        if (h == kNoBlock) {
            vFreeVarBindList(list);
            return kNoBlock;
        }
        (void)tmpl.release();  // the request's now
        owned.push_back(h);
        if (end) *status = iSetRequestBounds(h, first.get(), instance(list, end).get());
        BlockLock b(h);
        auto* r = b.record<xltr::stXLTR_REQUEST>();
        if (!r) {
            ADD_FAILURE() << "the request block holds no header";
            return kNoBlock;
        }
        r->xr_reqNo = ++number;
        return h;
    }
    // Sends a block and waits for it to come back (the block keeps its handle).
    bool send(HGLOBAL h) {
        if (iSendXltrRequest(h) != 0) return false;
        HGLOBAL back = next();
        answered.clear();  // the test owns its blocks
        return back == h;
    }

  public:
    // Reading replies, also for tests of the services above.
    static xltr::stXLTR_REQUEST header(const BlockLock& b) {
        auto* r = b.record<xltr::stXLTR_REQUEST>();
        EXPECT_NE(r, nullptr) << "the reply holds no header";
        return r ? *r : xltr::stXLTR_REQUEST{};
    }
    static std::uint16_t rowCount(HGLOBAL h) {
        return static_cast<std::uint16_t>(mib::ReplyView(h).rowCount().value_or(0));
    }
    // The display texts of one row of a reply, "\t" between them.
    static std::string rowText(HGLOBAL h, std::size_t row = 0) {
        mib::ReplyView reply(h);
        std::string out;
        for (int i = 0; i < reply.count(); ++i) {
            auto d = reply.desc(i).value_or(stOBJECTDESC{});
            auto field = reply.field(d, row);
            char* text = field ? lpFormatValue(&d, d.valueType, 0, field->data(), 0) : nullptr;
            if (i) out += "\t";
            out += text ? text : "?";
            vFreeValueText(text);
        }
        return out;
    }
    // Every row of a reply, one a line.
    static std::string rows(HGLOBAL h) {
        std::string out;
        for (std::size_t r = 0; r < rowCount(h); ++r) out += rowText(h, r) + "\n";
        return out;
    }
    static std::uint8_t status(HGLOBAL h) { return xltr::replyStatus(h); }

  protected:
    // The list's names encoded with an instance, for where a request starts or ends.
    static OwnedBlock instance(HGLOBAL list, const INSTANCEBLOCK* at) {
        HGLOBAL h = kNoBlock;
        iEncodeGetInstance(list, -1, at, &h);
        return OwnedBlock(h);
    }

    std::vector<HGLOBAL> owned;
    std::uint16_t number = 0;
};

// The values that snmpwalk or snmpget prints, one a line, without quotes or a leading
// point.
inline std::string toolValues(const std::string& command) {
    std::string out;
    std::istringstream lines(commandOutput(command));
    for (std::string line; std::getline(lines, line);) {
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
            line = line.substr(1, line.size() - 2);
        if (!line.empty() && line.front() == '.') line.erase(0, 1);
        out += line + "\n";
    }
    return out;
}

}  // namespace veltrx::testing
