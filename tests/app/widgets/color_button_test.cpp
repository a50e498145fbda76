#include "app/widgets/color_button.h"

#include <QScreen>

#include "support/user_input.h"

namespace reelpost::app {
namespace {

using namespace test;

class ColorButton : public testing::Test {
protected:
    ColorButton() {
        button.OnColorSelected = [this](TColor color) { chosen.push_back(color); };
    }

    QWidget& Open() {
        Activate(button);
        ClickOn(*button.childAt(button.width() - 4, 10));
        if (QApplication::activePopupWidget() == nullptr) throw std::runtime_error("The palette did not open");
        return *QApplication::activePopupWidget();
    }

    TColorButton button;
    std::vector<TColor> chosen;
};

constexpr QPoint kRedCell{15, 83}, kAutomatic{80, 22}, kOtherColors{80, 143}, kDragBar{80, 5};

TEST_F(ColorButton, EntriesChooseAColourAndCloseThePalette) {
    for (const QPoint entry : {kRedCell, kRedCell, kAutomatic}) {
        QWidget& palette = Open();
        EXPECT_EQ(palette.size(), QSize(158, 158));
        ClickOn(*palette.childAt(entry));
        EXPECT_FALSE(palette.isVisible());
    }
    QWidget& other_colors = *Open().childAt(kOtherColors);
    WhenModal([](QWidget&) { Press(Qt::Key_Escape); });
    ClickOn(other_colors);
    EXPECT_EQ(chosen, (std::vector{clRed, clDefault}));
}

TEST_F(ColorButton, TornOffPaletteStaysOpen) {
    QWidget& palette = Open();
    QTest::mousePress(&palette, Qt::LeftButton, {}, kDragBar);
    QTest::mouseRelease(&palette, Qt::LeftButton, {}, kDragBar);
    EXPECT_EQ(palette.height(), 151);
    ClickOn(*palette.childAt(kRedCell - QPoint(0, 7)));
    EXPECT_EQ(button.SelectedColor(), clRed);
    EXPECT_TRUE(palette.isVisible());
    button.SetDropDownMove(false);
    EXPECT_FALSE(palette.isVisible());
}

TEST_F(ColorButton, PaletteStaysOnTheScreen) {
    const QRect screen = button.screen()->geometry();
    button.move(screen.bottomRight() - QPoint(50, 40));
    EXPECT_EQ(Open().geometry().bottomRight(), QPoint(screen.right(), button.y() - 1));
}

TEST_F(ColorButton, OwnMetricsEndTheStandardLayout) {
    button.SetMetric(&PaletteMetrics::ColorSize, 10);
    button.SetMetric(&PaletteMetrics::ColorSpace, 2);
    EXPECT_FALSE(button.WordStyle());
    QWidget& palette = Open();
    EXPECT_EQ(palette.size(), QSize(172, 166));
    button.SetWordStyle(true);
    EXPECT_EQ(palette.size(), QSize(158, 158));
}

}  // namespace
}  // namespace reelpost::app
