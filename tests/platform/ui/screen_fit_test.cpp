#include "platform/ui/screen_fit.h"

#include <gtest/gtest.h>

namespace veltrx::ui {
namespace {

// A frame keeps its size and place where they fit; a larger one becomes the area's size,
// and one partly off the area moves in by the least.
TEST(ScreenFit, AFrameShrinksToTheAreaAndMovesIn) {
    const QRect area(0, 24, 683, 360);  // a 1366x768 screen at scale 2, a panel at the top
    const struct {
        QRect wanted;
        QRect fitted;
    } cases[] = {
        {{100, 50, 400, 300}, {100, 50, 400, 300}},   {{-161, 7, 962, 370}, {0, 24, 683, 360}},
        {{600, 300, 200, 100}, {483, 284, 200, 100}}, {{-20, -20, 200, 100}, {0, 24, 200, 100}},
        {{10, 30, 1800, 200}, {0, 30, 683, 200}},
    };
    for (const auto& c : cases) EXPECT_EQ(fittedFrame(c.wanted, area), c.fitted) << c.wanted.x();
}

}  // namespace
}  // namespace veltrx::ui
