#include "fixtures.h"
#include "loopback_server.h"
#include "support/command.h"
#include "support/locations.h"
#include "support/temp_folder.h"
#include "video_clips.h"

namespace reelpost::image {
namespace {

class Frames : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new test::TempFolder;
        MakeClip(*folder_ / "mjpeg.avi", {"-c:v", "mjpeg"});
        MakeClip(*folder_ / "raw.avi", {"-c:v", "rawvideo", "-pix_fmt", "bgr24"});
        MakeClip(*folder_ / "raw555.avi", {"-c:v", "rawvideo", "-pix_fmt", "rgb555le"});
        // Key frames every ten frames, and frames that come before others that they refer to.
        MakeClip(*folder_ / "h264.mp4", {"-c:v", "libx264", "-g", "10", "-bf", "2", "-pix_fmt", "yuv420p"});
    }
    static void TearDownTestSuite() { delete std::exchange(folder_, nullptr); }
    static std::string Clip(const char* name) { return *folder_ / name; }

    TImageIO io_;
    static inline test::TempFolder* folder_ = nullptr;
};

// Forward, back across key frames, and twice the same.
constexpr int kOrder[] = {0, 7, 13, 12, 29, 3, 3, 20, 21};

TEST_F(Frames, EachFrameIsFfmpegsOwnWhateverTheOrder) {
    for (const char* name : {"mjpeg.avi", "raw.avi", "raw555.avi", "h264.mp4"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(io_.OpenMediaFile(Wide(Clip(name))), 30);
        EXPECT_EQ(io_.FormatParams().Width, 48);
        for (const int index : kOrder) {
            io_.LoadFromMediaFile(index);
            ASSERT_FALSE(io_.AbortFlag()) << index;
            EXPECT_EQ(io_.FormatParams().ImageIndex, index);
            EXPECT_TRUE(RowsOf(*io_.TargetBitmap()) == FfmpegFrame(Clip(name), index)) << index;
        }
        EXPECT_EQ(io_.FormatParams().MediaFrameDelay, 67);
        io_.LoadFromMediaFile(30);
        EXPECT_TRUE(io_.AbortFlag());
    }
}

// Among them containers that stamp only some packets with their time, or seek by the time of decoding.
TEST_F(Frames, ReadsTheUsualContainers) {
    const test::TempFolder folder;
    const std::pair<const char*, std::vector<std::string>> clips[] = {
        {"clip.mkv", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}},
        {"clip.wmv", {"-c:v", "wmv2"}},
        {"clip.mpg", {"-c:v", "mpeg2video"}},
        {"clip.flv", {"-c:v", "flv"}},
        {"clip.ts", {"-c:v", "mpeg2video"}},
        {"h264.ts", {"-c:v", "libx264", "-g", "10", "-bf", "2", "-pix_fmt", "yuv420p"}},
    };
    for (const auto& [name, codec] : clips) {
        SCOPED_TRACE(name);
        const std::string clip = MakeClip(folder / name, codec);
        ASSERT_EQ(io_.OpenMediaFile(Wide(clip)), 30);
        for (const int index : kOrder) {
            io_.LoadFromMediaFile(index);
            ASSERT_FALSE(io_.AbortFlag()) << index;
            EXPECT_TRUE(RowsOf(*io_.TargetBitmap()) == FfmpegFrame(clip, index)) << index;
        }
    }
}

TEST_F(Frames, AviFramesReportTheirDelayAndDepth) {
    int finishes = 0;
    io_.OnFinishWork = [&](TComponent*) { ++finishes; };
    struct Case {
        const char* name;
        int bits_per_sample;
    };
    for (const auto& [name, bits_per_sample] : {Case{"raw.avi", 8}, Case{"raw555.avi", 5}, Case{"mjpeg.avi", 8}}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(io_.OpenAVIFile(Wide(Clip(name))), 30);
        io_.LoadFromAVIFrame(13);
        EXPECT_FALSE(io_.AbortFlag());
        EXPECT_TRUE(RowsOf(*io_.TargetBitmap()) == FfmpegFrame(Clip(name), 13));
        EXPECT_EQ(io_.FormatParams().AVIFrameDelay, 67);
        EXPECT_EQ(io_.FormatParams().AVIFrameCount, 30);
        EXPECT_EQ(io_.FormatParams().BitsPerSample, bits_per_sample);
        EXPECT_EQ(io_.FormatParams().SamplesPerPixel, 3);
    }
    EXPECT_EQ(finishes, 3);

    // The extension alone leads LoadFromFile to the frame of the image index.
    io_.FormatParams().SetImageIndex(21);
    io_.LoadFromFile(Wide(Clip("raw.avi")));
    EXPECT_EQ(io_.FormatParams().FileType, ioAVI);
    EXPECT_TRUE(RowsOf(*io_.TargetBitmap()) == FfmpegFrame(Clip("raw.avi"), 21));
    io_.FormatParams().SetImageIndex(0);
    io_.LoadFromFileAuto(Wide(Clip("mjpeg.avi")));
    EXPECT_TRUE(RowsOf(*io_.TargetBitmap()) == FfmpegFrame(Clip("mjpeg.avi"), 0));
}

TEST_F(Frames, WhatIsNotThereFinishesWithTheFlagAndLeavesTheImage) {
    int finishes = 0;
    io_.OnFinishWork = [&](TComponent*) { ++finishes; };
    io_.TargetBitmap()->Assign(Solid(3, 2, clLime));
    const test::TempFolder folder;
    const std::string broken = folder.Write("broken.avi", "RIFF\x10\0\0\0AVI LIST");
    const std::string truncated = folder.Write("cut.avi", test::OutputOf({"head", "-c", "3000", Clip("raw.avi")}));
    const auto fails = [&](const std::function<void()>& load) {
        finishes = 0;
        load();
        EXPECT_TRUE(io_.AbortFlag());
        EXPECT_EQ(finishes, 1);
        EXPECT_EQ(io_.TargetBitmap()->Size(), (TSize{3, 2}));
    };
    fails([&] { io_.LoadFromAVIFrame(0); });
    fails([&] { io_.LoadFromFile(Wide(broken)); });
    fails([&] { io_.LoadFromFile(Wide(truncated)); });
    fails([&] { io_.LoadFromFile(Wide(folder / "missing.avi")); });
    ASSERT_EQ(io_.OpenAVIFile(Wide(Clip("raw.avi"))), 30);
    for (const int index : {30, -1}) fails([&] { io_.LoadFromAVIFrame(index); });

    EXPECT_EQ(io_.OpenMediaFile(Wide(broken)), 0);
    EXPECT_TRUE(io_.AbortFlag());
    // Another protocol's name is still only the name of a file.
    EXPECT_EQ(io_.OpenMediaFile(u"lavfi:testsrc2"), 0);
    io_.LoadFromMediaFile(0);
    EXPECT_TRUE(io_.AbortFlag());
    EXPECT_EQ(io_.TargetBitmap()->Size(), (TSize{3, 2}));
}

TEST_F(Frames, AMediaFileNeverOpensWhatItNames) {
    const test::TempFolder folder;
    folder.Write("segment.ts",
                 test::OutputOf({"ffmpeg", "-v", "error", "-i", Clip("h264.mp4"), "-c", "copy", "-f", "mpegts", "-"}));
    std::filesystem::copy(Clip("mjpeg.avi"), folder / "clip.avi");
    const LoopbackServer server({"http", folder.Root(), folder / "headers.log"});
    folder.Write("remote.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\n" +
                                    server.At("http", "/segment.ts", "user:secret@127.0.0.1") + "\n#EXT-X-ENDLIST\n");
    folder.Write("local.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nsegment.ts\n#EXT-X-ENDLIST\n");
    // A list of files that widens what the files in it may open.
    const std::string list = "ffconcat version 1.0\nfile remote.m3u8\noption protocol_whitelist file,http,tcp\n";
    folder.Write("list.avi", list);
    folder.Write("local.avi", "ffconcat version 1.0\nfile clip.avi\n");
    for (const char* name : {"list.avi", "local.avi", "local.m3u8", "remote.m3u8"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(io_.OpenMediaFile(Wide(folder / name)), 0);
        EXPECT_EQ(io_.OpenAVIFile(Wide(folder / name)), 0);
    }
    // The server logs every request it gets.
    EXPECT_FALSE(std::filesystem::exists(folder / "headers.log"));
    // The segment itself is a media file like any other.
    EXPECT_EQ(io_.OpenMediaFile(Wide(folder / "segment.ts")), 30);
}

TEST_F(Frames, ImageConvertTakesAFrameOfAMediaFile) {
    const test::TempFolder out;
    const auto convert = [&](const std::string& input) {
        return test::RunCommand({test::BuildFolder() / "tools/image-convert", input, out / "frame.bmp"});
    };
    ASSERT_EQ(convert(Clip("h264.mp4") + "::17").status, 0);
    TImageIO judge;
    judge.LoadFromFile(Wide(out / "frame.bmp"));
    EXPECT_TRUE(RowsOf(*judge.TargetBitmap()) == FfmpegFrame(Clip("h264.mp4"), 17));
    const test::CommandResult failed = convert(Clip("h264.mp4") + "::30");
    EXPECT_EQ(failed.status, 1);
    EXPECT_THAT(failed.errors, testing::HasSubstr("Cannot load"));

    // A damaged video has the libraries log line after line: the tool says only what it says itself.
    std::string damaged = out.Read(Clip("h264.mp4"));
    for (size_t at = damaged.size() / 2; at < damaged.size(); at += 50) damaged[at] = static_cast<char>(~damaged[at]);
    const test::CommandResult quiet = convert(out.Write("damaged.mp4", damaged).string() + "::25");
    EXPECT_EQ(quiet.errors.find(" @ 0x"), std::string::npos) << quiet.errors;
}

}  // namespace
}  // namespace reelpost::image
