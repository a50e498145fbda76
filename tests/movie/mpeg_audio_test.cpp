#include <gtest/gtest.h>

#include "movie/flash_movie.h"
#include "movie/flash_sound.h"
#include "movie/media/mpeg_audio.h"
#include "platform/base/file_stream.h"
#include "saved_movie.h"
#include "support/command.h"
#include "support/locations.h"
#include "support/temp_folder.h"

namespace reelpost::movie {
namespace {

using test::OutputOf;
using test::TempFolder;

struct Packet {
    uint32_t position, size;
    friend bool operator==(const Packet&, const Packet&) = default;
};

/// The audio frames that ffprobe finds.
std::vector<Packet> ProbedPackets(const Path& file) {
    std::vector<Packet> packets;
    std::istringstream lines(OutputOf({"ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                                       "packet=pos,size", "-of", "csv=p=0", file.string()}));
    // The size comes first; some lines carry side data.
    unsigned size = 0, position = 0;
    for (std::string line; std::getline(lines, line);)
        if (std::sscanf(line.c_str(), "%u,%u", &size, &position) == 2) packets.push_back({position, size});
    return packets;
}

double ProbedDuration(const Path& file) {
    return std::stod(
        OutputOf({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file.string()}));
}

std::vector<Packet> AudioFrames(const TMPEGaudio& mpeg) {
    std::vector<Packet> packets;
    for (const TMP3FrameInfo& frame : mpeg.Frames())
        if (frame.IsAudio) packets.push_back({frame.Position, frame.Size});
    return packets;
}

struct Mp3Case {
    std::string name;
    int rate, channels;
    std::vector<std::string> options;
    int samples_per_frame;
    /// The rate has an SWF code, so that the movie plays the sound at its speed.
    bool streams = true;
};

Path MakeMp3(const TempFolder& folder, const Mp3Case& param) {
    const Path mp3 = folder / (param.name + ".mp3");
    std::vector<std::string> arguments{"ffmpeg",
                                       "-v",
                                       "error",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "sine=frequency=523:sample_rate=" + std::to_string(param.rate) + ":duration=3",
                                       "-ac",
                                       std::to_string(param.channels),
                                       "-c:a",
                                       "libmp3lame"};
    arguments.insert(arguments.end(), param.options.begin(), param.options.end());
    arguments.insert(arguments.end(), {"-y", mp3.string()});
    OutputOf(arguments);
    return mp3;
}

const std::vector<Mp3Case> kMp3Cases{
    Mp3Case{"Cbr44", 44100, 2, {"-b:a", "128k"}, 1152},
    Mp3Case{"VbrWithTags",
            44100,
            2,
            {"-q:a", "4", "-id3v2_version", "3", "-write_id3v1", "1", "-metadata", "title=Tone"},
            1152},
    Mp3Case{"Mpeg2Mono22", 22050, 1, {"-b:a", "48k"}, 576},
    Mp3Case{"Mpeg2At24", 24000, 2, {"-b:a", "64k"}, 576, false},
    Mp3Case{"Mpeg1At32", 32000, 1, {"-b:a", "64k", "-write_xing", "0"}, 1152, false},
    Mp3Case{"Mpeg25At11", 11025, 1, {"-b:a", "32k"}, 576}};

/// Rates without an SWF code play at the nearest one, so only those with one keep their duration in a movie.
std::vector<Mp3Case> StreamedCases() {
    std::vector<Mp3Case> cases;
    std::ranges::copy_if(kMp3Cases, std::back_inserter(cases), &Mp3Case::streams);
    return cases;
}

class Mp3File : public testing::TestWithParam<Mp3Case> {};
class Mp3Stream : public testing::TestWithParam<Mp3Case> {};

TEST_P(Mp3File, ListsTheFramesThatFfprobeFinds) {
    TempFolder folder;
    const Path mp3 = MakeMp3(folder, GetParam());
    TFileStream file(mp3, fmOpenRead);
    TMPEGaudio mpeg;
    ASSERT_TRUE(mpeg.LoadFromStream(file));
    ASSERT_TRUE(mpeg.FirstFrame().Found);
    EXPECT_EQ(AudioFrames(mpeg), ProbedPackets(mp3));
    EXPECT_EQ(mpeg.SampleRate(), GetParam().rate);
    EXPECT_EQ(mpeg.FirstFrame().SamplesPerFrame(), GetParam().samples_per_frame);
    EXPECT_NEAR(mpeg.Duration(), ProbedDuration(mp3), 0.05);

    // A second load describes the second file alone.
    TFileStream again(mp3, fmOpenRead);
    mpeg.LoadFromStream(again);
    EXPECT_EQ(AudioFrames(mpeg), ProbedPackets(mp3));
}

TEST_P(Mp3Stream, StreamsAndPlacesItsOwnFrames) {
    TempFolder folder;
    const Path mp3 = MakeMp3(folder, GetParam());
    TFlashMovie movie(0, 0, 20, 20, 12, swf::scPix);
    movie.GetBackgroundSound().LoadFromFile(mp3.string());
    movie.AddSound(mp3.string()).StartSound();
    movie.ShowFrame(36);
    const Path swf = SavedMovie(movie, folder);
    EXPECT_NEAR(ProbedDuration(swf), ProbedDuration(mp3), 1 / 12.0);
    OutputOf({"ffmpeg", "-v", "error", "-i", swf.string(), "-f", "null", "-"});

    const std::string description = OutputOf({"python3", (test::SourceFolder() / "tests/movie/swf_sound.py").string(),
                                              swf.string(), (folder / "event.mp3").string()});
    EXPECT_EQ(description.substr(0, 2), "2 ");
    const std::string event = folder.Read("event.mp3"), source = folder.Read(mp3.filename());
    const std::vector<Packet> packets = ProbedPackets(mp3);
    const uint32_t first = packets.front().position, end = packets.back().position + packets.back().size;
    EXPECT_NE(source.find(event), std::string::npos);
    EXPECT_TRUE(event.ends_with(source.substr(first, end - first)));
}

INSTANTIATE_TEST_SUITE_P(Kinds, Mp3File, testing::ValuesIn(kMp3Cases),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Kinds, Mp3Stream, testing::ValuesIn(StreamedCases()),
                         [](const auto& info) { return info.param.name; });

TEST(Mp3File, ReadsBothTagKinds) {
    TempFolder folder;
    const Path mp3 = folder / "tagged.mp3";
    OutputOf({"ffmpeg",
              "-v",
              "error",
              "-f",
              "lavfi",
              "-i",
              "sine=duration=1",
              "-c:a",
              "libmp3lame",
              "-id3v2_version",
              "3",
              "-write_id3v1",
              "1",
              "-metadata",
              "title=A title",
              "-metadata",
              "artist=Someone",
              "-metadata",
              "track=7/9",
              "-metadata",
              "album=An album",
              "-y",
              mp3.string()});
    TFileStream file(mp3, fmOpenRead);
    TMPEGaudio mpeg;
    mpeg.LoadFromStream(file);
    EXPECT_TRUE(mpeg.ID3v2().Exists);
    EXPECT_EQ(mpeg.ID3v2().Title, "A title");
    EXPECT_EQ(mpeg.ID3v2().Artist, "Someone");
    EXPECT_EQ(mpeg.ID3v2().Track, 7u);
    EXPECT_TRUE(mpeg.ID3v1().Exists);
    EXPECT_EQ(mpeg.ID3v1().Version, 2);
    EXPECT_EQ(mpeg.ID3v1().Track, 7);
    EXPECT_EQ(mpeg.ID3v1().Album, "An album");
    EXPECT_EQ(AudioFrames(mpeg), ProbedPackets(mp3));
    EXPECT_EQ(mpeg.FrameInfo(0).Position, mpeg.ID3v2().Size + mpeg.FirstFrame().Position);
}

TEST(Mp3File, FramesFoundInTheMiddleKeepTheirFilePositions) {
    TempFolder folder;
    const Path mp3 = MakeMp3(folder, {"Plain", 44100, 1, {"-b:a", "96k", "-write_xing", "0"}, 1152});
    const std::string sound = folder.Read(mp3.filename());
    const Path padded = folder.Write("padded.mp3", std::string(5000, '\0') + sound);
    TFileStream file(padded, fmOpenRead);
    TMPEGaudio mpeg;
    mpeg.LoadFromStream(file);
    ASSERT_TRUE(mpeg.FirstFrame().Found);
    const std::vector<Packet> probed = ProbedPackets(padded), listed = AudioFrames(mpeg);
    ASSERT_FALSE(listed.empty());
    EXPECT_GE(listed.front().position, (5000u + sound.size()) / 2);
    const auto start = std::find(probed.begin(), probed.end(), listed.front());
    ASSERT_NE(start, probed.end());
    EXPECT_TRUE(std::equal(listed.begin(), listed.end(), start, probed.end()));
}

TEST(Mp3File, RefusesFreeFormatAndFindsNothingInNoise) {
    Bytes frames;
    for (int i = 0; i < 2000; ++i) frames.insert(frames.end(), {0xFF, 0xFB, 0x00, 0x00});
    TMemoryStream free_format(frames);
    TMPEGaudio mpeg;
    EXPECT_TRUE(mpeg.LoadFromStream(free_format));
    EXPECT_FALSE(mpeg.FirstFrame().Found);
    EXPECT_EQ(mpeg.FrameCount(), 0);
}

/// An ID3v2.3 tag holding a track number frame, followed by a few bytes that are not MPEG audio.
Bytes TaggedNoise(const std::string& track) {
    const std::string text = std::string(1, '\0') + track;
    std::string frame = "TRCK" + std::string{'\0', '\0', '\0', char(text.size()), '\0', '\0'} + text;
    const std::string header = std::string("ID3\x03\0\0\0\0\0", 9) + char(frame.size());
    const std::string tag = header + frame + std::string(200, 'x');
    return Bytes(tag.begin(), tag.end());
}

TEST(Mp3File, TrackNumbersAreWholeIntegersAndTagsGoWithNoSound) {
    const std::pair<std::string, uint32_t> kTracks[] = {{"7/9", 7},  {"12", 12}, {" 3 ", 3},
                                                        {"7abc", 0}, {"-1", 0},  {"x/2", 0}};
    for (const auto& [text, track] : kTracks) {
        TMemoryStream stream(TaggedNoise(text));
        TID3v2 tag;
        tag.LoadFromStream(stream);
        EXPECT_TRUE(tag.Exists);
        EXPECT_EQ(tag.Track, track) << text;
    }
    // Without a frame the file is described as nothing at all.
    TMemoryStream stream(TaggedNoise("1"));
    TMPEGaudio mpeg;
    EXPECT_TRUE(mpeg.LoadFromStream(stream));
    EXPECT_FALSE(mpeg.FirstFrame().Found);
    EXPECT_FALSE(mpeg.ID3v2().Exists);
    EXPECT_EQ(mpeg.FileLength(), 0u);
}

}  // namespace
}  // namespace reelpost::movie
