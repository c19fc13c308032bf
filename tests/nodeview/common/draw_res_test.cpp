// The drawing resources: fonts and colours from MIRVEL.INI, the reduced share of the node
// security tool, and the pixels that the edge and box painters set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <fstream>

#include "nodeview/common/draw_res.h"
#include "nodeview/common/font_choice.h"
#include "platform/ui/colors.h"
#include "tests/support/messaging_fixture.h"
#include "tests/support/offscreen_app.h"

namespace veltrx::nodeview {
namespace {

QApplication& app() {
    return testing::offscreenApp();
}

TEST(FontChoice, ValuesAgainstTheirDefaults) {
    const FontChoice fallback{"Arial", 8, 400};
    struct Case {
        const char* value;
        FontChoice expected;
    } cases[] = {
        {"Courier New,4", {"Courier New", 8, 400}},  // below 6: the default size
        {"Courier New, 10, 700", {"Courier New", 10, 700}},
        {"Times", {"Times", 8, 400}},
        {",12", {"Arial", 12, 400}},  // no face: Arial
        {"  Verdana ,  6", {"Verdana", 6, 400}},
        {"Arial,x,900", {"Arial", 8, 900}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseFontChoice(c.value, fallback), c.expected) << c.value;
    EXPECT_EQ(fontPixelHeight(8, 96), 11);
    EXPECT_EQ(fontPixelHeight(6, 120), 10);
}

class DrawResTest : public ::testing::Test {
  protected:
    void SetUp() override { app(); }
    veltrx::testing::TempHome home_;
};

TEST_F(DrawResTest, NodeViewReadsColorsAndFontsOfItsIni) {
    std::ofstream(home_.path() / "MIRVEL.INI")
        << "[Colors]\nGreen=ff\nSegBkColor=0x00112233\n[Fonts]\nListView=Courier New,4\n"
           "ToolBar=Verdana,9,400\n";
    CDrawRes res(DrawShare::NodeView);
    EXPECT_EQ(res.stateColor(4), ui::colorFromRef(0x00FF80FF));
    res.vLoadIniColorsFonts();
    for (std::size_t i : {0u, 1u, 2u}) EXPECT_EQ(res.stateColor(i), QColor(255, 0, 0)) << i;
    EXPECT_EQ(res.stateColor(3), QColor(0x7F, 0, 0));
    EXPECT_EQ(res.segmentBackground(), QColor(0x33, 0x22, 0x11));
    EXPECT_EQ(res.font(FontSlot::ListView).family(), "Courier New");
    EXPECT_EQ(res.font(FontSlot::ListView).pixelSize(), fontPixelHeight(8, res.logPixelsY()));
    EXPECT_EQ(res.font(FontSlot::ToolBar).family(), "Verdana");
    EXPECT_EQ(res.font(FontSlot::ConcView).weight(), QFont::Normal);
    EXPECT_EQ(res.font(FontSlot::StatisticPanel).weight(), QFont::Bold);
    EXPECT_NE(res.segmentBrush().style(), Qt::NoBrush);
}

TEST_F(DrawResTest, NodeSecurityShareHasOneFontAndReadsNoIni) {
    std::ofstream(home_.path() / "MIRVEL.INI") << "[Fonts]\nToolBar=Verdana,20\n";
    CDrawRes res(DrawShare::NodeSecurity);
    res.vLoadIniColorsFonts();
    EXPECT_EQ(res.textFont().family(), "Arial");
    EXPECT_EQ(res.textFont().pixelSize(), fontPixelHeight(8, res.logPixelsY()));
    EXPECT_EQ(res.textFont().weight(), QFont::Normal);
    EXPECT_EQ(res.segmentBrush().style(), Qt::NoBrush);
}

TEST_F(DrawResTest, EdgesAndBoxesSetTheirPixels) {
    CDrawRes res(DrawShare::NodeSecurity);
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    {
        QPainter p(&image);
        res.vDrawBevelEdge(p, 5, 5, 10, 10);
    }
    QRgb light = res.buttonHighlight().rgb(), dark = res.buttonShadow().rgb();
    EXPECT_EQ(image.pixel(4, 4), light);  // above and left
    EXPECT_EQ(image.pixel(7, 4), light);
    EXPECT_EQ(image.pixel(4, 8), light);
    EXPECT_EQ(image.pixel(7, 10), dark);  // below and right
    EXPECT_EQ(image.pixel(10, 7), dark);
    EXPECT_EQ(image.pixel(7, 7), QColor(Qt::magenta).rgb());  // inside untouched

    image.fill(Qt::magenta);
    {
        QPainter p(&image);
        res.vDrawButtonBox(p, QRect(0, 0, 10, 10), false);
        EXPECT_TRUE(vFillRectInside(p, QRect(10, 10, 10, 10), QColor(0, 255, 0)));
        EXPECT_FALSE(vFillRectInside(p, QRect(10, 10, 10, 10), QColor()));
    }
    EXPECT_EQ(image.pixel(0, 0), light);
    EXPECT_EQ(image.pixel(1, 1), light);
    EXPECT_EQ(image.pixel(9, 5), dark);
    EXPECT_EQ(image.pixel(5, 9), dark);
    EXPECT_EQ(image.pixel(5, 5), res.buttonFace().rgb());
    EXPECT_EQ(image.pixel(10, 10), QColor(Qt::magenta).rgb());  // the border is left
    EXPECT_EQ(image.pixel(15, 15), QColor(0, 255, 0).rgb());
}

}  // namespace
}  // namespace veltrx::nodeview
