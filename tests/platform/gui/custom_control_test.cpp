#include "platform/gui/custom_control.h"

#include <gmock/gmock.h>

#include <QScrollBar>
#include <QTest>
#include <thread>

#include "platform/base/exception.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/message_box.h"
#include "support/command.h"

namespace reelpost {
namespace {

using testing::ElementsAre;

struct Recorder : TCustomControl {
    void MouseDown(TMouseButton button, TShiftState shift, TPoint at) override {
        if (button == mbRight) throw Exception("refused");
        log.push_back((shift.Has(ssDouble) ? "double " : "down ") + std::to_string(at.X));
    }
    bool MouseWheel(TScrollBarKind, TShiftState, int delta, TPoint) override { return Note("wheel", delta); }
    bool KeyDown(const KeyStroke& key) override {
        return key.Key == Qt::Key_Tab && Note("tab", key.Shift.Has(ssShift));
    }
    bool KeyPress(char16_t unit) override { return Note("char", unit); }
    void Scrolled(TScrollBarKind, TScrollCode code, int position) override {
        Note(code == scPageDown ? "page" : "other", position);
    }
    void TimerFired(int id) override {
        KillTimer(id);
        Note("timer", id);
    }

    bool Note(const std::string& what, int value) {
        log.push_back(what + " " + std::to_string(value));
        return true;
    }

    std::vector<std::string> log;
};

struct CustomControl : testing::Test {
    void SetUp() override {
        control.resize(200, 200);
        control.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    }

    bool WaitForEntries(size_t count) {
        return QTest::qWaitFor([&] { return control.log.size() >= count; }, 30000);
    }

    Recorder control;
};

TEST_F(CustomControl, GetsRealClicksInClientCoordinates) {
    const TPoint at = control.ClientToScreen({30, 40});
    test::OutputOf({"xdotool", "mousemove", std::to_string(at.X), std::to_string(at.Y), "click", "--repeat", "2",
                    "--delay", "1", "1"});
    ASSERT_TRUE(WaitForEntries(2));
    EXPECT_THAT(control.log, ElementsAre("down 30", "double 30"));
}

TEST_F(CustomControl, SeesTabBeforeTheFocusMovesAndTextAfterKeys) {
    QTest::keyClick(&control, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(&control, 'a');
    EXPECT_THAT(control.log, ElementsAre("tab 1", "char 97"));
}

TEST_F(CustomControl, AddsTouchpadTurnsUpToWholeNotches) {
    for (int turn : {50, 50, 50, 50, 50, -240}) {
        QWheelEvent event({5, 5}, {5, 5}, {}, {0, turn}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(control.viewport(), &event);
    }
    EXPECT_THAT(control.log, ElementsAre("wheel 120", "wheel 120", "wheel -120"));
}

TEST_F(CustomControl, ReportsOnlyTheUsersScrolling) {
    control.SetScrollInfo(sbVertical, {.Range = 250, .Page = 100, .Position = 100});
    control.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_THAT(control.log, ElementsAre("page 150"));
}

TEST_F(CustomControl, RunsTimersAndPostedCallsOnlyWhileItLives) {
    Recorder().Post([&] { control.Note("dead", 0); });
    std::thread([&] { control.Post([&] { control.SetTimer(7, 1); }); }).join();
    ASSERT_TRUE(WaitForEntries(1));
    EXPECT_THAT(control.log, ElementsAre("timer 7"));
}

TEST_F(CustomControl, ShowsWhatAHandlerThrows) {
    std::u16string shown;
    ScopedMessageHandler handler([&](const MessageRequest& request) {
        shown = request.text;
        return mrOk;
    });
    QTest::mouseClick(control.viewport(), Qt::RightButton);
    EXPECT_EQ(shown, u"refused");
}

TEST_F(CustomControl, ShowsItsHintUntilAKeyIsPressed) {
    control.setToolTip("<b>plain</b>");
    QHelpEvent rest(QEvent::ToolTip, {5, 5}, control.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(control.viewport(), &rest);
    ASSERT_NE(ActiveHintWindow(), nullptr);
    EXPECT_EQ(ActiveHintWindow()->Caption(), u"<b>plain</b>");
    QTest::keyClick(&control, Qt::Key_Down);
    EXPECT_EQ(ActiveHintWindow(), nullptr);
}

TEST_F(CustomControl, PaintsInTheThemesColours) {
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Base, QColor(1, 2, 3));
    QApplication::setPalette(dark);
    EXPECT_EQ(control.viewport()->grab().toImage().pixelColor(5, 5), QColor(1, 2, 3));
    QApplication::setPalette(before);
}

TEST(Clipboard, ReadsAnotherProgramsText) {
    test::OutputOf({"xclip", "-selection", "clipboard"}, "日本😀");
    EXPECT_TRUE(QTest::qWaitFor([] { return ClipboardText() == u"日本😀"; }, 30000));
}

}  // namespace
}  // namespace reelpost
