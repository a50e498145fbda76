#include "platform/flash/shockwave_flash.h"

#include <gmock/gmock.h>

#include <QLineEdit>
#include <QScreen>
#include <QTcpServer>
#include <QTest>
#include <QWebEngineView>
#include <csignal>

#include "platform/base/scope_exit.h"
#include "platform/base/text.h"
#include "platform/flash/web_engine.h"
#include "player_resources.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace reelpost {
namespace {

/// Long, so that only a fault runs into it and a busy machine does not.
constexpr int kPatience = 90'000;

/// Runs a true event loop: the page waits for this thread in every frame, and `QTest::qWaitFor` sleeps.
bool Eventually(const std::function<bool()>& condition) {
    for (const QDeadlineTimer deadline(kPatience); !deadline.hasExpired();) {
        if (condition()) return true;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return false;
}

bool IsNear(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())}) < 40;
}

/// What the display shows, which is more than the widgets can tell.
QColor ScreenColor(QPoint point) {
    return QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1).toImage().pixelColor(0, 0);
}

class ShockwaveFlashTest : public testing::Test {
protected:
    void SetUp() override {
        window_.setGeometry(100, 100, 640, 400);
        edit_.setGeometry(0, 370, 200, 24);
        flash_.resize(640, 360);
        flash_.ScaleMode = fsmNoScale;
        flash_.AllowFullScreen = true;
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_, kPatience));
        edit_.setFocus();
        folder_.Write("site/my #1.swf", AsText(kPlayerResources.Get("Simplicity")));
    }

    /// Lists one video, with sound, that shows each of two colours for a second.
    void List(const std::string& name, const std::string& codec, const std::string& first, const std::string& second) {
        const std::string graph = "color=" + first + ":160x90:d=1[a];color=" + second + ":160x90:d=1[b];[a][b]concat";
        test::OutputOf({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", graph, "-f", "lavfi", "-i", "sine=d=2",
                        "-c:v", codec, folder_ / "site" / name});
        folder_.Write("site/my #1.xml", "<videolist><video><file>" + name + "</file></video></videolist>");
    }

    void Preview() {
        flash_.SetMovie(u" ");
        flash_.SetMovie((folder_ / "site/my #1.swf").u16string());
        flash_.Reload();
    }

    QColor Picture() const { return ScreenColor(flash_.mapToGlobal(QPoint(100, 100))); }
    bool Shows(QColor color) const {
        return Eventually([&] { return IsNear(Picture(), color); });
    }

    QWebEnginePage& Page() const { return *flash_.findChild<QWebEngineView*>()->page(); }

    /// What an expression or a promise comes to in the frame that plays the movie.
    QString Evaluate(const QString& expression) const {
        const QString mark = QString::number(++evaluations_) + ": ";
        Page().runJavaScript(QString("Promise.resolve(shown.contentWindow.eval(`%1`))"
                                     ".then(value => document.title = '%2' + value)")
                                 .arg(expression, mark));
        EXPECT_TRUE(Eventually([&] { return Page().title().startsWith(mark); }));
        return Page().title().mid(mark.size());
    }

    bool CanFetch(const QString& url) const {
        return Evaluate("fetch('" + url + "').then(() => 'yes', () => 'no')") == "yes";
    }

    /// Clicks a button of the bar with the real mouse. `solid` is a point within its icon, counted from the middle.
    void Press(int x, QPoint solid) {
        const QPoint button = flash_.mapToGlobal(QPoint(x, 342));
        test::OutputOf({"xdotool", "mousemove", std::to_string(button.x()), std::to_string(button.y())});
        // The bar may have hidden itself; the button lights up once it is back under the mouse.
        ASSERT_TRUE(Eventually([&] {
            test::OutputOf({"xdotool", "mousemove_relative", "1", "0", "mousemove_relative", "--", "-1", "0"});
            return IsNear(ScreenColor(button + solid), QColor(0x0099FF));
        }));
        test::OutputOf({"xdotool", "click", "1"});
    }

    mutable int evaluations_ = 0;
    test::TempFolder folder_;
    QWidget window_;
    QLineEdit edit_{&window_};
    TShockwaveFlash flash_{&window_};
};

TEST_F(ShockwaveFlashTest, PlaysEachKindOfVideoInOneEngineAndLeavesTheWindowAlone) {
    const WId window = window_.winId();
    List("a #%?é.mp4", "libx264", "red", "blue");
    Preview();
    ASSERT_TRUE(Shows(Qt::red) && Shows(Qt::blue));
    const qint64 process = Page().renderProcessPid();

    List("b.flv", "flv1", "yellow", "cyan");
    Preview();
    ASSERT_TRUE(Shows(Qt::yellow) && Shows(Qt::cyan));

    List("b.flv", "libx264", "magenta", "lime");
    flash_.Reload();
    ASSERT_TRUE(Shows(Qt::magenta) && Shows(Qt::green));

    EXPECT_EQ(Page().renderProcessPid(), process);
    EXPECT_EQ(window_.winId(), window);
    EXPECT_TRUE(edit_.hasFocus());

    flash_.SetMovie(u" ");
    EXPECT_TRUE(Shows(window_.palette().window().color()));
}

TEST_F(ShockwaveFlashTest, NeverShowsAnEmptyPageBetweenTwoMovies) {
    List("a.flv", "flv1", "red", "red");
    Preview();
    ASSERT_TRUE(Shows(Qt::red));
    List("b.flv", "flv1", "blue", "blue");
    Preview();
    EXPECT_TRUE(Eventually([&] {
        const QColor picture = Picture();
        EXPECT_FALSE(IsNear(picture, window_.palette().window().color()));
        return IsNear(picture, Qt::blue);
    }));
}

TEST_F(ShockwaveFlashTest, ReachesOnlyTheMoviesFolder) {
    List("a.flv", "flv1", "red", "red");
    const Path secret = folder_.Write("site-secret/key.txt", "secret");
    std::filesystem::create_symlink(secret, folder_ / "site/link.txt");
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    Preview();
    ASSERT_TRUE(Shows(Qt::red));

    EXPECT_TRUE(CanFetch("movie/a.flv"));
    const QString secret_path = secret.c_str();
    for (const QString& url :
         QStringList{"movie/..%2Fsite-secret/key.txt", "movie/link.txt", "movie/" + secret_path,
                     "file://" + secret_path, QString("http://127.0.0.1:%1/").arg(server.serverPort())}) {
        EXPECT_FALSE(CanFetch(url)) << url.toStdString();
    }
    EXPECT_FALSE(server.hasPendingConnections());
}

TEST_F(ShockwaveFlashTest, MutesFillsTheScreenAndComesBackOnEscape) {
    List("a.flv", "flv1", "red", "red");
    Preview();
    ASSERT_TRUE(Shows(Qt::red));
    Press(454, {-3, 0});
    EXPECT_TRUE(Eventually([&] { return Evaluate("player.ruffle().volume") == "0"; }));

    Press(620, {5, 5});
    const QPoint outside_window(1200, 600);
    ASSERT_TRUE(Eventually([&] { return IsNear(ScreenColor(outside_window), Qt::red); }));
    // A click gives the movie the keyboard, as a viewer's would.
    test::OutputOf({"xdotool", "mousemove", "600", "300", "click", "1"});
    ASSERT_TRUE(
        Eventually([&] { return QApplication::focusWidget() != nullptr && QApplication::focusWidget() != &edit_; }));
    test::OutputOf({"xdotool", "key", "Escape"});
    EXPECT_TRUE(Eventually([&] { return !IsNear(ScreenColor(outside_window), Qt::red); }));
    EXPECT_TRUE(Shows(Qt::red));
}

TEST_F(ShockwaveFlashTest, OutlivesItsProcessAndAnEngineThatCannotStart) {
    List("a.flv", "flv1", "red", "red");
    {
        qputenv("QTWEBENGINEPROCESS_PATH", (folder_ / "missing").c_str());
        ScopeExit restore([] { qunsetenv("QTWEBENGINEPROCESS_PATH"); });
        EXPECT_FALSE(IsFlashAvailable());
        Preview();
        EXPECT_TRUE(Shows(Qt::black));
    }
    EXPECT_TRUE(IsFlashAvailable());
    Preview();
    ASSERT_TRUE(Shows(Qt::red));

    const auto process = static_cast<pid_t>(Page().renderProcessPid());
    ASSERT_GT(process, 0);
    ::kill(process, SIGKILL);
    ASSERT_TRUE(Shows(Qt::black));
    Preview();
    EXPECT_TRUE(Shows(Qt::red));
}

}  // namespace
}  // namespace reelpost
