// Plays an enhanced or old-style metafile into a picture, or converts it into a movie:
// metafile-convert [--width N] IN OUT.png|OUT.swf
// The picture or stage has the metafile's own size at 96 dots per inch unless a width is given; white shows
// where nothing draws.

#include <QImage>
#include <cstdio>
#include <string>

#include "movie/canvas/flash_canvas.h"
#include "movie/flash_movie.h"
#include "platform/base/atomic_file.h"
#include "platform/base/number_text.h"
#include "platform/base/warning.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/qt_bridge.h"

using namespace reelpost;

namespace {

/// Pictures larger than this on a side are refused: they are damaged or hostile.
constexpr int kMaxSide = 16000;

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

/// A one-frame movie of the stage's size, in pixels, on white, with the metafile drawn to fill the stage.
void WriteMovie(const TMetafile& metafile, int width, int height, const std::string& output) {
    movie::TFlashMovie movie(0, 0, width, height, 12, swf::scPix);
    movie.SetVersion(8);
    movie.SetCompressed(true);
    movie.GetBackgroundColor().SetRGB(swf::MakeSWFRGB(255, 255, 255));
    movie::TFlashCanvas& canvas = movie.GetCanvas();
    canvas.DrawMetafile({0, 0, width, height}, metafile, true);
    canvas.PlaceCanvas(1, true, nullptr);
    movie.ShowFrame();
    movie.MakeStream();
    AtomicFile file(output);
    movie.SaveToStream(file);
    file.Commit();
}

int Convert(int argc, char** argv) {
    int width = 0;
    int first = 1;
    if (argc == 5 && std::string(argv[1]) == "--width") {
        const std::optional<int> number = TryStrToInt(argv[2]);
        if (!number) throw Exception("--width takes a whole number, not \"" + std::string(argv[2]) + "\"");
        width = *number;
        first = 3;
    } else if (argc != 3) {
        std::fprintf(stderr, "usage: metafile-convert [--width N] IN OUT.png|OUT.swf\n");
        return 2;
    }
    const std::string output = argv[first + 1];
    const bool to_movie = EndsWith(output, ".swf");
    if (!to_movie && !EndsWith(output, ".png")) throw Exception("The output must be a .png or .swf file");
    TMetafile metafile;
    metafile.LoadFromFile(argv[first]);
    if (metafile.Width() <= 0 || metafile.Height() <= 0) throw Exception("The metafile has no size");
    const int w = width > 0 ? width : metafile.Width();
    const int h =
        width > 0 ? std::max(1, int(int64_t(metafile.Height()) * width / metafile.Width())) : metafile.Height();
    if (w > kMaxSide || h > kMaxSide) throw Exception("The metafile is too large to play");
    if (to_movie) return WriteMovie(metafile, w, h, output), 0;
    TBitmap bitmap(w, h, pf24bit);
    bitmap.Canvas().Brush.Color = clWhite;
    bitmap.Canvas().FillRect(bitmap.Bounds());
    metafile.Draw(bitmap.Canvas(), bitmap.Bounds());
    if (!ToQImage(bitmap).save(QString::fromStdString(output), "PNG")) throw Exception("Cannot write " + output);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A warning tells of something the picture or the movie holds as it can; the conversion goes on.
    ScopedWarningHandler handler(
        [](const std::string& message) { std::fprintf(stderr, "metafile-convert: warning: %s\n", message.c_str()); });
    try {
        return Convert(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "metafile-convert: %s\n", error.what());
        return 1;
    }
}
