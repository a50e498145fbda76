#include "platform/flash/playable_files.h"

#include <gmock/gmock.h>

#include "platform/base/exception.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace reelpost {
namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

class PlayableFilesTest : public testing::Test {
protected:
    /// Four seconds of moving picture with a tone.
    Path Clip(const std::string& name, const Arguments& codecs) {
        Arguments command{"ffmpeg", "-v",    "error", "-y",   "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=10",
                          "-f",     "lavfi", "-i",    "sine", "-t", "4"};
        command.insert(command.end(), codecs.begin(), codecs.end());
        command.push_back(folder_ / name);
        test::OutputOf(command);
        return folder_ / name;
    }

    static std::string Probe(const Path& file, const std::string& entries) {
        return test::OutputOf({"ffprobe", "-v", "error", "-show_entries", entries, "-of", "csv=p=0", file});
    }

    static std::string DigestOfPictures(const Path& file) {
        return test::OutputOf(
            {"ffmpeg", "-v", "error", "-i", file, "-an", "-fps_mode", "passthrough", "-f", "md5", "-"});
    }

    test::TempFolder folder_;
};

TEST_F(PlayableFilesTest, RepacksAnMp4WithTheSamePicturesAndTheSoundThatFlvCanHold) {
    PlayableFiles files;
    for (const auto& [sound, streams] : {std::pair{"aac", "h264\naac\n"}, {"mp3", "h264\nmp3\n"}, {"ac3", "h264\n"}}) {
        SCOPED_TRACE(sound);
        const Path mp4 = Clip(std::string("rtmp: #%é ") + sound + ".mp4", {"-c:v", "libx264", "-c:a", sound});
        const Bytes before = ReadFileBytes(mp4);
        const Path flv = files.Find(mp4);
        EXPECT_EQ(Probe(flv, "format=format_name"), "flv\n");
        EXPECT_EQ(Probe(flv, "stream=codec_name"), streams);
        EXPECT_NEAR(std::stod(Probe(flv, "format=duration")), 4, 0.3);
        EXPECT_EQ(DigestOfPictures(flv), DigestOfPictures(mp4));
        EXPECT_TRUE(ReadFileBytes(mp4) == before);
    }
}

TEST_F(PlayableFilesTest, HandsOverOtherFilesAndCutsLargeVideosShort) {
    const Path flv = Clip("a.flv", {"-c:v", "flv1"});
    const Path list = folder_.Write("list.xml", std::string(50'000, ' '));
    EXPECT_EQ(PlayableFiles().Find(list), list);

    PlayableFiles small({.file_size = 30'000});
    EXPECT_THROW(small.Find(list), EOutOfResources);
    for (const Path& video : {flv, Clip("a.mp4", {"-c:v", "libx264"})}) {
        const Path cut = small.Find(video);
        EXPECT_LT(fs::file_size(cut), 45'000u);
        EXPECT_THAT(std::stod(Probe(cut, "format=duration")), testing::AllOf(testing::Gt(0.3), testing::Lt(3)));
    }
}

TEST_F(PlayableFilesTest, KeepsACopyUntilItsSourceChangesOrRoomRunsOut) {
    const Path a = Clip("a.mp4", {});
    fs::copy_file(a, folder_ / "b.mp4");
    Path latest;
    {
        PlayableFiles files({.cache_size = static_cast<int64_t>(fs::file_size(a)) * 5 / 2});
        const Path of_a = files.Find(a);
        const Path of_b = files.Find(folder_ / "b.mp4");
        EXPECT_EQ(files.Find(a), of_a);

        fs::last_write_time(a, fs::last_write_time(a) + std::chrono::seconds(1));
        latest = files.Find(a);
        EXPECT_NE(latest, of_a);
        EXPECT_TRUE(fs::exists(of_a));
        EXPECT_FALSE(fs::exists(of_b));
    }
    EXPECT_FALSE(fs::exists(latest.parent_path()));
}

TEST_F(PlayableFilesTest, RefusesWhatCannotPlayAndStopsWhenAsked) {
    PlayableFiles files;
    EXPECT_THROW(files.Find(Clip("other codec.mp4", {"-c:v", "mpeg4"})), EConvertError);
    EXPECT_THROW(files.Find(Clip("sound.mp4", {"-vn"})), EConvertError);

    const Path clip = Clip("a.mp4", {});
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(files.Find(clip, stop.get_token()), EAbort);
    fs::resize_file(clip, fs::file_size(clip) / 2);
    EXPECT_THROW(files.Find(clip), EConvertError);
}

}  // namespace
}  // namespace reelpost
