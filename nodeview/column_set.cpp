/*
 * Builds the list view's columns for a segment, restores and saves the choices of the menu
 * columns, and turns counters into sub-column texts, widths and a sort order. A compact text table
 * is parsed once into sub-columns that all column sets share, so widening or resetting them in one
 * set affects the others. For a row, the property selects a part of the statistics through
 * countersOf, and the row kind and hub family select the range of counters to sum. When
 * bWidenSubColumns reports growth, the column keeps its old pixel width until iColumnWidth is
 * called and its result stored.
 */
#include "nodeview/column_set.h"

#include <map>
#include <sstream>

#include "platform/core/text.h"

namespace veltrx::nodeview {
namespace {

// Under this section each menu column stores its property number, with the column's title as the
// key.
constexpr const char* kSection = "ListView";
constexpr int kFixedMacChars = 25;

struct SubColumnLayout {
    const char* title;
    const char* ranges;  // "f0seg f0hub f0sta / fXseg fXhub fXsta", one value for all, "-" none
    int chars;
};

// The keys are property numbers and must agree with isStatProperty; the ranges index the counters
// of the part that partOf names for the property. In "0 0 0 / 0 0-1 0-1" a hub row shows counter 0
// for family 0, but the sum of counters 0 and 1 for another family.
const std::map<int, std::vector<SubColumnLayout>>& subColumnLayouts() {
    static const std::map<int, std::vector<SubColumnLayout>> s{
        {11,
         {{"Line", "0 0 0 / 0 0-1 0-1", 6},
          {"Int.", "1 1 1 / 1 2 2", 6},
          {"Burst", "2 2 2 / 2 3-4 3-4", 6},
          {"AriFci", "3 3 3 / 3 5-6 5-6", 6},
          {"Abort", "4 4 4 / 4 7 7", 6},
          {"Total", "0-4 0-4 0-4 / 0-4 0-7 0-7", 7}}},
        {12,
         {{"LFrms", "5 5 5 / 5 8 8", 6},
          {"FmCpy", "7 7 7 / 7 9 9", 6},
          {"RcvCng", "6 6 6 / 6 10 10", 6},
          {"Freq.", "8 8 8 / 8 11 11", 6},
          {"Token", "9 9 9 / 9 12 12", 6},
          {"Total", "5-9 5-9 5-9 / 5-9 8-12 8-12", 7}}},
        {13,
         {{"BnCnt", "10 10 10 / 10 14-15 14-15", 6},
          {"Iso", "0-4 0-4 0-4 / 0-4 0-7 0-7", 7},
          {"Non-Iso", "5-9 5-9 5-9 / 5-9 8-12 8-12", 7},
          {"Total", "0-10 0-10 0-10 / 0-10 0-12 0-12", 7}}},
        {14,
         {{"Frames", "6", 7},
          {"LColls", "4", 6},
          {"TLong", "0", 6},
          {"Runt", "1", 6},
          {"Align", "2", 6},
          {"FCS", "3", 6}}},
        {15,
         {{"Bytes", "7", 10},
          {"Frames", "6", 9},
          {"Mcast", "8", 6},
          {"Bcast", "9", 6},
          {"Colls", "5", 6}}},
        {23,
         {{"Fgmt", "20 / 0", 6},
          {"Short", "21 / 1", 6},
          {"Part", "22 / 2", 6},
          {"Rate", "23 / 3", 6},
          {"Jabber", "24 / -", 6}}},
        {16,
         {{"64-127", "0 / -", 7},
          {"128-255", "1 / -", 8},
          {"256-511", "2 / -", 8},
          {"512-1023", "3 / -", 9},
          {"1024-1518", "4 / -", 10},
          {"Total", "0-4 / -", 8}}},
        {17,
         {{"Etalk", "7 / -", 6},
          {"Ip", "8 / -", 6},
          {"Ipx", "10 / -", 6},
          {"Xns", "9 / -", 6},
          {"Dec", "11-13 / -", 6},
          {"Sna", "15 / -", 6},
          {"Iso", "16 / -", 6},
          {"Arp", "17 / -", 6},
          {"Nbios", "18 / -", 6},
          {"Bspan", "19 / -", 6},
          {"Other", "14 / -", 6},
          {"Total", "7-19 / -", 7}}},
        {21, {{"802.3", "5 / -", 7}, {"Enet", "6 / -", 7}, {"Total", "5-6 / -", 8}}},
        {24,
         {{"InPkts", "0", 7},
          {"OutPkts", "1", 8},
          {"InOctets", "2", 8},
          {"OutOctets", "3", 9},
          {"OutErrs", "4", 8},
          {"BcastPkts", "5", 10},
          {"McastPkts", "6", 10}}},
    };
    return s;
}

Range parseRange(const std::string& t) {
    // The lone dash must be caught first, or it would be split as a separator and std::stoi would
    // throw on the empty half. "3-4" gives 3 to 4, and "7" gives 7 to 7.
    if (t == "-") return {};
    auto dash = t.find('-');
    if (dash == std::string::npos) return {std::stoi(t), std::stoi(t)};
    return {std::stoi(t.substr(0, dash)), std::stoi(t.substr(dash + 1))};
}

// The result is ordered as SubColumn::range expects: entries 0 to 2 for family 0, 3 to 5 for the
// others. "20 / 0" becomes three times counter 20, then three times counter 0; "6" without a slash
// becomes six times counter 6. Each half must have one or three words, because the last loop reads
// three entries from it.
std::array<Range, 6> parseRanges(const std::string& text) {
    std::array<Range, 6> out{};
    auto slash = text.find('/');
    auto half = [](const std::string& part) {
        std::vector<Range> r;
        std::istringstream in(part);
        std::string word;
        while (in >> word) r.push_back(parseRange(word));
        if (r.size() == 1) r.assign(3, r[0]);
        return r;
    };
    std::vector<Range> a = half(text.substr(0, slash));
    std::vector<Range> b = slash == std::string::npos ? a : half(text.substr(slash + 1));
    for (int k = 0; k < 3; ++k) out[k] = a[k], out[3 + k] = b[k];
    return out;
}

std::map<int, std::vector<SubColumn>> makeSubColumns() {
    std::map<int, std::vector<SubColumn>> out;
    for (const auto& [property, list] : subColumnLayouts())
        for (const auto& s : list) {
            SubColumn c;
            c.title = s.title;
            c.ranges = parseRanges(s.ranges);
            // The pixel width stays 0, which makes the first iColumnWidth call compute it from the
            // font.
            c.defaultChars = c.chars = s.chars;
            out[property].push_back(c);
        }
    return out;
}

// One mutable table for the whole program: it holds the grown widths as well as the ranges.
std::map<int, std::vector<SubColumn>>& allSubColumns() {
    static std::map<int, std::vector<SubColumn>> columns = makeSubColumns();
    return columns;
}

std::vector<Choice> propertiesMenu(bool bridge) {
    if (bridge)
        return {
            {32801, 1, 26, "Host Name"}, {32802, 2, 29, "Net Address"}, {32804, 5, 24, "Location"}};
    return {{32800, 10, 26, "User Name"},
            {32801, 1, 26, "Host Name"},
            {32829, 25, 29, "Net Address(IP)"},
            {32830, 26, 29, "Net Address(IPX)"},
            {32804, 5, 24, "Location"}};
}

// These properties are statistic ones, for which iColumnWidth ignores the third number and adds up
// the sub-columns instead. The same holds for ethernetMenu.
std::vector<Choice> ringMenu() {
    return {{32808, 11, 60, "Isolating Errors"},
            {32809, 12, 72, "Non-Isolating Errors"},
            {32810, 13, 36, "Summary of Errors"},
            {32821, 24, 84, "RMON Performance"}};
}

std::vector<Choice> ethernetMenu() {
    return {{32811, 14, 72, "Errors"},          {32812, 15, 48, "Performance"},
            {32820, 23, 60, "Advanced Errors"}, {32813, 16, 72, "Frame Sizes"},
            {32814, 17, 144, "Protocol Dist"},  {32816, 21, 36, "MAC Frames"},
            {32821, 24, 84, "RMON Performance"}};
}

// The sum of a range's differences, or nullopt with the text that stands for it.
std::optional<std::uint32_t> rangeSum(const CounterView& v, Range r, std::string* text) {
    // Only the start of the range decides whether there is a value; an end beyond the view is cut
    // off by the loop below.
    if (r.first < 0 || r.first >= v.size) {
        if (text) *text = "--";
        return std::nullopt;
    }
    std::uint32_t sum = 0;
    for (int k = r.first; k <= r.last && k < v.size; ++k) {
        // The first marked counter in index order decides the text: no data followed by an alarm
        // gives "--", the reverse gives "****". A counter without data ends the sum only when the
        // caller asks for the text, as both callers here do.
        if (v.states[k] == kValueAlarm) {
            if (text) *text = "****";
            return std::nullopt;
        }
        if (v.states[k] == kValueNone && text) {
            *text = "--";
            return std::nullopt;
        }
        // Unsigned subtraction keeps the difference right when a counter wraps: from a base of
        // 0xFFFFFFF0 to a latest value of 0x10 it gives 32.
        sum += static_cast<std::uint32_t>(v.latest[k].get()) -
               static_cast<std::uint32_t>(v.base[k].get());
    }
    return sum;
}

}  // namespace

bool isStatProperty(int p) {
    return (p >= 11 && p <= 17) || p == 21 || p == 23 || p == 24;
}

// Numbers that are not statistic properties also end at Traffic, so the answer has meaning only
// where isStatProperty is true.
CounterPart partOf(int p) {
    if (p >= 11 && p <= 15) return CounterPart::Color;
    if (p == 24) return CounterPart::Rmon;
    return CounterPart::Traffic;
}

// The view points into the block instead of copying it, so the block must outlive the view. Its
// size is the value count of the chosen part, which is what bounds the ranges.
CounterView countersOf(const stSTAT_BLOCK& s, int property) {
    switch (partOf(property)) {
        case CounterPart::Color:
            return {s.color.counters.latest,        s.color.counters.base, s.color.counters.states,
                    static_cast<int>(kColorValues), s.color.collectionId,  s.color.state};
        case CounterPart::Traffic:
            return {s.traffic.counters.latest, s.traffic.counters.base,
                    s.traffic.counters.states, static_cast<int>(kTrafficValues),
                    s.traffic.collectionId,    s.traffic.state};
        case CounterPart::Rmon:
            break;
    }
    return {s.rmon.counters.latest,        s.rmon.counters.base, s.rmon.counters.states,
            static_cast<int>(kRmonValues), s.rmon.collectionId,  s.rmon.state};
}

std::string subColumnText(const SubColumn& c, const CounterView& v, RowKind kind, int family) {
    std::string text;
    auto sum = rangeSum(v, c.range(kind, family), &text);
    return sum ? strprintf("%u", *sum) : text;
}

// An unknown property gets a new empty list, so callers need no check for it. References from here
// become invalid when resetSubColumns replaces the table.
std::vector<SubColumn>& CMvColumnSet::subColumns(int property) {
    return allSubColumns()[property];
}

void CMvColumnSet::resetSubColumns() {
    allSubColumns() = makeSubColumns();
}

// Segment type 3 selects the ring columns, any other type the Ethernet ones. Replacing the column
// list drops earlier widths and makes pointers from column() and currentChoice() invalid.
bool CMvColumnSet::bFillColumnSet(int segmentType, bool bridge, const IniFile& ini,
                                  const FontMeasure& m) {
    segmentType_ = segmentType;
    bool ring = segmentType == 3;
    columns_ = {
        {0, "MAC Address", 3, 130, {}},
        ring ? ColumnEntry{0, "NAUN", 19, 100, {}} : ColumnEntry{0, "Util%", 22, 60, {}},
        {bridge ? 19 : 13, "Properties", bridge ? 2 : 25, ring ? 120 : 130, propertiesMenu(bridge)},
        {ring ? 15 : 16, ring ? "TRDataList" : "EnetDataList", ring ? 13 : 14, 320,
         ring ? ringMenu() : ethernetMenu()},
    };
    for (ColumnEntry& c : columns_) {
        if (c.menu != 0) c.property = static_cast<int>(ini.getInt(kSection, c.title, c.property));
        if (c.menu != 0) {
            // The width follows the choice whose property was loaded. A bridge and a station set
            // use the same "Properties" key, so a bridge can load 25, which its menu lacks: the
            // column then keeps its starting width and currentChoice gives null.
            for (const Choice& ch : c.choices)
                if (ch.property == c.property) c.width = iColumnWidth(c.property, ch.chars, m);
        } else if (c.property == 3 || c.property == 19) {
            // Both address columns get 25 average characters, 150 pixels at an average of 6, in
            // place of the widths in the list above. The "Util%" column is not matched and stays
            // at 60.
            c.width = iColumnWidth(c.property, kFixedMacChars, m);
        }
    }
    return true;
}

void CMvColumnSet::vSaveColumnSet(IniFile& ini) const {
    for (const ColumnEntry& c : columns_)
        if (c.menu != 0) ini.set(kSection, c.title, std::to_string(c.property));
}

// The other accessors rely on this bounds check: a bad index gives null here, 0 from the getters,
// and no change from vSetColumnWidth.
const ColumnEntry* CMvColumnSet::column(int c) const {
    return c >= 0 && c < columnCount() ? &columns_[static_cast<std::size_t>(c)] : nullptr;
}

int CMvColumnSet::iColumnProperty(int c) const {
    return column(c) ? column(c)->property : 0;
}

int CMvColumnSet::iColumnWidthOf(int c) const {
    return column(c) ? column(c)->width : 0;
}

void CMvColumnSet::vSetColumnWidth(int c, int width) {
    if (column(c)) columns_[static_cast<std::size_t>(c)].width = width;
}

// Null for a fixed column as well, since it has no choices.
const Choice* CMvColumnSet::currentChoice(int c) const {
    const ColumnEntry* e = column(c);
    if (!e) return nullptr;
    for (const Choice& ch : e->choices)
        if (ch.property == e->property) return &ch;
    return nullptr;
}

// The command alone finds the column, so a command may occur only once within a set's two menus.
// The new width replaces one set through vSetColumnWidth.
bool CMvColumnSet::bOnColumnChoice(int command, const FontMeasure& m) {
    for (ColumnEntry& c : columns_)
        for (const Choice& ch : c.choices)
            if (ch.command == command) {
                c.property = ch.property;
                c.width = iColumnWidth(ch.property, ch.chars, m);
                return true;
            }
    return false;
}

// The unit of chars depends on the property: for 7 to 9 it is already pixels, for a statistic
// property it is unused, otherwise it counts average characters. Property 21 has sub-columns of 7,
// 7 and 8 characters; with one more to spare that is 23, or 161 pixels at a digit width of 7.
int CMvColumnSet::iColumnWidth(int property, int chars, const FontMeasure& m) {
    if (property == 0) return 0;
    if (property >= 7 && property <= 9) return chars;
    if (isStatProperty(property)) {
        int sum = 0;
        for (SubColumn& s : subColumns(property)) {
            sum += s.chars;
            // Only a width marked 0 is computed, so a new font measure does not change the others
            // until vResetStatWidths clears them.
            if (s.pixels == 0) s.pixels = s.chars * m.digit8;
        }
        return (sum + 1) * m.digit8;
    }
    return chars * m.average;
}

void CMvColumnSet::vResetStatWidths(const FontMeasure& m) {
    for (auto& [property, list] : allSubColumns())
        for (SubColumn& s : list) {
            s.chars = s.defaultChars;
            s.pixels = 0;
        }
    // Must follow the loop above, because the column widths are added up from the restored
    // character counts. The 10 has no effect for a statistic property.
    for (ColumnEntry& c : columns_)
        if (c.menu != 0 && isStatProperty(c.property)) c.width = iColumnWidth(c.property, 10, m);
}

// Character widths only grow here, and one spare character is kept: 12345 needs 6 and fits a
// sub-column of 6, while 123456 needs 7 and widens it. Clearing the pixels makes iColumnWidth
// compute them again.
bool CMvColumnSet::bWidenSubColumns(int property, const CounterView& v, RowKind kind, int family) {
    bool grew = false;
    for (SubColumn& s : subColumns(property)) {
        // The length of the text, without making it.
        std::string mark;
        auto sum = rangeSum(v, s.range(kind, family), &mark);
        int length = static_cast<int>(mark.size());
        if (sum) {
            length = 1;
            for (std::uint32_t x = *sum; x >= 10; x /= 10) ++length;
        }
        int need = length + 1;
        if (need > s.chars) {
            s.chars = need;
            s.pixels = 0;
            grew = true;
        }
    }
    return grew;
}

// Negative puts row a first. Alarmed rows lead, then larger sums, and rows without a range come
// last; each row's range follows its own kind and family. A sub-column index outside the list
// makes the rows equal.
int CMvColumnSet::iCompareSubColumn(const CounterView& a, int familyA, RowKind kindA,
                                    const CounterView& b, int familyB, RowKind kindB, int property,
                                    int subColumn) {
    auto& list = subColumns(property);
    if (subColumn < 0 || subColumn >= static_cast<int>(list.size())) return 0;
    const SubColumn& s = list[static_cast<std::size_t>(subColumn)];
    Range ra = s.range(kindA, familyA), rb = s.range(kindB, familyB);
    bool ha = ra.first >= 0 && ra.first < a.size, hb = rb.first >= 0 && rb.first < b.size;
    // If only a lacks a range this is 1 - 0, so a goes after b; if both lack one it is 0.
    if (!ha || !hb) return static_cast<int>(!ha) - static_cast<int>(!hb);
    auto alarmed = [](const CounterView& v, Range r) {
        for (int k = r.first; k <= r.last && k < v.size; ++k)
            if (v.states[k] == kValueAlarm) return true;
        return false;
    };
    bool aa = alarmed(a, ra), ab = alarmed(b, rb);
    if (aa || ab) return aa && ab ? 0 : aa ? -1 : 1;
    // Unlike rangeSum, this does not look for counters without data, so a row that shows "--" is
    // still placed by its stored differences.
    auto sum = [](const CounterView& v, Range r) {
        std::uint32_t total = 0;
        for (int k = r.first; k <= r.last && k < v.size; ++k)
            total += static_cast<std::uint32_t>(v.latest[k].get()) -
                     static_cast<std::uint32_t>(v.base[k].get());
        return total;
    };
    std::uint32_t sa = sum(a, ra), sb = sum(b, rb);
    // Compared instead of subtracted, because the difference of two unsigned sums may not fit an
    // int: 3000000000 against 1 would come out negative.
    return sa > sb ? -1 : sa < sb ? 1 : 0;
}

}  // namespace veltrx::nodeview
