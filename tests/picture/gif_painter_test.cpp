#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "picture/gif_painter.h"
#include "picture/picture_formats.h"
#include "platform/base/memory_stream.h"
#include "platform/base/warning.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/qt_bridge.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace reelpost::picture {
namespace {

using Clock = std::chrono::steady_clock;

constexpr TColor kFrameColors[] = {clRed, clLime, clBlue};

/// Three full frames of one colour each, every one shown for `delay` hundredths, repeated without end.
Path AnimationFile(const test::TempFolder& folder, int delay) {
    TGIFPicture image;
    for (TColor color : kFrameColors) image.GlobalColorMap().Add(color);
    for (int i = 0; i < 3; ++i) {
        auto frame = std::make_unique<TGIFSubImage>(&image);
        if (i == 0) frame->Extensions().Add(std::make_unique<TGIFAppExtNSLoop>(*frame));
        auto control = std::make_unique<TGIFGraphicControlExtension>(*frame);
        control->SetDelay(delay);
        control->SetDisposal(1);
        frame->Extensions().Add(std::move(control));
        frame->SetBounds(0, 0, 40, 30);
        std::fill(frame->Data(), frame->Data() + frame->DataSize(), i);
        image.Add(std::move(frame));
    }
    static_cast<TGIFAppExtNSLoop*>(image.Images()[0]->Extensions()[0])->LoopCount = 0;
    TMemoryStream bytes;
    image.SaveToStream(bytes);
    return folder.Write("animation.gif", AsText(bytes.Data()));
}

/// Shows a picture stretched over itself, as the program's image controls do.
class PictureView : public QWidget {
public:
    explicit PictureView(const Path& file) {
        picture.OnChange = [this] { update(); };
        picture.LoadFromFile(file);
        resize(80, 60);
    }

    TGIFPicture& Gif() { return dynamic_cast<TGIFPicture&>(*picture.Graphic()); }
    TColor Shown() {
        const QImage shot = grab().toImage();
        return ToColor(shot.pixelColor(shot.width() / 2, shot.height() / 2));
    }

    TPicture picture;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        TCanvas canvas(painter);
        canvas.StretchDraw(ToRect(rect()), *picture.Graphic());
    }
};

/// Tells whether the application itself received a request to quit.
class QuitWatcher : public QObject {
public:
    explicit QuitWatcher(bool& seen) : seen_(seen) { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Behind the painter's own watch, so this sees what reaches the application after it.
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
            seen_ = true;
            return true;
        }
        return false;
    }

private:
    bool& seen_;
};

class GifPainter : public testing::Test {
protected:
    void SetUp() override { RegisterPictureFormats(); }
    test::TempFolder folder;
};

TEST_F(GifPainter, PlaysAtItsDelaysOnItsOwnThread) {
    PictureView view(AnimationFile(folder, 5));
    std::vector<std::pair<int, Clock::time_point>> shown;
    std::vector<TColor> seen;
    view.Gif().OnFrameShown = [&](TPersistent& sender) {
        shown.emplace_back(dynamic_cast<TGIFPainter&>(sender).ActiveFrame.load(), Clock::now());
    };
    view.show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!shown.empty()) {
                const TColor color = view.Shown();
                if (seen.empty() || seen.back() != color) seen.push_back(color);
            }
            return shown.size() >= 8;
        },
        20000));
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].first, static_cast<int>(i % 3));
    // A delay of 5 is 60 ms of the painter's 12 ms units; time spent painting is taken off, at most half.
    for (size_t i = 1; i < shown.size(); ++i) {
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(shown[i].second - shown[i - 1].second);
        EXPECT_GE(gap.count(), 30) << "frame " << i;
    }
    const auto total = std::chrono::duration_cast<std::chrono::milliseconds>(shown.back().second - shown[0].second);
    EXPECT_GE(total.count(), 7 * 45);
    // The window followed the frames.
    ASSERT_GE(seen.size(), 3u);
    for (TColor color : seen) EXPECT_TRUE(std::ranges::find(kFrameColors, color) != std::end(kFrameColors));
}

TEST_F(GifPainter, EndsAtOnceWhenDestroyedWhileItWaits) {
    auto view = std::make_unique<PictureView>(AnimationFile(folder, 65535));
    bool first_shown = false;
    view->Gif().OnFrameShown = [&](TPersistent&) { first_shown = true; };
    view->Gif().SpeedPercent = 0;
    view->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first_shown; }, 20000));
    EXPECT_EQ(view->Shown(), clRed);
    // Paused, the painter now waits without end for the next frame: only being woken lets the window go.
    view.reset();
}

TEST_F(GifPainter, PaintsNothingOnceItsCanvasIsGoneAndEndsWhenAskedToCheck) {
    for (bool check : {false, true}) {
        SCOPED_TRACE(check);
        TGIFPicture image;
        image.LoadFromFile(AnimationFile(folder, 1));
        TGIFPaintFlags flags = image.PaintFlags;
        flags += {gpfDirect, gpfRepeatForever};
        if (check) flags += {gpfCheckCanvas};
        int shown = 0;
        image.OnFrameShown = [&](TPersistent&) { ++shown; };
        TBitmap target(40, 30, pf24bit);
        auto canvas = std::make_unique<TCanvas>(target);
        image.StartPainter(nullptr, *canvas, flags, target.Bounds())->Start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown >= 1; }, 20000));
        canvas.reset();
        target.Canvas().SetPixel(20, 15, clWhite);
        const auto ended = [&] {
            std::lock_guard lock(image.PaintersLock());
            return image.ActivePainters().empty();
        };
        if (check) {
            EXPECT_TRUE(QTest::qWaitFor(ended, 20000));
        } else {
            // It plays on, painting nowhere.
            const int before = shown;
            ASSERT_TRUE(QTest::qWaitFor([&] { return shown >= before + 3; }, 20000));
            EXPECT_FALSE(ended());
        }
        EXPECT_EQ(target.Canvas().Pixel(20, 15), clWhite);
    }
}

TEST_F(GifPainter, RestoresWhatLiesBehindThePicture) {
    const Path file = folder / "restore.gif";
    test::OutputOf({"convert-im6", "-dispose",   "none",  "-delay", "5",          "-size",  "80x60",     "xc:skyblue",
                    "-dispose",    "background", "(",     "-size",  "20x20",      "xc:red", "-repage",   "+10+10",
                    ")",           "-dispose",   "none",  "(",      "-size",      "30x15",  "xc:yellow", "-repage",
                    "+40+30",      ")",          "-loop", "0",      file.string()});
    PictureView view(file);
    int shown = 0;
    std::vector<TColor> square;
    view.Gif().OnFrameShown = [&](TPersistent&) {
        ++shown;
        // The red square's place, scaled into the window.
        const QImage shot = view.grab().toImage();
        square.push_back(ToColor(shot.pixelColor(20 * 80 / 80, 20 * 60 / 60)));
    };
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown >= 3; }, 20000));
    EXPECT_EQ(square[1], clRed);
    // Restoring to the background shows what the window has behind the picture, its canvas's brush.
    EXPECT_EQ(square[2], clWhite);
}

/// Four frames of 2 x 2 pixels, with a loop extension in frame `loop_frame` when it is not negative.
std::unique_ptr<TGIFPicture> Passes(int loop_frame, int loop_count) {
    auto image = std::make_unique<TGIFPicture>();
    for (int i = 0; i < 4; ++i) image->GlobalColorMap().Add(RGB(60 * i, 0, 0));
    for (int i = 0; i < 4; ++i) {
        auto frame = std::make_unique<TGIFSubImage>(image.get());
        if (i == loop_frame) {
            auto loop = std::make_unique<TGIFAppExtNSLoop>(*frame);
            loop->LoopCount = loop_count;
            frame->Extensions().Add(std::move(loop));
        }
        frame->SetBounds(0, 0, 2, 2);
        std::fill(frame->Data(), frame->Data() + 4, i);
        image->Add(std::move(frame));
    }
    return image;
}

TEST_F(GifPainter, PlaysThePassesThatItsFlagsAndLoopAsk) {
    struct Case {
        int loop_frame, loop_count;
        bool repeat;
        std::vector<int> frames;
    };
    for (const Case& c : {Case{2, 2, true, {0, 1, 2, 3, 2, 3}}, Case{-1, 0, true, {0, 1, 2, 3}},
                          Case{0, 0, false, {0, 1, 2, 3}}, Case{1, 3, true, {0, 1, 2, 3, 1, 2, 3, 1, 2, 3}}}) {
        SCOPED_TRACE(testing::Message() << "loop in " << c.loop_frame << ", count " << c.loop_count);
        auto image = Passes(c.loop_frame, c.loop_count);
        image->PaintFlags.Set(gpfRepeat, c.repeat);
        image->SpeedPercent = -1;  // no waits
        std::vector<int> shown;
        bool ended = false;
        image->OnFrameShown = [&](TPersistent& sender) {
            shown.push_back(dynamic_cast<TGIFPainter&>(sender).ActiveFrame);
        };
        image->OnAnimationEnd = [&](TPersistent&) { ended = true; };
        TBitmap target(2, 2, pf24bit);
        target.Canvas().StretchDraw(target.Bounds(), *image);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 20000));
        EXPECT_EQ(shown, c.frames);
    }
}

TEST_F(GifPainter, PausesAtSpeedZeroUntilStopped) {
    auto image = Passes(0, 0);
    image->SpeedPercent = 0;
    int shown = 0;
    image->OnFrameShown = [&](TPersistent&) { ++shown; };
    TBitmap target(2, 2, pf24bit);
    target.Canvas().StretchDraw(target.Bounds(), *image);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown == 1; }, 20000));
    EXPECT_FALSE(QTest::qWaitFor([&] { return shown > 1; }, 300));
    image->StopPainting();
    EXPECT_EQ(shown, 1);

    // A painter keeps the speed that the image had when it was made.
    shown = 0;
    TGIFPainter* painter = image->StartPainter(nullptr, target.Canvas(), image->PaintFlags, target.Bounds());
    image->SpeedPercent = 100;
    painter->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown == 1; }, 20000));
    EXPECT_FALSE(QTest::qWaitFor([&] { return shown > 1; }, 300));
    image->StopPainting();
}

TEST_F(GifPainter, WakesWhoeverWaitsForItToEnd) {
    // Without waits the painter ends of itself about when it is stopped: a wake-up that gets lost there hangs the
    // drawing thread, or a thread of its own, that waits for it.
    for (bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere);
        for (int i = 0; i < 200; ++i) {
            auto image = Passes(-1, 0);
            image->PaintFlags.Exclude(gpfRepeat);
            image->SpeedPercent = -1;
            TBitmap target(2, 2, pf24bit);
            target.Canvas().StretchDraw(target.Bounds(), *image);
            if (elsewhere) {
                std::atomic<bool> stopped = false;
                std::thread stopper([&] {
                    image->StopPainting();
                    stopped = true;
                });
                EXPECT_TRUE(QTest::qWaitFor([&] { return stopped.load(); }, 20000));
                stopper.join();
            } else {
                image->StopPainting();
            }
            std::lock_guard lock(image->PaintersLock());
            ASSERT_TRUE(image->ActivePainters().empty());
        }
    }
}

TEST_F(GifPainter, IsStoppedByItsOwnHandlers) {
    PictureView view(AnimationFile(folder, 1));
    int shown = 0;
    // The painter waits for the handler, so stopping must not wait for the painter. A paint that comes after the
    // stop, as a busy display's late exposure does, would start the animation again: the picture stays still then.
    view.Gif().OnFrameShown = [&](TPersistent&) {
        if (++shown != 2) return;
        view.Gif().PaintFlags.Exclude(gpfAnimate);
        view.Gif().StopPainting();
    };
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown == 2; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard lock(view.Gif().PaintersLock());
            return view.Gif().ActivePainters().empty();
        },
        20000));
    EXPECT_EQ(shown, 2);
}

TEST_F(GifPainter, EndsInTheCallerWhenTheApplicationIsToQuit) {
    auto image = Passes(0, 0);
    image->PaintFlags.Exclude(gpfThreaded);
    image->PaintFlags.Include(gpfRepeatForever);
    bool quit_seen = false;
    QuitWatcher watcher(quit_seen);
    int shown = 0;
    image->OnFrameShown = [&](TPersistent&) {
        if (++shown == 2) QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
        if (shown == 3) image->StopPainting();
    };
    TBitmap target(2, 2, pf24bit);
    // Playing without end, it returns only because the application is to quit, which it leaves to the application.
    target.Canvas().StretchDraw(target.Bounds(), *image);
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(quit_seen);
}

TEST_F(GifPainter, HandsWhatEndsItToWhoeverDrew) {
    const std::vector<std::function<void()>> failures{
        [] { throw Exception("The frame cannot be shown"); },
        [] { throw std::runtime_error("The frame cannot be shown"); },
    };
    for (size_t i = 0; i < failures.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<std::string> warnings;
        ScopedWarningHandler catcher([&](const std::string& message) { warnings.push_back(message); });
        PictureView view(AnimationFile(folder, 5));
        view.Gif().OnFrameShow = [&](TPersistent&) { failures[i](); };
        view.show();
        // A threaded painter cannot throw into the window that it paints: the GUI thread reports it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !warnings.empty(); }, 20000));
        EXPECT_EQ(warnings[0], "The frame cannot be shown");

        // Without a thread the animation runs inside the drawing call, which throws it, and the painter is gone.
        view.Gif().PaintFlags.Exclude(gpfThreaded);
        view.Gif().StopPainting();
        TBitmap target(40, 30, pf24bit);
        EXPECT_ANY_THROW(target.Canvas().StretchDraw(target.Bounds(), view.Gif()));
        EXPECT_TRUE(view.Gif().ActivePainters().empty());
        EXPECT_EQ(view.Gif().ScreenPainter, nullptr);
    }
}

/// What another program reads from the clipboard, while this one goes on serving it.
QByteArray ReadClipboard(const QString& target) {
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-o", "-t", target});
    EXPECT_TRUE(QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 20000));
    return xclip.readAllStandardOutput();
}

TEST_F(GifPainter, GoesThroughTheClipboardAsAGifAndAsABitmap) {
    PictureView view(AnimationFile(folder, 5));
    view.Gif().SaveToClipboardFormat();
    const QByteArray targets = ReadClipboard("TARGETS");
    EXPECT_TRUE(targets.contains("image/png")) << targets.toStdString();
    const QByteArray gif = ReadClipboard(kGIFClipboardFormat);
    ASSERT_TRUE(gif.startsWith("GIF89a"));
    EXPECT_EQ(test::OutputOf({"identify-im6", "-format", "%n %w\\n", "gif:-"}, gif.toStdString()).substr(0, 4), "3 40");

    TGIFPicture pasted;
    pasted.LoadFromClipboardFormat();
    EXPECT_EQ(pasted.Images().Count(), 3);
    // Another program's bitmap becomes one frame.
    QGuiApplication::clipboard()->setImage(QImage(5, 4, QImage::Format_RGB32));
    pasted.LoadFromClipboardFormat();
    EXPECT_EQ(pasted.Images().Count(), 1);
    EXPECT_EQ(pasted.Width(), 5);
}

}  // namespace
}  // namespace reelpost::picture
