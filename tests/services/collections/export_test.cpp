// Exporting a report: the table as text or HTML by the file's name, text escaped, rates
// through wraps, gaps and restarts, and a write that fails leaving the old file whole.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/messaging/blocks.h"
#include "services/collections/report_export.h"
#include "tests/services/collections/collection_fixture.h"
#include "tests/support/file_size_limit.h"

namespace veltrx::testing {
namespace {

using namespace collections;

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Export : public CollectionTest {
  protected:
    // A report of In Octets with a wrap, a gap and a restart.
    std::uint32_t storedReport(const std::string& description) {
        Report r;
        r.description = description;
        r.device = ipAddress(127, 0, 0, 1);
        r.deviceText = "127.0.0.1";
        r.ifIndex = 2;
        r.counters = 1;
        r.interval = 1;
        r.start = 1'700'000'000;
        r.duration = 5;
        r.status = kStopped;
        auto id = store().create(r);
        EXPECT_TRUE(id);
        std::vector<PendingSample> samples;
        auto add = [&](std::int64_t s, std::uint32_t ticks, std::uint32_t v, bool answered) {
            PendingSample p{*id, {}};
            p.sample.timeMs = (r.start + s) * 1000;
            p.sample.upTicks = ticks;
            p.sample.kind = answered ? SampleKind::Polled : SampleKind::Missed;
            p.sample.values[0] = v;
            samples.push_back(p);
        };
        add(0, 100, 4294967000u, true);
        add(1, 200, 200, true);
        add(2, 0, 0, false);
        add(3, 400, 1200, true);
        add(4, 10, 5, true);
        add(5, 110, 505, true);
        EXPECT_TRUE(store().append(samples));
        return *id;
    }
    int exportTo(std::uint32_t id, const std::filesystem::path& path) {
        HGLOBAL h = kNoBlock;
        int rc = iOpenReportData(0, id, &h);
        OwnedBlock data(h);
        if (rc != 0) return -100;
        return iExportReportData(path.c_str(), data.get(), 0);
    }
};

TEST_F(Export, TabbedTextHasEveryPollWithItsRate) {
    // The tabbed table holds times, numbers and notes only: no text of the user's.
    std::uint32_t id = storedReport("edge");
    auto path = home_.path() / "edge.tab";
    ASSERT_EQ(exportTo(id, path), 0);
    std::string text = fileText(path);
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 7u) << text;
    EXPECT_EQ(lines[0], "Time\tIn Octets\tIn Octets/s\tNote\r");
    auto cells = [&](std::size_t i) {
        std::string l = lines[i].substr(lines[i].find('\t') + 1);
        return l.substr(0, l.size() - 1);  // without the \r
    };
    EXPECT_EQ(cells(1), "4294967000\t\t");
    EXPECT_EQ(cells(2), "200\t496.00\t");
    EXPECT_EQ(cells(3), "\t\tno answer");
    EXPECT_EQ(cells(4), "1200\t\t");
    EXPECT_EQ(cells(5), "5\t\tdevice restarted");
    EXPECT_EQ(cells(6), "505\t500.00\t");
}

TEST_F(Export, HtmlByTheNameWithTextEscaped) {
    std::uint32_t id = storedReport("<b>core</b> & \"edge\"");
    for (const char* name : {"r.ht3", "r.htm", "r.HTML"}) {
        auto path = home_.path() / name;
        ASSERT_EQ(exportTo(id, path), 0) << name;
        std::string text = fileText(path);
        EXPECT_EQ(text.find("<b>core"), std::string::npos) << name;
        EXPECT_NE(text.find("&lt;b&gt;core&lt;/b&gt; &amp; &quot;edge&quot;"), std::string::npos);
        EXPECT_NE(text.find(std::string(name) == "r.ht3" ? "<TD>496.00</TD>" : "<td>496.00</td>"),
                  std::string::npos)
            << name;
    }
    EXPECT_EQ(exportTo(9999, home_.path() / "none.tab"), -100);
}

TEST_F(Export, AFullDiskFailsAndLeavesTheOldFileWhole) {
    std::uint32_t id = storedReport("full");
    auto path = home_.path() / "kept.tab";
    std::ofstream(path) << "the earlier export\n";
    int rc = 0;
    {
        HGLOBAL h = kNoBlock;
        int opened = iOpenReportData(0, id, &h);
        OwnedBlock data(h);
        ASSERT_EQ(opened, 0);
        // The file size limit stands in for a full disk: the write fails part way.
        FileSizeLimit full(64);
        rc = iExportReportData(path.c_str(), data.get(), 0);
    }
    EXPECT_NE(rc, 0);
    EXPECT_EQ(fileText(path), "the earlier export\n");
    for (const auto& e : std::filesystem::directory_iterator(home_.path()))
        EXPECT_EQ(e.path().filename().string().find(".kept.tab."), std::string::npos)
            << "a temporary file was left: " << e.path();
}

}  // namespace
}  // namespace veltrx::testing
