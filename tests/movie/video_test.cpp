#include <cstring>

#include <gtest/gtest.h>

#include "movie/flash_movie.h"
#include "movie/flash_video.h"
#include "platform/base/file_stream.h"
#include "platform/base/xml_document.h"
#include "saved_movie.h"
#include "support/command.h"
#include "support/temp_folder.h"
#include "swf/tags/placement_tags.h"
#include "swf/tags/video_tags.h"

namespace reelpost::movie {
namespace {

using test::OutputOf;
using test::TempFolder;

constexpr int kFrames = 10;

/// The size and digest of every decoded video frame, which do not depend on the container's clock.
std::vector<std::string> FrameDigests(const Path& file) {
    std::vector<std::string> digests;
    std::istringstream lines(
        OutputOf({"ffmpeg", "-v", "error", "-i", file.string(), "-map", "0:v", "-f", "framemd5", "-"}));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        const size_t hash = line.rfind(','), size = line.rfind(',', hash - 1);
        digests.push_back(line.substr(size + 1));
    }
    return digests;
}

std::string FrameKinds(const Path& file) {
    return OutputOf({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "frame=key_frame", "-of",
                     "csv=p=0", file.string()});
}

struct FlvCase {
    std::string name;
    std::vector<std::string> options;
    bool mp3 = false;
    /// ffmpeg reads this codec from FLV files only, so the movie's frames are not decoded.
    bool decodable_in_movie = true;
};

class FlvVideo : public testing::TestWithParam<FlvCase> {};

TEST_P(FlvVideo, PlaysTheFramesOfTheFile) {
    TempFolder folder;
    const Path flv = folder / "video.flv";
    std::vector<std::string> arguments{"ffmpeg",
                                       "-v",
                                       "error",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "testsrc=size=96x64:rate=12:duration=" + std::to_string(kFrames / 12.0),
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "sine=sample_rate=22050:duration=1"};
    arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
    arguments.insert(arguments.end(), {"-g", "4", "-shortest", "-y", flv.string()});
    OutputOf(arguments);

    TFlashMovie movie(0, 0, 96, 64, 12, swf::scPix);
    TFlashVideo& video = movie.AddVideo(flv.string());
    EXPECT_EQ(video.Data().Width(), 96);
    EXPECT_EQ(video.Data().Height(), 64);
    TFlashPlaceVideo& placement = movie.PlaceVideo(video, 1);
    placement.Loop = false;
    placement.WithSound = GetParam().mp3;
    movie.ShowFrame(video.Data().VideoFrameCount());
    const Path swf = SavedMovie(movie, folder);
    EXPECT_EQ(movie.Version(), video.MinVersion());
    const std::vector<std::string> expected = FrameDigests(flv);
    EXPECT_EQ(expected.size(), size_t(video.Data().VideoFrameCount()));
    if (!GetParam().decodable_in_movie) return;
    EXPECT_EQ(FrameDigests(swf), expected);
    EXPECT_EQ(FrameKinds(swf), FrameKinds(flv));
    if (GetParam().mp3) {
        const std::string streams =
            OutputOf({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", swf.string()});
        EXPECT_NE(streams.find("mp3"), std::string::npos) << streams;
        OutputOf({"ffmpeg", "-v", "error", "-i", swf.string(), "-map", "0:a", "-f", "null", "-"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, FlvVideo,
    testing::Values(FlvCase{"Sorenson", {"-map", "0:v", "-c:v", "flv"}},
                    FlvCase{"SorensonWithMp3", {"-c:v", "flv", "-c:a", "libmp3lame", "-ar", "22050"}, true},
                    FlvCase{"ScreenVideo", {"-map", "0:v", "-c:v", "flashsv"}},
                    FlvCase{"ScreenVideoWithAdpcm", {"-c:v", "flashsv", "-c:a", "adpcm_swf"}},
                    FlvCase{"ScreenVideo2", {"-map", "0:v", "-c:v", "flashsv2"}, false, false}),
    [](const auto& info) { return info.param.name; });

TEST(FlvVideo, LoopsAndWritesTheSameMovieTwice) {
    TempFolder folder;
    const Path flv = folder / "short.flv";
    OutputOf({"ffmpeg",
              "-v",
              "error",
              "-f",
              "lavfi",
              "-i",
              "testsrc=size=32x32:rate=12:duration=0.25",
              "-f",
              "lavfi",
              "-i",
              "sine=sample_rate=22050:duration=0.25",
              "-c:v",
              "flv",
              "-c:a",
              "libmp3lame",
              "-ar",
              "22050",
              "-shortest",
              "-y",
              flv.string()});
    TFlashMovie movie(0, 0, 32, 32, 12, swf::scPix);
    TFlashVideo& video = movie.AddVideo(flv.string());
    ASSERT_EQ(video.Data().VideoFrameCount(), 3);
    movie.ShowFrame(2);
    TFlashPlaceVideo& placement = movie.PlaceVideo(video, 1);
    EXPECT_EQ(placement.StartFrame, 2);
    placement.WithSound = true;
    movie.ShowFrame(7);
    movie.MakeStream();
    const Bytes first(movie.GetBodyStream().Data().begin(), movie.GetBodyStream().Data().end());
    movie.MakeStream();
    EXPECT_EQ(Bytes(movie.GetBodyStream().Data().begin(), movie.GetBodyStream().Data().end()), first);
    EXPECT_EQ(MovieTags(movie).All<swf::TSWFDefineVideoStream>().at(0)->NumFrames, 7);
    const Path swf = SavedMovie(movie, folder);
    // Each placed frame has a number of its own, as players need, and shows the file's frames round and round.
    const std::vector<std::string> source = FrameDigests(flv), played = FrameDigests(swf);
    ASSERT_EQ(source.size(), 3u);
    ASSERT_EQ(played.size(), 7u);
    for (size_t i = 0; i < played.size(); ++i) EXPECT_EQ(played[i], source[i % 3]) << i;
    const std::string body(first.begin(), first.end());
    size_t frames = 0;
    // VideoFrame tags, code 61 in the long form, then the stream id and the frame number.
    for (size_t at = body.find("\x7F\x0F"); at != std::string::npos; at = body.find("\x7F\x0F", at + 1)) {
        if (uint8_t(body[at + 8]) == frames && body[at + 9] == 0) ++frames;
    }
    EXPECT_EQ(frames, 7u);
}

/// An FLV tag of the given type and data.
std::string Tag(uint8_t type, const std::string& data, uint32_t time = 0) {
    const uint32_t size = uint32_t(data.size());
    std::string tag{char(type),
                    char(size >> 16),
                    char(size >> 8),
                    char(size),
                    char(time >> 16),
                    char(time >> 8),
                    char(time),
                    '\0',
                    '\0',
                    '\0',
                    '\0'};
    tag += data;
    const uint32_t total = uint32_t(tag.size());
    return tag + std::string{char(total >> 24), char(total >> 16), char(total >> 8), char(total)};
}

std::string AmfString(const std::string& text) { return std::string{char(text.size() >> 8), char(text.size())} + text; }

std::string AmfNumber(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    std::string out;
    for (int i = 7; i >= 0; --i) out += char(bits >> (8 * i));
    return out;
}

TEST(FLVData, OnlyOnMetaDataDescribesTheFile) {
    const std::string metadata = "\x02" + AmfString("onMetaData") + std::string("\x08\0\0\0\0", 5) +
                                 AmfString("width") + '\0' + AmfNumber(320) + AmfString("height") + '\0' +
                                 AmfNumber(240) + std::string("\0\0\x09", 3);
    const std::string cue_point = "\x02" + AmfString("onCuePoint") + "\x03" + AmfString("name") + "\x02" +
                                  AmfString("chapter") + std::string("\0\0\x09", 3);
    const std::string vp6_key_frame = std::string("\x14\x00\x00\x00\x04\x03\x02", 7);
    const std::string file = std::string("FLV\x01\x01\0\0\0\x09\0\0\0\0", 13) + Tag(18, metadata) + Tag(18, cue_point) +
                             Tag(9, vp6_key_frame) + Tag(9, std::string("\x24\x00\x11\x22", 4), 83);
    TempFolder folder;
    const Path path = folder.Write("vp6.flv", file);
    TFLVData flv(path.string());
    ASSERT_NE(flv.MetaData(), nullptr);
    EXPECT_EQ(flv.CodecId(), 4);
    EXPECT_EQ(flv.Width(), 320);
    EXPECT_EQ(flv.Height(), 240);
    ASSERT_EQ(flv.VideoFrameCount(), 2);
    EXPECT_EQ(flv.VideoFrame(1).FrameType, 2);
    EXPECT_EQ(flv.VideoFrame(1).TimeStamp, 83u);
    EXPECT_EQ(flv.VideoFrame(1).Size, 3u);

    // Without metadata the VP6 header gives the size in macroblocks.
    TFLVData bare(
        folder.Write("bare.flv", std::string("FLV\x01\x01\0\0\0\x09\0\0\0\0", 13) + Tag(9, vp6_key_frame)).string());
    EXPECT_EQ(bare.Width(), 16 * 3);
    EXPECT_EQ(bare.Height(), 16 * 4);
    // A stated size past the end of the file is cut there.
    TFLVData cut(folder
                     .Write("cut.flv",
                            std::string("FLV\x01\x01\0\0\0\x09\0\0\0\0", 13) + Tag(9, vp6_key_frame).substr(0, 11 + 5))
                     .string());
    ASSERT_EQ(cut.VideoFrameCount(), 1);
    EXPECT_EQ(cut.VideoFrame(0).Size, 4u);
    TFLVData not_flv(folder.Write("not.flv", "FLX").string());
    EXPECT_EQ(not_flv.VideoFrameCount(), 0);
}

/// A Screen video FLV of two frames, the second an inter frame.
std::string TwoFrameScreenVideo() {
    const std::string key = std::string("\x13\x00\x20\x00\x20", 5), inter = std::string("\x23\x00\x20\x00\x20", 5);
    return std::string("FLV\x01\x01\0\0\0\x09\0\0\0\0", 13) + Tag(9, key) + Tag(9, inter, 83);
}

TEST(FlvVideo, PlacedFromItsDescriptionAndFoundByName) {
    TempFolder folder;
    const Path flv = folder.Write("screen.flv", TwoFrameScreenVideo());
    TFlashMovie movie(0, 0, 32, 32, 12, swf::scPix);
    TFlashVideo& video = movie.AddVideo(flv.string());
    swf::TXMLReadWriteSettings settings;
    video.ReadFromXML(ParseXml(R"(<Video IDStr="clip" Depth="3" X="5" Y="7"/>)"), settings);
    ASSERT_EQ(movie.VideoPlacementCount(), 1);
    TFlashPlaceVideo& placed = *movie.GetVideoPlacement(0);
    EXPECT_EQ(placed.GetDepth(), 3);
    EXPECT_EQ(placed.Character(), &video);
    EXPECT_EQ(placed.Tag().GetMatrix().GetRec().TranslateX, 5 * 20);
    EXPECT_EQ(placed.Tag().GetMatrix().GetRec().TranslateY, 7 * 20);

    // A name that a placement has already met carries its depth beside the id.
    movie.NameList["clip"] = uint32_t{9} << 16 | video.GetCharacterId();
    TFlashPlaceVideo by_name(&movie, 2, nullptr);
    by_name.ReadFromXML(ParseXml(R"(<PlaceObject2 Depth="2" IDStr="clip"><Matrix X="1" Y="2"/></PlaceObject2>)"),
                        settings);
    EXPECT_EQ(by_name.GetVideo(), &video);
    EXPECT_EQ(by_name.GetCharacterId(), video.GetCharacterId());
    EXPECT_EQ(by_name.Tag().GetMatrix().GetRec().TranslateX, 20);
    TFlashPlaceVideo unknown(&movie, 2, nullptr);
    EXPECT_THROW(unknown.ReadFromXML(ParseXml(R"(<PlaceObject2 Depth="2" IDStr="other"/>)"), settings), Exception);

    // Each frame is a placement of its own at that position: ratio 0 first, then moves to the frame's ratio.
    movie.ShowFrame(2);
    const MovieTags tags(movie);
    const std::vector<const swf::TSWFPlaceObject2*> placements = tags.All<swf::TSWFPlaceObject2>();
    ASSERT_EQ(placements.size(), 2u);
    EXPECT_FALSE(placements[0]->Move);
    EXPECT_EQ(placements[0]->Ratio, 0);
    EXPECT_TRUE(placements[1]->Move);
    EXPECT_EQ(placements[1]->Ratio, 1);
    for (const auto* tag : placements) {
        EXPECT_EQ(tag->Depth, 3);
        ASSERT_TRUE(tag->Matrix.has_value());
        EXPECT_EQ(tag->Matrix->GetRec().TranslateX, 100);
    }
}

TEST(FlvVideo, PlacedWithoutAPositionStandsAtTheTopLeftCorner) {
    TempFolder folder;
    const Path flv = folder.Write("screen.flv", TwoFrameScreenVideo());
    struct Case {
        const char* element;
        int x;
    };
    for (const Case& c : {Case{R"(<Video Depth="4"/>)", 0}, Case{R"(<Video Depth="4" X="6"/>)", 6 * 20}}) {
        SCOPED_TRACE(c.element);
        TFlashMovie movie(0, 0, 32, 32, 12, swf::scPix);
        TFlashVideo& video = movie.AddVideo(flv.string());
        swf::TXMLReadWriteSettings settings;
        video.ReadFromXML(ParseXml(c.element), settings);
        ASSERT_EQ(movie.VideoPlacementCount(), 1);
        movie.ShowFrame();
        const MovieTags tags(movie);
        const auto placements = tags.All<swf::TSWFPlaceObject2>();
        ASSERT_EQ(placements.size(), 1u);
        EXPECT_EQ(placements[0]->Depth, 4);
        const swf::TSWFMatrixRec at = placements[0]->Matrix ? placements[0]->Matrix->GetRec() : swf::TSWFMatrixRec{};
        EXPECT_EQ(at.TranslateX, c.x);
        EXPECT_EQ(at.TranslateY, 0);
    }
}

TEST(FlvVideo, ClearingTheMovieForgetsItsMedia) {
    TempFolder folder;
    TFlashMovie movie(0, 0, 32, 32, 12, swf::scPix);
    TFlashVideo& video = movie.AddVideo(folder.Write("screen.flv", TwoFrameScreenVideo()).string());
    movie.PlaceVideo(video, 1);
    movie.AddImage("");
    movie.AddSound("");
    movie.Clear();
    EXPECT_EQ(movie.Videos().Count(), 0);
    EXPECT_EQ(movie.Images().Count(), 0);
    EXPECT_EQ(movie.Sounds().Count(), 0);
    EXPECT_EQ(movie.VideoPlacementCount(), 0);
    movie.ShowFrame();
    movie.MakeStream();
    EXPECT_EQ(movie.FrameCount, 1);
}

TEST(FlvVideo, RefusesAFileThatNoPlayerWouldShowNamingItsCodec) {
    TempFolder folder;
    const auto made = [&](const std::string& name, const std::vector<std::string>& options) {
        const Path flv = folder / name;
        std::vector<std::string> arguments{"ffmpeg", "-v", "error"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {"-y", flv.string()});
        OutputOf(arguments);
        return flv;
    };
    const std::vector<std::string> picture{"-f", "lavfi", "-i", "testsrc=size=32x32:rate=12:duration=0.25"};
    const std::vector<std::string> tone{"-f", "lavfi", "-i", "sine=sample_rate=22050:duration=0.25"};
    auto with = [](std::vector<std::string> options, const std::vector<std::string>& more) {
        options.insert(options.end(), more.begin(), more.end());
        return options;
    };
    const std::pair<Path, std::string> cases[] = {
        {made("h264.flv", with(picture, {"-c:v", "libx264"})), "is H.264 (AVC), which a movie cannot embed"},
        {made("h264-aac.flv", with(with(picture, tone), {"-c:v", "libx264", "-c:a", "aac"})), "is H.264 (AVC)"},
        {made("aac.flv", with(tone, {"-c:a", "aac"})), "holds no video, and its sound is AAC"},
        {folder.Write("empty.flv", std::string("FLV\x01\x05\0\0\0\x09\0\0\0\0", 13)), "holds no video or sound frames"},
        {folder.Write("text.flv", "not a video"), "holds no video or sound frames"},
    };
    for (const auto& [flv, message] : cases) {
        TFlashMovie movie(0, 0, 32, 32, 12, swf::scPix);
        try {
            movie.AddVideo(flv.string());
            ADD_FAILURE() << flv << " was taken";
        } catch (const EVideoError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(flv.filename().string()), std::string::npos) << error.what();
        }
        EXPECT_EQ(movie.Videos().Count(), 0);
    }
    // Sound alone that a movie can stream is a video too.
    TFlashMovie movie(0, 0, 32, 32, 12, swf::scPix);
    EXPECT_GT(movie.AddVideo(made("mp3.flv", with(tone, {"-c:a", "libmp3lame"})).string()).Data().AudioFrameCount(), 0);
}

}  // namespace
}  // namespace reelpost::movie
