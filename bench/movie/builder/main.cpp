#include <functional>
#include <random>
#include <vector>

#include "movie/flash_movie.h"
#include "movie/flash_text.h"
#include "movie/shape.h"
#include "movie/sprite.h"
#include "platform/base/file_stream.h"
#include "platform/base/zlib_stream.h"
#include "support/comparison.h"

namespace reelpost::movie {
namespace {

constexpr int kEdgesPerShape = 100;
constexpr std::u16string_view kWords[] = {
    u"Reelpost ",           u"video ",     u"player ", u"\u0436\u0438\u0432\u043E ",
    u"\u03C6\u03C9\u03C2 ", u"published ", u"frame ",  u"Quartz "};

/// Coordinates drawn in advance, so that the timing leaves out the random numbers.
const std::vector<int>& Deltas() {
    static const std::vector<int> deltas = [] {
        std::mt19937 random;
        std::vector<int> values(1 << 16);
        for (int& value : values) value = static_cast<int>(random() % 1200) - 600;
        return values;
    }();
    return deltas;
}

/// A static text of a few words for each shape.
void AddTexts(TFlashMovie& movie, int count, const std::function<int()>& delta) {
    TFlashFont& font = movie.AddFont();
    font.Name = "DejaVu Sans";
    font.Device = false;
    font.SetSize(240);
    for (int t = 0; t < count; ++t) {
        std::u16string text;
        for (int w = 0; w < 3; ++w) text += kWords[(delta() + 600) % std::size(kWords)];
        TFlashText& added = movie.AddText(text, 0xFF000000, &font, TPoint{5000 + delta(), 5000 + delta()}, 0);
        movie.PlaceObject(added, static_cast<uint16_t>(t + 1));
    }
}

/// A compressed movie of `shapes` shapes of lines and curves and as many texts, built and saved.
Bytes Build(int shapes) {
    const std::vector<int>& deltas = Deltas();
    size_t next = 0;
    const auto delta = [&] { return deltas[next++ & (deltas.size() - 1)]; };
    const auto color = [&] { return 0xFF000000 | static_cast<uint32_t>(delta() * 7919); };
    TFlashMovie movie(0, 0, 10000, 10000, 24, swf::scTwips);
    movie.SetCompressed(true);
    for (int s = 0; s < shapes; ++s) {
        TFlashShape& shape = movie.AddShape();
        shape.AddSolidFill(color());
        shape.SetLineStyle(20, color());
        TFlashEdges& edges = shape.Edges();
        edges.MoveTo(delta(), delta());
        for (int e = 0; e < kEdgesPerShape; ++e) {
            if (e % 3 == 0) {
                edges.LineDelta(delta(), delta());
            } else {
                edges.CurveDelta(delta(), delta(), delta(), delta());
            }
        }
        shape.CalcBounds();
        movie.PlaceObject(shape, static_cast<uint16_t>(shapes + s + 1));
    }
    AddTexts(movie, shapes, delta);
    movie.ShowFrame();
    movie.MakeStream();
    TMemoryStream file;
    movie.SaveToStream(file);
    return file.Take();
}

Bytes BodyOf(const Bytes& file) {
    return Inflate(ByteSpan(file).subspan(swf::TBasedSWFStream::kPlainHeaderSize), 1 << 30);
}

double AgainstZlib() {
    const Bytes body = BodyOf(Build(1000));
    return bench::TimeRatio([] { Build(1000); }, [&] { Deflate(body); });
}

/// A movie holds fewer characters than that, so each shape is placed twice, in two frames.
constexpr int kPlacements = 100000;

/// Half the shapes come before the sprite and half after it, which their first placements then move ahead of it.
void PlaceInSprite() {
    TFlashMovie movie(0, 0, 10000, 10000, 24, swf::scTwips);
    std::vector<TFlashShape*> shapes;
    for (int i = 0; i < kPlacements / 4; ++i) shapes.push_back(&movie.AddRectangle(0, 0, 10, 10));
    TFlashSprite& sprite = movie.AddSprite();
    for (int i = 0; i < kPlacements / 4; ++i) shapes.push_back(&movie.AddRectangle(0, 0, 10, 10));
    for (int frame = 0; frame < 2; ++frame) {
        for (size_t i = 0; i < shapes.size(); ++i) sprite.PlaceObject(*shapes[i], static_cast<uint16_t>(i + 1));
        sprite.ShowFrame();
    }
}

void PlaceInMovie() {
    TFlashMovie movie(0, 0, 10000, 10000, 24, swf::scTwips);
    std::vector<TFlashShape*> shapes;
    for (int i = 0; i < kPlacements / 2; ++i) shapes.push_back(&movie.AddRectangle(0, 0, 10, 10));
    for (int frame = 0; frame < 2; ++frame) {
        for (size_t i = 0; i < shapes.size(); ++i) movie.PlaceObject(*shapes[i], static_cast<uint16_t>(i + 1));
        movie.ShowFrame();
    }
}

double Growth() {
    return bench::TimeRatio([] { Build(10000); }, [] { Build(1000); }, 3) / 10;
}

}  // namespace
}  // namespace reelpost::movie

int main(int argc, char** argv) {
    using namespace reelpost::movie;
    return reelpost::bench::RunComparisons(
        argc, argv,
        {
            {"movie: building 100,000 edges in 1,000 shapes and 1,000 texts, compressed / zlib alone", 1.5,
             AgainstZlib},
            {"movie: time per shape and text, 10 times as many / as few", 1.25, Growth},
            {"movie: placing 100,000 shapes in a sprite / on the movie's timeline", 1.5,
             [] { return reelpost::bench::TimeRatio(PlaceInSprite, PlaceInMovie, 3); }},
        });
}
