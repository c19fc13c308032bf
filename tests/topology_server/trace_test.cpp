// The trace dumps: transposed tables, written whole, and nothing without a trace file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/messaging_fixture.h"
#include "tests/topology_server/network_model.h"
#include "topology_server/trace.h"

namespace veltrx::topo {
namespace {

TEST(TraceDumps, AnNMMTableDumpStopsAtASlotOfZero) {
    model::Network net = model::sampleNetwork();
    auto table = net.nmmTable(0);
    auto reply = model::nmmTableReply(table);
    std::string full = dumpNMMTable(ByteView(reply.data(), reply.size()));
    // One row a field, one value an entry: the first row holds every entry.
    std::string first = full.substr(
        full.find("  bySlot"), full.find("\r\n", full.find("  bySlot")) - full.find("  bySlot"));
    std::istringstream tokens(first);
    std::size_t values = 0;
    for (std::string token; tokens >> token;) ++values;
    EXPECT_EQ(values - 1, table.size());  // the field's name, then a value an entry
    table[1].bySlot = 0;
    reply = model::nmmTableReply(table);
    std::string cut = dumpNMMTable(ByteView(reply.data(), reply.size()));
    std::string row = cut.substr(cut.find("  byPort"),
                                 cut.find("\r\n", cut.find("  byPort")) - cut.find("  byPort"));
    EXPECT_EQ(row, "  byPort            0x01");
}

TEST(TraceDumps, WriteNothingWithoutAFileAndAWholeDumpWithOne) {
    veltrx::testing::TempHome home;
    Trace t;
    t.level = 4;
    EXPECT_EQ(t.write("nothing"), 0u);
    ASSERT_TRUE(t.open(home.path() / "trace.EFN"));
    std::string big(200'000, 'x');  // beyond the old text buffer: written whole
    EXPECT_EQ(t.write(big), big.size());
    t.close();
    EXPECT_EQ(std::filesystem::file_size(home.path() / "trace.EFN"), big.size());
}

TEST(TraceDumps, FileNamesFollowTheRepresentativeOrTheInstance) {
    EXPECT_EQ(traceFileName(ipAddress(10, 1, 2, 3), ".EFN", false, 0), "0302010A.EFN");
    EXPECT_EQ(traceFileName(ipAddress(10, 1, 2, 3), ".ESG", true, 0x1a2b), "ESG1A2B.LOG");
}

}  // namespace
}  // namespace veltrx::topo
