// The state rules of samples, the misses that colour a node, the sub-column texts and
// orders they make, and the column widths of the list view.
#include <gtest/gtest.h>

#include <cmath>

#include "nodeview/column_set.h"
#include "nodeview/statistics.h"

namespace veltrx::testing {
namespace {

using namespace nodeview;
using stats::stSAMPLE;

// Value-initialising with s{} zeroes the fields that a test does not set. In these tests threshold
// plays the part of the previous reading: a value below it counts as a fall.
stSAMPLE sample(double value, double threshold) {
    stSAMPLE s{};
    s.value = value;
    s.threshold = threshold;
    return s;
}

// The outcome depends on the old state, on value against threshold and on value against base. A
// normal counter that falls is warned below its base (40 after 100, base 50) but alarmed above it
// (60). A warned one is alarmed by a second fall, or once it runs on past its base.
TEST(SampleRules, ACounterThatFallsBelowItsLastReadingIsWarnedThenAlarmed) {
    struct Case {
        std::uint8_t before;
        double value, threshold, base;
        std::uint8_t after;
    } cases[] = {
        {kValueNormal, 120, 100, 50, kValueNormal},   // runs on
        {kValueWarned, 120, 100, 150, kValueWarned},  // wrapped, still below its base
        {kValueWarned, 160, 100, 150, kValueAlarm},   // wrapped past its base
        {kValueNormal, 100, 100, 50, kValueNormal},   // equal: unchanged
        {kValueWarned, 100, 100, 50, kValueWarned},
        {kValueNormal, 40, 100, 50, kValueWarned},  // fell: a wrap
        {kValueNormal, 60, 100, 50, kValueAlarm},   // fell, yet above its base
        {kValueWarned, 40, 100, 50, kValueAlarm},
        {kValueAlarm, 120, 100, 50, kValueAlarm},  // an alarm stays
    };
    for (const Case& c : cases) {
        // Fresh arrays for each case, so no state carries over from the row before.
        CounterArrays<kColorValues> a{};
        a.states[0] = c.before;
        a.base[0] = static_cast<std::int32_t>(c.base);
        stSAMPLE s = sample(c.value, c.threshold);
        // With false the planted base is kept and judged against; true would mark first data and
        // set it anew.
        vApplySamples(a, false, std::span<const stSAMPLE>(&s, 1));
        EXPECT_EQ(a.states[0], c.after) << c.value << " " << c.threshold << " " << c.base;
        // The reading is stored whatever state results, alarms included.
        EXPECT_EQ(a.latest[0], static_cast<std::int32_t>(c.value));
    }
}

TEST(SampleRules, FirstDataSetsTheBaseAndBatchesAreCutToTheirPart) {
    std::vector<stSAMPLE> batch;
    // One batch of 30 feeds all three array sizes below; value equals threshold, so no entry looks
    // like a fall.
    for (int i = 0; i < 30; ++i) batch.push_back(sample(1000.0 + i, 1000.0 + i));
    batch[1] = sample(4294967295.0, 4294967295.0);  // stored modulo 2^32
    batch[2] = sample(std::nan(""), std::nan(""));  // the device lacks it
    CounterArrays<kColorValues> color{};
    vApplySamples(color, true, batch);
    EXPECT_EQ(color.base[0], 1000);
    EXPECT_EQ(color.latest[15], 1015);
    // 4294967295 is 2^32 - 1, whose 32-bit pattern reads as -1 in the signed slot.
    EXPECT_EQ(color.latest[1], -1);
    EXPECT_EQ(color.states[2], kValueNone);
    CounterArrays<kTrafficValues> traffic{};
    vApplySamples(traffic, true, batch);
    EXPECT_EQ(traffic.latest[24], 1024);
    CounterArrays<kRmonValues> rmon{};
    vApplySamples(rmon, true, batch);
    EXPECT_EQ(rmon.latest[6], 1006);

    // Differences stay right across 2^31 and across a wrap of the counter.
    CounterArrays<kColorValues> c{};
    stSAMPLE s = sample(2147483600.0, 2147483600.0);
    vApplySamples(c, true, std::span<const stSAMPLE>(&s, 1));
    // 2^31 is 2147483648, so the reading moves from 48 below it to 52 above, and the stored value
    // turns negative.
    s = sample(2147483700.0, 2147483600.0);
    vApplySamples(c, false, std::span<const stSAMPLE>(&s, 1));
    // The subtraction has to be unsigned: it works modulo 2^32 and gives 100, where the signed one
    // would overflow.
    EXPECT_EQ(static_cast<std::uint32_t>(c.latest[0]) - static_cast<std::uint32_t>(c.base[0]),
              100u);
}

TEST(SampleRules, MissesMoveANodeThroughItsColours) {
    std::int16_t s = kNoData;
    s = missedState(s, true);
    EXPECT_EQ(s, kNeverAnswered);
    s = missedState(s, true);
    EXPECT_EQ(s, kNeverAnswered);
    // Starting from a node that has answered, misses count up in two steps instead of leading to
    // kNeverAnswered.
    s = kData;
    s = missedState(s, true);
    EXPECT_EQ(s, kOneMissed);
    s = missedState(s, true);
    EXPECT_EQ(s, kTwoMissed);
    // Without a miss, kOneMissed is kept, yet kNoData still becomes kNeverAnswered.
    EXPECT_EQ(missedState(kOneMissed, false), kOneMissed);
    EXPECT_EQ(missedState(kNoData, false), kNeverAnswered);
}

TEST(Columns, AnEthernetListHasItsColumnsAndSubColumnsShowCounters) {
    // Sub-columns are static and shared by every set, so widths left by another test would change
    // the checks below.
    CMvColumnSet::resetSubColumns();
    CMvColumnSet set;
    FontMeasure m{7, 6};
    ASSERT_TRUE(set.bFillColumnSet(2, false, IniFile{}, m));
    // The two font measures are used separately: columns 0 and 2 scale with the 6, column 3 with
    // the 7.
    EXPECT_EQ(set.iColumnWidthOf(0), 25 * 6);
    EXPECT_EQ(set.iColumnWidthOf(1), 60);
    EXPECT_EQ(set.iColumnWidthOf(2), 29 * 6);
    EXPECT_EQ(set.iColumnWidthOf(3), 38 * 7);
    EXPECT_EQ(set.iColumnProperty(3), kPropEnetErrors);

    stSTAT_BLOCK a{}, b{};
    for (int k = 0; k < 16; ++k)
        a.color.counters.states[k] = b.color.counters.states[k] = kValueNormal;
    // The text shows latest minus base: 50 for a and 200 for b.
    a.color.counters.latest[6] = 150, a.color.counters.base[6] = 100;
    b.color.counters.latest[6] = 300, b.color.counters.base[6] = 100;
    const auto& errors = CMvColumnSet::subColumns(kPropEnetErrors);
    CounterView va = countersOf(a, kPropEnetErrors), vb = countersOf(b, kPropEnetErrors);
    EXPECT_EQ(subColumnText(errors[0], va, RowKind::Station, 0), "50");
    // vb was made before this change and still shows it, so a view refers to its block and the
    // block must outlive it.
    b.color.counters.states[6] = kValueAlarm;
    EXPECT_EQ(subColumnText(errors[0], vb, RowKind::Station, 0), "****");
    a.color.counters.states[3] = kValueNone;
    EXPECT_EQ(subColumnText(errors[5], va, RowKind::Station, 0), "--");
    // Alarms sort first, then the larger sums, then rows without a range.
    EXPECT_LT(CMvColumnSet::iCompareSubColumn(vb, 0, RowKind::Station, va, 0, RowKind::Station,
                                              kPropEnetErrors, 0),
              0);
    const auto& advanced = CMvColumnSet::subColumns(kPropAdvancedErrors);
    EXPECT_EQ(subColumnText(advanced[4], va, RowKind::Hub, 1), "--");  // Jabber: none in family 1
    EXPECT_EQ(CMvColumnSet::iCompareSubColumn(va, 0, RowKind::Station, va, 0, RowKind::Station,
                                              kPropEnetErrors, -1),
              0);

    // A larger value widens its sub-column, Reset Counters narrows it again.
    a.color.counters.latest[6] = 2000000000;
    a.color.counters.base[6] = 0;
    // The sum is now 2000000000, ten digits, and the shared width grows from 7 to 11 characters.
    EXPECT_TRUE(set.bWidenSubColumns(kPropEnetErrors, va, RowKind::Station, 0));
    EXPECT_EQ(CMvColumnSet::subColumns(kPropEnetErrors)[0].chars, 11);
    set.vResetStatWidths(m);
    EXPECT_EQ(CMvColumnSet::subColumns(kPropEnetErrors)[0].chars, 7);
    // An accepted command replaces what column 3 shows, here errors by frame sizes.
    EXPECT_TRUE(set.bOnColumnChoice(32813, m));
    EXPECT_EQ(set.iColumnProperty(3), kPropFrameSizes);
    EXPECT_FALSE(set.bOnColumnChoice(32805, m));
}

}  // namespace
}  // namespace veltrx::testing
