// CMvColumnSet: the four columns of the list view, the choices of its menu columns, and
// the statistic sub-columns: which counters of a node's statistics each shows for a row
// kind and hub family, and how wide it has grown. Widths in pixels come from the list
// view's font through a measure that the view gives.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "nodeview/node_record.h"
#include "platform/core/ini.h"

namespace veltrx::nodeview {

// Statistic properties of the list view.
enum StatProperty : int {
    kPropIsolating = 11,
    kPropNonIsolating = 12,
    kPropErrorSummary = 13,
    kPropEnetErrors = 14,
    kPropPerformance = 15,
    kPropFrameSizes = 16,
    kPropProtocols = 17,
    kPropMacFrames = 21,
    kPropAdvancedErrors = 23,
    kPropRmonPerformance = 24,
};
bool isStatProperty(int property);
// Which part of the statistics a statistic property reads.
enum class CounterPart { Color, Traffic, Rmon };
CounterPart partOf(int property);

enum class RowKind { Segment = 0, Hub = 1, Station = 2 };

struct Range {
    int first = -1, last = -1;  // -1: none
};

struct SubColumn {
    std::string title;
    std::array<Range, 6> ranges;  // family 0: segment, hub, station; then any other family
    int defaultChars = 6;
    int chars = 6;
    int pixels = 0;  // 0: to be computed
    Range range(RowKind kind, int family) const {
        return ranges[(family == 0 ? 0 : 3) + static_cast<int>(kind)];
    }
};

// The counters of one part of a node or the segment, in a common form.
struct CounterView {
    const LeInt32* latest = nullptr;
    const LeInt32* base = nullptr;
    const std::uint8_t* states = nullptr;
    int size = 0;
    int collectionId = -1;
    int partState = 0;
};
CounterView countersOf(const stSTAT_BLOCK& s, int property);

// "****" for a counter in alarm, "--" for one without data or no range, else the sum of
// the differences since the reset.
std::string subColumnText(const SubColumn& c, const CounterView& v, RowKind kind, int family);

struct Choice {
    int command;
    int property;
    int chars;
    std::string text;
};

struct ColumnEntry {
    int menu = 0;       // 0: a fixed column
    std::string title;  // a fixed column's title, or a menu column's [ListView] key
    int property = 0;   // 0: not shown
    int width = 0;
    std::vector<Choice> choices;
};

// Pixel widths of the list view's font.
struct FontMeasure {
    int digit8 = 7;   // the width of "8"
    int average = 6;  // the average character width
};

class CMvColumnSet {
  public:
    bool bFillColumnSet(int segmentType, bool bridge, const IniFile& ini, const FontMeasure& m);
    void vSaveColumnSet(IniFile& ini) const;
    int columnCount() const { return static_cast<int>(columns_.size()); }
    const ColumnEntry* column(int c) const;
    int iColumnProperty(int c) const;
    int iColumnWidthOf(int c) const;
    void vSetColumnWidth(int c, int width);
    // The choice's column takes its property; false when no choice has the command.
    bool bOnColumnChoice(int command, const FontMeasure& m);
    int iColumnWidth(int property, int chars, const FontMeasure& m);
    void vResetStatWidths(const FontMeasure& m);
    bool bWidenSubColumns(int property, const CounterView& v, RowKind kind, int family);
    // The statistic order of two rows by one sub-column (-1: all equal).
    static int iCompareSubColumn(const CounterView& a, int familyA, RowKind kindA,
                                 const CounterView& b, int familyB, RowKind kindB, int property,
                                 int subColumn);
    static std::vector<SubColumn>& subColumns(int property);
    static void resetSubColumns();
    // The menu text of a choice's command, for the header.
    const Choice* currentChoice(int c) const;
    int segmentType() const { return segmentType_; }

  private:
    std::vector<ColumnEntry> columns_;
    int segmentType_ = 2;
};

}  // namespace veltrx::nodeview
