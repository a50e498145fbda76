#include <gmock/gmock.h>

#include "built_movie.h"
#include "movie/flash_sound.h"
#include "movie/flash_video.h"
#include "movie/sprite.h"
#include "platform/base/xml_document.h"

namespace reelpost::movie {
namespace {

using namespace swf;
using test::OutputOf;
using test::TempFolder;

/// The codes of the tags that a sprite holds, and how many of each kind.
std::map<int, int> CountsIn(const TSWFDefineSprite& sprite) {
    std::map<int, int> counts;
    for (const auto& tag : sprite.ControlTags) ++counts[CodeOf(*tag)];
    return counts;
}

/// A video of three frames.
Path MakeClip(const TempFolder& folder) {
    const Path flv = folder / "clip.flv";
    OutputOf({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=32x32:rate=12:duration=0.25", "-c:v", "flv",
              "-an", "-y", flv.string()});
    return flv;
}

TEST(SpriteMedia, WritesVideoFramesAndSoundBlocksBeforeEachFrame) {
    const TempFolder folder;
    const Path flv = MakeClip(folder), wav = folder / "tone.wav";
    OutputOf({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=sample_rate=11025:duration=2", "-c:a", "pcm_s16le",
              "-y", wav.string()});

    TFlashMovie movie(0, 0, 64, 64, 12, scPix);
    TFlashVideo& video = movie.AddVideo(flv.string());
    TFlashSprite& sprite = movie.AddSprite();
    TXMLReadWriteSettings settings;
    sprite.ReadFromXML(ParseXml(R"(<Sprite><BackgroundSound File=")" + wav.string() +
                                R"("/><PlaceVideo ID="1" Depth="1"/><Frame Repeat="5"/></Sprite>)"),
                       settings);
    EXPECT_TRUE(sprite.StreamSound);
    ASSERT_EQ(sprite.VideoPlacementCount(), 1);
    EXPECT_EQ(sprite.GetVideoPlacement(0)->GetVideo(), &video);
    EXPECT_EQ(sprite.GetVideoPlacement(0)->StartFrame, 0);
    movie.PlaceObject(sprite, 1);
    movie.ShowFrame();

    auto reader = test::ReadBack(movie);
    const auto& written = test::FirstTag<TSWFDefineSprite>(*reader);
    EXPECT_EQ(written.FrameCount, 5);
    EXPECT_EQ(CodeOf(*written.ControlTags.front()), tagSoundStreamHead2);
    const std::map<int, int> counts = CountsIn(written);
    // Three video frames, looped over five sprite frames, and a block of sound in each.
    EXPECT_EQ(counts.at(tagVideoFrame), 5);
    EXPECT_EQ(counts.at(tagSoundStreamBlock), 5);
    EXPECT_EQ(counts.at(tagShowFrame), 5);
    EXPECT_GE(sprite.MinVersion(), sprite.GetVideoPlacement(0)->MinVersion());

    TFlashSprite& copy = movie.AddSprite();
    copy.Assign(sprite);
    EXPECT_EQ(copy.VideoPlacementCount(), 1);
    EXPECT_TRUE(copy.StreamSound);
}

TEST(SpriteMedia, DefinesAVideoBeforeTheSpriteThatPlaysIt) {
    const TempFolder folder;
    TFlashMovie movie(0, 0, 64, 64, 12, scPix);
    TFlashSprite& sprite = movie.AddSprite();
    TFlashVideo& video = movie.AddVideo(MakeClip(folder).string());
    sprite.PlaceVideo(&video, 1);
    sprite.ShowFrame(3);
    movie.PlaceObject(sprite, 1);
    movie.ShowFrame();

    auto reader = test::ReadBack(movie);
    std::vector<int> codes;
    for (const TSWFTagInfo& entry : reader->Tags) codes.push_back(entry.Code);
    EXPECT_THAT(codes,
                testing::ElementsAre(tagDefineVideoStream, tagDefineSprite, tagPlaceObject2, tagShowFrame, tagEnd));
}

}  // namespace
}  // namespace reelpost::movie
