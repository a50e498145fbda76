#include <QThread>

#include "image/io/direct_show.h"
#include "image_view_fixtures.h"
#include "platform/graphics/qt_bridge.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

constexpr char kSource[] = "testsrc2=size=160x120:rate=25:duration=2";

/// Frame `index` of the test source, as ffmpeg makes it, in rows of blue, green and red from the top.
std::string SourceFrame(int index) {
    return test::OutputOf({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", kSource, "-vf",
                           "select=eq(n\\," + std::to_string(index) + ")", "-frames:v", "1", "-f", "rawvideo",
                           "-pix_fmt", "bgr24", "-"});
}

std::string FrameOf(const std::string& file, int index) {
    return test::OutputOf({"ffmpeg", "-v", "error", "-i", file, "-vf", "select=eq(n\\," + std::to_string(index) + ")",
                           "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgr24", "-"});
}

std::string RowsOf(const TRasterBitmap& bitmap) {
    std::string rows;
    for (int y = 0; y < bitmap.Height(); ++y)
        rows.append(reinterpret_cast<const char*>(bitmap.RowPointer(y)), size_t(bitmap.Width()) * 3);
    return rows;
}

TEST(CaptureGraph, ShowsGrabsAndRecordsTheTestSourceThenStopsCleanly) {
    const test::TempFolder folder;
    const std::string capture = folder / "capture.avi";
    ShownView shown(240, 180);
    ExposedView& view = *shown.view;
    TRasterDirectShow& graph = view.GetIO().GetDShow();
    graph.VideoInputFilter = TMediaFilter{"lavfi", kSource, {}};
    graph.UseSampleGrabber = true;
    graph.ShowVideo = true;
    graph.CaptureFileName = capture;

    int frames = 0, events = 0;
    const QThread* gui = QThread::currentThread();
    view.OnDShowNewFrame = [&](TComponent* sender) {
        EXPECT_EQ(sender, &view);
        EXPECT_EQ(QThread::currentThread(), gui);
        graph.GrabFrame(*view.GetRasterBitmap());
        ++frames;
        view.Update();
    };
    view.OnDShowEvent = [&](TComponent*) { ++events; };
    graph.OpenGraph();
    ASSERT_TRUE(graph.Connected());
    int width = 0, height = 0;
    std::string subtype;
    graph.QueryVideoSize(width, height, subtype);
    EXPECT_EQ(TSize(width, height), TSize(160, 120));
    EXPECT_EQ(graph.QueryFrameDuration(), 400'000);
    graph.RunGraph();
    EXPECT_EQ(graph.GetState(), 2);
    // The source ends after its two seconds, which the graph reports as an event.
    ASSERT_TRUE(QTest::qWaitFor([&] { return events > 0; }, 20'000));
    EXPECT_EQ(frames, 50);
    // The grabber holds the newest frame, which is the last once the source has ended.
    EXPECT_TRUE(RowsOf(*view.GetRasterBitmap()) == SourceFrame(49));

    // The window shows the last frame, centred.
    const QImage shot = view.grab().toImage();
    const TRasterBitmap& image = *view.GetRasterBitmap();
    for (const TPoint at : {TPoint{0, 0}, TPoint{80, 60}, TPoint{159, 119}}) {
        const QColor shown_color = shot.pixelColor(40 + at.X, 30 + at.Y);
        const TRGB pixel = image.GetPixelRGB(at.X, at.Y);
        EXPECT_EQ(shown_color, QColor(pixel.R, pixel.G, pixel.B)) << at.X << "," << at.Y;
    }

    graph.CloseGraph();
    EXPECT_FALSE(graph.Connected());
    EXPECT_EQ(graph.GetState(), 0);
    const std::string counted =
        test::OutputOf({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=nb_read_frames,codec_name,width", "-of", "csv=p=0", capture});
    EXPECT_EQ(counted, "rawvideo,160,50\n");
    EXPECT_TRUE(FrameOf(capture, 17) == SourceFrame(17));
    // Frames still queued for the closed graph arrive without it, and fire nothing.
    const int seen = frames;
    QCoreApplication::processEvents();
    EXPECT_EQ(frames, seen);
}

}  // namespace
}  // namespace reelpost::image
