/*
 * Follows rows through inserts, moves, removals and a sort by asking the model for the position of
 * a row held by pointer, which requires a row to keep its address while others shift around it.
 */
#include <gtest/gtest.h>

#include "platform/ui/grid_model.h"

namespace veltrx::ui {
namespace {

GridRow rowOf(const QString& a, int n) {
    GridRow r;
    r.cells = {{a, {}, false}, {QString::number(n), {}, true}};
    return r;
}

TEST(GridModel, PositionsFollowInsertsMovesRemovalsAndSorts) {
    GridModel g;
    g.setColumns({"Name", "Number"}, 1);
    GridRow* first = &g.insertRow(0, rowOf("b", 2));
    g.insertRow(0, rowOf("a", 10));
    GridRow* last = &g.insertRow(2, rowOf("c", 1));
    EXPECT_EQ(g.positionOf(*first), 1);
    EXPECT_EQ(g.positionOf(*last), 2);
    // The order goes from a, b, c to c, a, b.
    EXPECT_EQ(g.moveRow(2, 0), 0);
    EXPECT_EQ(g.positionOf(*last), 0);
    EXPECT_EQ(g.positionOf(*first), 2);
    // Removes one row starting at 0, namely c, so last must not be used after this.
    g.removeRows(0, 1);
    EXPECT_EQ(g.positionOf(*first), 1);
    g.insertRow(0, rowOf("d", 3));
    // Integers sort by value (10 above 3 above 2), texts by bytes.
    g.sortRows({{1, true}});
    EXPECT_EQ(g.cellText(0, 1), "10");
    EXPECT_EQ(g.cellText(2, 1), "2");
    EXPECT_EQ(g.positionOf(*first), 2);
    g.setSelected(1, true);
    EXPECT_EQ(g.selectedRows(), std::vector<int>{1});
    EXPECT_EQ(g.visibleText(0), "a");
}

}  // namespace
}  // namespace veltrx::ui
