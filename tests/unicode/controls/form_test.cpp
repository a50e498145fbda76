#include <QStatusBar>

#include "form_fixture.h"
#include "platform/base/memory_stream.h"
#include "platform/gui/hint_window.h"
#include "support/command.h"
#include "unicode/controls/containers.h"
#include "unicode/controls/edit.h"
#include "unicode/controls/glyph_buttons.h"
#include "unicode/controls/label.h"

namespace reelpost::unicode {
namespace {

using Form = FormFixture;

TEST_F(Form, TitleReachesTheWindowSystem) {
    form.SetCaption(u"動画の一覧 [*]");
    Activate(form);
    EXPECT_EQ(OutputOf({"xprop", "-id", std::to_string(form.winId()), "_NET_WM_NAME"}),
              "_NET_WM_NAME(UTF8_STRING) = \"動画の一覧 [*]\"\n");
}

TEST_F(Form, KeepsThePlaceThatItWasGiven) {
    form.move(30, 40);
    Activate(form);
    EXPECT_EQ(form.pos(), QPoint(30, 40));
}

TEST_F(Form, ReturnEscapeAndClosingEndTheModalState) {
    Add<TUniEdit>();
    Add<TUniBitBtn>().SetKind(bkYes);
    Add<TUniBitBtn>().SetKind(bkNo);
    WhenModal([](QWidget&) { Press(Qt::Key_Return); });
    EXPECT_EQ(form.ShowModal(), mrYes);
    WhenModal([](QWidget&) { Press(Qt::Key_Escape); });
    EXPECT_EQ(form.ShowModal(), mrNo);
    WhenModal([](QWidget& window) { window.close(); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(Form, ClickHandlerCanTakeTheResultBack) {
    auto& ok = Add<TUniBitBtn>();
    ok.SetKind(bkOK);
    ok.OnClick = [&] {
        form.SetModalResult(mrNone);
        QTimer::singleShot(50, &form, [&] { form.SetModalResult(mrRetry); });
    };
    WhenModal([&](QWidget&) { ClickOn(ok); });
    EXPECT_EQ(form.ShowModal(), mrRetry);
}

TEST_F(Form, HintsAreInheritedSplitAndNameTheShortCut) {
    auto& panel = Add<TUniPanel>();
    panel.setMinimumSize(200, 60);
    panel.SetHint(u"<b>短い|The long one");
    auto* button = new TUniButton(&panel);
    auto& status = Add<QStatusBar>();
    TUniAction action;
    action.SetShortCut(QKeySequence("Ctrl+Shift+Del"));
    button->SetAction(&action);
    Activate(form);

    QHelpEvent rest(QEvent::ToolTip, {2, 2}, button->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(button, &rest);
    ASSERT_NE(ActiveHintWindow(), nullptr);
    EXPECT_EQ(ActiveHintWindow()->Caption(), u"<b>短い (Shift+Ctrl+Del)");
    CancelHint();

    const auto shows_after_move = [&](QPoint place, const char* text) {
        QCursor::setPos(place);
        QDeadlineTimer patience(60000);
        // The hint follows only when the program has nothing else to do.
        QTimer wake;
        wake.start(10);
        while (status.currentMessage() != text && !patience.hasExpired())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return status.currentMessage() == text;
    };
    EXPECT_TRUE(shows_after_move(button->mapToGlobal(QPoint(5, 5)), "The long one"));
    EXPECT_TRUE(shows_after_move({0, 0}, ""));
}

TEST_F(Form, ClientFollowsItsActionOnlyWhileTheirTextsAreEqual) {
    TUniAction action;
    action.SetCaption(u"再生");
    action.OnExecute = Logs("execute");
    auto &follower = Add<TUniButton>(), &renamed = Add<TUniButton>();
    auto &named = Add<TUniButton>(u"Button1"), &own = Add<TUniButton>(u"Mine");
    named.setObjectName("Button1");
    follower.SetAction(&action);
    renamed.SetAction(&action);
    named.SetAction(&action, true);
    own.SetAction(&action, true);
    renamed.SetCaption(u"By hand");
    renamed.SetHint(u"Own hint");
    action.SetCaption(u"停止");
    action.SetHint(u"Stops");
    EXPECT_THAT((std::array{follower.Caption(), renamed.Caption(), named.Caption(), own.Caption()}),
                ElementsAre(u"停止", u"By hand", u"停止", u"Mine"));
    EXPECT_EQ(follower.Hint(), u"Stops");
    EXPECT_EQ(renamed.Hint(), u"Own hint");

    Activate(form);
    ClickOn(renamed);
    action.OnUpdate = [&] { action.SetEnabled(false); };
    form.UpdateActions();
    ClickOn(follower);
    EXPECT_THAT(log, ElementsAre("execute"));
}

TEST_F(Form, ActionAndClientMayGoInEitherOrder) {
    auto action = std::make_unique<TUniAction>();
    auto &first = Add<TUniButton>(), &second = Add<TUniButton>();
    first.SetAction(action.get());
    second.SetAction(action.get());
    delete &first;
    action->SetCaption(u"Still here");
    action.reset();
    EXPECT_EQ(second.Caption(), u"Still here");
    EXPECT_EQ(second.Action(), nullptr);
}

Bytes Entry(std::string_view name, std::string_view value) {
    const std::string entry = char(name.size()) + std::string(name) + std::string(value) + '\0';
    return {entry.begin(), entry.end()};
}

TEST_F(Form, PasswordCharacterIsStoredWideUnlessItIsTheDefault) {
    using namespace std::string_view_literals;
    auto& edit = Add<TUniEdit>(u"abc");
    const auto stored = [&] {
        TMemoryStream stream;
        TWriter(stream).WriteProperties(edit);
        stream.SetPosition(0);
        return stream.ReadToEnd();
    };
    const auto load = [&](Bytes bytes) {
        TMemoryStream stream(std::move(bytes));
        TReader(stream).ReadProperties(edit);
    };
    EXPECT_EQ(stored(), Bytes{0});
    const Bytes bullet = Entry("PasswordCharW", "\x12\1\0\0\0\xCF\x25"sv);
    load(bullet);
    EXPECT_EQ(edit.displayText(), "●●●");
    EXPECT_EQ(stored(), bullet);

    load(Entry("PasswordChar_UTF7", "\6\5+Jjo-"));
    load(Entry("TextW", "\6\3old"));
    EXPECT_EQ(edit.displayText(), "☺☺☺");
    EXPECT_EQ(edit.Text(), u"abc");
    EXPECT_THROW(load(Entry("PasswordCharW", "\6\2**")), EReadError);
    EXPECT_THROW(load(Entry("PasswordCharW", "\2\1")), EReadError);
}

}  // namespace
}  // namespace reelpost::unicode
