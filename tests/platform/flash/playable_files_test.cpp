#include "platform/flash/playable_files.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <sstream>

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

    struct FlvTag {
        int type;
        int milliseconds;
        Bytes data;
    };

    /// The picture tags of an FLV, in order.
    static std::vector<FlvTag> PictureTags(const Path& file) {
        const Bytes flv = ReadFileBytes(file);
        std::vector<FlvTag> tags;
        for (size_t at = 13; at + 11 <= flv.size();) {
            const size_t size = flv[at + 1] << 16 | flv[at + 2] << 8 | flv[at + 3];
            const int milliseconds = flv[at + 7] << 24 | flv[at + 4] << 16 | flv[at + 5] << 8 | flv[at + 6];
            if (flv[at] == 9) tags.push_back({9, milliseconds, Bytes(&flv[at + 11], &flv[at + 11 + size])});
            at += 11 + size + 4;
        }
        return tags;
    }

    Path WriteFlv(const std::string& name, const std::vector<FlvTag>& tags) const {
        Bytes flv{'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0};
        const auto push = [&](uint32_t value, int bytes) {
            for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
                flv.push_back(static_cast<uint8_t>(value >> shift));
        };
        for (const FlvTag& tag : tags) {
            push(tag.type, 1);
            push(tag.data.size(), 3);
            push(tag.milliseconds, 3);
            push(tag.milliseconds >> 24, 1);
            push(0, 3);
            flv.insert(flv.end(), tag.data.begin(), tag.data.end());
            push(11 + tag.data.size(), 4);
        }
        return folder_.Write(name, AsText(flv));
    }

    /// An FLV whose MP3 sound has a rate that FLV's header cannot name, as some encoders wrote them: 8 kHz in its
    /// own sound format, any other rate under the 44 kHz mark.
    Path FlvWithMp3At(int rate) {
        std::vector<FlvTag> tags = PictureTags(Clip("picture.flv", {"-c:v", "flv1", "-an"}));
        const Path sound = folder_ / "sound.mp3";
        test::OutputOf({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine", "-t", "4", "-ar",
                        std::to_string(rate), "-c:a", "libmp3lame", "-write_xing", "0", sound});
        const Bytes mp3 = ReadFileBytes(sound);
        const uint8_t format = rate == 8000 ? 0xE2 : 0x2E;
        // One line for each frame: its time, its size and where it lies.
        std::istringstream packets(Probe(sound, "packet=pts_time,size,pos"));
        for (std::string line; std::getline(packets, line);) {
            double seconds = 0;
            size_t size = 0, pos = 0;
            if (std::sscanf(line.c_str(), "%lf,%zu,%zu", &seconds, &size, &pos) != 3) throw std::runtime_error(line);
            if (pos + size > mp3.size()) throw std::runtime_error(line);
            Bytes data{format};
            data.insert(data.end(), mp3.begin() + pos, mp3.begin() + pos + size);
            tags.push_back({8, static_cast<int>(seconds * 1000), std::move(data)});
        }
        std::ranges::stable_sort(tags, {}, &FlvTag::milliseconds);
        return WriteFlv("mp3 at " + std::to_string(rate) + ".flv", tags);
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

TEST_F(PlayableFilesTest, RepacksAnFlvWithoutTheSoundThatFlvCannotBeWrittenWith) {
    PlayableFiles files;
    for (const auto& [rate, streams] : {std::pair{8000, "flv1\n"}, {16000, "flv1\n"}, {22050, "flv1\nmp3\n"}}) {
        SCOPED_TRACE(rate);
        const Path source = FlvWithMp3At(rate);
        ASSERT_EQ(Probe(source, "stream=codec_type"), "video\naudio\n");
        const Path flv = files.Find(source);
        EXPECT_EQ(Probe(flv, "stream=codec_name"), streams);
        EXPECT_EQ(DigestOfPictures(flv), DigestOfPictures(source));
    }
}

TEST_F(PlayableFilesTest, PlaysTwoJoinedRecordingsUpToWhereTheTimeStepsBack) {
    const Path first = Clip("first.flv", {"-c:v", "flv1", "-an"});
    std::vector<FlvTag> tags = PictureTags(first);
    const std::vector<FlvTag> second = PictureTags(Clip("second.flv", {"-c:v", "flv1", "-an", "-t", "2"}));
    tags.insert(tags.end(), second.begin(), second.end());
    PlayableFiles files;
    const Path flv = files.Find(WriteFlv("joined.flv", tags));
    EXPECT_EQ(DigestOfPictures(flv), DigestOfPictures(first));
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

TEST_F(PlayableFilesTest, NamesThePictureThatThePlayerCannotDecode) {
    PlayableFiles files;
    for (const auto& [format, profile] :
         {std::pair{"yuv444p", "High 4:4:4 Predictive"}, {"yuv422p", "High 4:2:2"}, {"yuv420p10le", "High 10"}}) {
        SCOPED_TRACE(format);
        const Path clip = Clip(std::string(format) + ".mp4", {"-c:v", "libx264", "-pix_fmt", format});
        try {
            files.Find(clip);
            ADD_FAILURE() << "No error";
        } catch (const EConvertError& error) {
            EXPECT_THAT(error.what(), testing::AllOf(testing::HasSubstr(profile), testing::HasSubstr(format)));
        }
        // Also where an FLV holds it.
        const Path flv = Clip(std::string(format) + ".flv", {"-c:v", "libx264", "-pix_fmt", format});
        EXPECT_THROW(files.Find(flv), EConvertError);
    }
    for (const char* profile : {"baseline", "main", "high"}) {
        SCOPED_TRACE(profile);
        const Path clip =
            Clip(std::string(profile) + ".mp4", {"-c:v", "libx264", "-profile:v", profile, "-pix_fmt", "yuv420p"});
        EXPECT_NO_THROW(files.Find(clip));
    }
}

}  // namespace
}  // namespace reelpost
