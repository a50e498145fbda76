#include <QMenu>
#include <QTabBar>

#include "form_fixture.h"
#include "unicode/controls/edit.h"
#include "unicode/controls/page_control.h"
#include "unicode/controls/tool_bar.h"

namespace reelpost::unicode {
namespace {

class Menus : public FormFixture {
protected:
    Menus() {
        quit.SetHint(u"Quit|終了します");
        quit.OnClick = Logs("quit");
        Add<TUniEdit>();
    }

    TUniMainMenu& bar = Add<TUniMainMenu>();
    TUniMenuItem& file = bar.Add(u"ファイル(&F)");
    TUniMenuItem& quit = file.Add(u"&Leave and &quit");
};

TEST_F(Menus, AreWorkedByHotKeysAndShortCutsAndShowHints) {
    quit.SetShortCut(QKeySequence("Ctrl+Q"));
    EXPECT_EQ(quit.text(), "Leave and &quit\tCtrl+Q");
    Activate(form);
    Press(Qt::Key_Q, Qt::ControlModifier);
    Press(Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(Eventually([&] { return file.menu()->isVisible(); }));
    Press(Qt::Key_Down);
    EXPECT_EQ(UnicodeApplication().WideHint(), u"終了します");
    Press(Qt::Key_Q);
    EXPECT_THAT(log, ElementsAre("quit", "quit"));
    EXPECT_EQ(UnicodeApplication().WideHint(), u"");
}

TEST_F(Menus, OwnerDrawnItemIsMeasuredDrawnAndClicked) {
    quit.SetOwnerDraw(
        [](TCanvas& canvas, const TRect& rect, bool) {
            canvas.Brush.Color = clRed;
            canvas.FillRect(rect);
        },
        [](TCanvas&, int&, int& height) { height = 50; });
    Activate(form);
    QMenu& menu = *file.menu();
    menu.popup({100, 100});
    const QRect row = menu.actionGeometry(&quit);
    EXPECT_EQ(row.height(), 50);
    EXPECT_EQ(menu.grab().toImage().pixelColor(row.center()), Qt::red);
    ClickOn(menu, row.center());
    EXPECT_THAT(log, ElementsAre("quit"));
}

TEST_F(Menus, ToolBarMakesAButtonOfEachTopItem) {
    bar.Add(u"&Help").OnClick = Logs("help");
    auto& tools = Add<TUniToolBar>();
    tools.AddButton();
    tools.SetMenu(&bar);
    const auto buttons = tools.Buttons();
    tools.SetMenu(&bar);
    ASSERT_EQ(tools.Buttons(), buttons);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->Caption(), u"ファイル(&F)");
    Activate(form);
    ClickOn(*buttons[1]);
    EXPECT_THAT(log, ElementsAre("help"));

    const int first_place = buttons[0]->x();
    buttons[0]->setEnabled(false);
    buttons[0]->SetVisible(false);
    EXPECT_TRUE(Eventually([&] { return buttons[1]->x() == first_place && buttons[0]->isHidden(); }));
    buttons[0]->SetVisible(true);
    EXPECT_FALSE(buttons[0]->isEnabled());
}

using Pages = FormFixture;

TEST_F(Pages, TurnForTheUserUnlessRefused) {
    auto& pages = Add<TUniPageControl>();
    auto &one = pages.AddPage(u"&One"), &two = pages.AddPage(u"&Two"), &hidden = pages.AddPage(u"&Hidden");
    hidden.SetTabVisible(false);
    pages.OnChange = Logs("change");
    Activate(form);
    Press(Qt::Key_T, Qt::AltModifier);
    Press(Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(pages.ActivePage(), &two);
    pages.OnChanging = [](bool& allow) { allow = false; };
    ClickOn(*pages.tabBar(), pages.tabBar()->tabRect(0).center());
    EXPECT_EQ(pages.ActivePage(), &two);
    pages.SetActivePage(&one);
    EXPECT_THAT(log, ElementsAre("change"));
}

TEST_F(Pages, DockedFormLendsItsFirstLineAndItsVisibility) {
    auto& pages = Add<TUniPageControl>();
    pages.AddPage(u"First");
    auto* shown = new TUniForm;
    shown->SetCaption(u"道具");
    shown->show();
    TUniTabSheet& sheet = pages.Dock(*shown);
    EXPECT_EQ(sheet.Caption(), u"道具");
    shown->SetCaption(u"Top\r\nBottom");
    EXPECT_EQ(pages.tabText(1), "Top");
    EXPECT_FALSE(pages.Dock(*new TUniForm).TabVisible());
    EXPECT_EQ(pages.ActivePage(), &sheet);
}

}  // namespace
}  // namespace reelpost::unicode
