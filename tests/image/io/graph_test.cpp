#include <condition_variable>

#include "fixtures.h"
#include "image/io/direct_show.h"
#include "support/command.h"
#include "support/temp_folder.h"
#include "video_clips.h"

namespace reelpost::image {
namespace {

TEST(MediaGraph, NamesSubtypesAndStandardsFromItsTables) {
    EXPECT_EQ(MediaSubtypeName(*MediaSubtypeOf("RGB24")), "RGB24");
    EXPECT_EQ(MediaSubtypeName(FourCCSubtype("MJPG")), "MJPG");
    EXPECT_EQ(MediaSubtypeName(FourCCSubtype("XYZW")), "");
    EXPECT_EQ(MediaSubtypeName(TGuid{0xE436EB7D}), "");
    EXPECT_FALSE(MediaSubtypeOf("RGB23"));
    EXPECT_EQ(VideoStandardNames(0x11), "NTSC_M PAL_B");
    EXPECT_EQ(VideoStandardNames(0x100000 | 0x80000), "SECAM_L1 PAL_N_COMBO");
    EXPECT_EQ(VideoStandardNames(0), "");
}

TEST(MediaGraph, DoesNothingBeforeItIsBuilt) {
    TRasterDirectShow graph;
    EXPECT_FALSE(graph.Connected());
    EXPECT_EQ(graph.GetState(), 0);
    EXPECT_EQ(graph.QueryDuration(), 0);
    EXPECT_EQ(graph.QueryPosition(), 0);
    EXPECT_EQ(graph.GetTimeUnit(), 0);
    graph.RunGraph();
    EXPECT_EQ(graph.GetState(), 0);
    TRasterBitmap bitmap = Solid(2, 2, clRed);
    graph.GrabFrame(bitmap);
    EXPECT_EQ(bitmap.Size(), (TSize{2, 2}));
}

TEST(MediaGraph, TakesOnlyDevicesAsInputs) {
    const test::TempFolder folder;
    const std::string clip = MakeClip(folder / "clip.mp4", {"-c:v", "libx264", "-pix_fmt", "yuv420p"});
    for (const char* format : {"mov", "concat", "hls", "nonesuch"}) {
        SCOPED_TRACE(format);
        TRasterDirectShow graph;
        graph.VideoInputFilter = TMediaFilter{format, clip};
        graph.UseSampleGrabber = true;
        graph.OpenGraph();
        int width = 0, height = 0;
        std::string subtype;
        graph.QueryVideoSize(width, height, subtype);
        EXPECT_EQ(width, 0);
    }
}

class FileGraph : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new test::TempFolder;
        MakeClip(*folder_ / "clip.mp4", {"-c:v", "libx264", "-g", "10", "-pix_fmt", "yuv420p"});
    }
    static void TearDownTestSuite() { delete std::exchange(folder_, nullptr); }
    static std::string Clip() { return *folder_ / "clip.mp4"; }

    static inline test::TempFolder* folder_ = nullptr;
};

TEST_F(FileGraph, SeeksFrameByFrameAndHandsOutTheFrameThere) {
    TRasterDirectShow graph;
    graph.SourceFileName = Clip();
    graph.UseSampleGrabber = true;
    graph.OpenGraph();
    graph.PauseGraph();
    EXPECT_EQ(graph.GetTimeUnit(), 5);
    EXPECT_EQ(graph.QueryDuration(), 20'000'000);
    graph.SetTimeUnit(6);
    EXPECT_EQ(graph.GetTimeUnit(), 5);
    graph.SetTimeUnit(129);
    ASSERT_EQ(graph.GetTimeUnit(), 1);
    EXPECT_EQ(graph.QueryDuration(), 30);
    EXPECT_EQ(graph.QueryFrameDuration(), 666'667);

    TRasterBitmap bitmap(1, 1, ra8g);
    for (const int frame : {13, 2, 29}) {
        graph.SeekTo(frame);
        EXPECT_EQ(graph.QueryPosition(), frame);
        graph.GrabFrame(bitmap);
        EXPECT_EQ(bitmap.PixelFormat(), ra24RGB);
        EXPECT_TRUE(RowsOf(bitmap) == FfmpegFrame(Clip(), frame)) << frame;
    }

    // The bottom row of a frame comes first, and a buffer must hold all of it.
    const size_t stride = 48 * 3;
    std::vector<uint8_t> frame(stride * 32, 0);
    std::fill_n(frame.begin(), stride, 0xFF);
    graph.CopyGrabberFrame(frame.data(), frame.size() - 1, bitmap);
    EXPECT_TRUE(RowsOf(bitmap) == FfmpegFrame(Clip(), 29));
    graph.CopyGrabberFrame(frame.data(), frame.size(), bitmap);
    EXPECT_EQ(bitmap.RowPointer(31)[0], 0xFF);
    EXPECT_EQ(bitmap.RowPointer(30)[0], 0);
    graph.CloseGraph();
    EXPECT_FALSE(graph.Connected());
    EXPECT_EQ(graph.QueryDuration(), 0);
}

TEST_F(FileGraph, WhatTheConfigurationLeavesOutIsAbsent) {
    const test::TempFolder out;
    struct Case {
        const char* name;
        std::function<void(TRasterDirectShow&)> configure;
    };
    const Case cases[] = {
        {"a disc path wins over the file, and there is no navigator",
         [](TRasterDirectShow& graph) { graph.DVDPath = u"/media/disc"; }},
        {"a compressor takes the grabber's place",
         [](TRasterDirectShow& graph) { graph.VideoCompressorFilter = TMediaFilter{"mjpeg"}; }},
        {"a file name of another protocol is only a file name",
         [](TRasterDirectShow& graph) { graph.SourceFileName = "lavfi:testsrc2"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRasterDirectShow graph;
        graph.SourceFileName = Clip();
        graph.UseSampleGrabber = true;
        graph.CaptureFileName = out / "capture.mkv";
        c.configure(graph);
        graph.OpenGraph();
        EXPECT_TRUE(graph.Connected());
        graph.PauseGraph();
        graph.SeekTo(5);
        TRasterBitmap bitmap = Solid(2, 2, clRed);
        graph.GrabFrame(bitmap);
        EXPECT_EQ(bitmap.Size(), (TSize{2, 2}));
        graph.CloseGraph();
    }
    EXPECT_TRUE(std::filesystem::is_empty(out.Root()));
}

/// Takes the graph's posted calls, from whichever thread, and runs them on the test's.
class Receiver : public AttachableView, public DShowMessageReceiver {
public:
    TColor Background() const override { return clBlack; }
    int DpiX() const override { return 96; }
    int DpiY() const override { return 96; }
    void SetDpiX(int) override {}
    void SetDpiY(int) override {}
    void Update() override {}
    void Post(std::function<void()> call) override {
        const std::lock_guard held(lock_);
        queue_.push_back(std::move(call));
        posted_.notify_all();
    }
    void DShowMessage(uint32_t message, TRasterDirectShow* source) override {
        if (source) ++messages[message];
    }
    /// Runs what comes until `done` holds.
    void RunUntil(const std::function<bool()>& done) {
        while (!done()) {
            std::unique_lock held(lock_);
            posted_.wait(held, [&] { return !queue_.empty(); });
            auto calls = std::exchange(queue_, {});
            held.unlock();
            for (auto& call : calls) call();
        }
    }
    void RunQueued() {
        std::unique_lock held(lock_);
        auto calls = std::exchange(queue_, {});
        held.unlock();
        for (auto& call : calls) call();
    }
    std::map<uint32_t, int> messages;

private:
    std::mutex lock_;
    std::condition_variable posted_;
    std::vector<std::function<void()>> queue_;
};

std::string Probe(const std::string& file) {
    return test::OutputOf({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                           "stream=codec_type,codec_name,nb_read_frames", "-of", "csv=p=0", file});
}

TEST(CaptureGraph, RecordsVideoAndSoundFromDevicesAsFastAsTheyComeWithoutAClock) {
    const test::TempFolder out;
    struct Case {
        const char* file;
        std::optional<TMediaFilter> video_codec;
        const char* probed;
    };
    const Case cases[] = {
        {"plain.avi", std::nullopt, "rawvideo,video,40\npcm_s16le,audio,"},
        {"mjpeg.avi", TMediaFilter{"mjpeg", "", {{"q:v", "3"}}}, "mjpeg,video,40\npcm_s16le,audio,"},
        {"windows.asf", std::nullopt, "wmv2,video,40\nwmav2,audio,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Receiver receiver;
        {
            TRasterDirectShow graph;
            graph.VideoInputFilter = TMediaFilter{"lavfi", "testsrc2=size=64x48:rate=20:duration=2"};
            graph.AudioInputFilter = TMediaFilter{"lavfi", "sine=frequency=440:sample_rate=8000:duration=2"};
            graph.VideoCompressorFilter = c.video_codec;
            graph.UseSampleGrabber = true;
            graph.ClockSource = 1;
            graph.CaptureFileName = out / c.file;
            graph.SetNotifyTarget(&receiver, 8025, 8026);
            graph.OpenGraph();
            graph.RunGraph();
            receiver.RunUntil([&] { return receiver.messages[8026] > 0; });
            EXPECT_EQ(receiver.messages[8025], c.video_codec ? 0 : 40);
            graph.CloseGraph();
        }
        // Messages for a graph that has gone arrive without it.
        receiver.RunQueued();
        EXPECT_THAT(Probe(out / c.file), testing::StartsWith(c.probed));
    }
}

TEST_F(FileGraph, APauseHoldsFramesBackAndLosesNone) {
    Receiver receiver;
    TRasterDirectShow graph;
    graph.SourceFileName = Clip();
    graph.UseSampleGrabber = true;
    // Paced by the file's clock, so that the pause comes long before the end: without a clock all 30 frames, and
    // the end, can be out before the fifth is seen.
    graph.ClockSource = 0;
    graph.SetNotifyTarget(&receiver, 8025, 8026);
    graph.OpenGraph();
    graph.RunGraph();
    receiver.RunUntil([&] { return receiver.messages[8025] >= 5; });
    graph.PauseGraph();
    EXPECT_EQ(graph.GetState(), 1);
    receiver.RunQueued();
    graph.RunGraph();
    receiver.RunUntil([&] { return receiver.messages[8026] > 0; });
    EXPECT_EQ(receiver.messages[8025], 30);
    // At its end a file stays paused on its last frame.
    EXPECT_EQ(graph.GetState(), 1);
    graph.SetTimeUnit(1);
    EXPECT_EQ(graph.QueryPosition(), 29);
}

TEST(CaptureGraph, PlaysAFileToItsEndAlsoWithItsSound) {
    const test::TempFolder folder;
    const std::string clip = folder / "sound.mp4";
    test::OutputOf({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=32x24:rate=10:duration=1", "-f",
                    "lavfi", "-i", "sine=duration=1", "-c:v", "libx264", "-c:a", "aac", "-shortest", clip});
    for (const bool sound : {false, true}) {
        SCOPED_TRACE(sound);
        Receiver receiver;
        TRasterDirectShow graph;
        graph.SourceFileName = clip;
        graph.UseSampleGrabber = true;
        graph.PlayAudio = sound;
        graph.ClockSource = 1;
        graph.SetNotifyTarget(&receiver, 8025, 8026);
        graph.OpenGraph();
        graph.RunGraph();
        receiver.RunUntil([&] { return receiver.messages[8026] > 0; });
        EXPECT_EQ(receiver.messages[8025], 10);
        TRasterBitmap bitmap;
        graph.GrabFrame(bitmap);
        EXPECT_TRUE(RowsOf(bitmap) == FfmpegFrame(clip, 9));
    }
}

}  // namespace
}  // namespace reelpost::image
