#include <chrono>
#include <random>

#include "movie/canvas/flash_canvas.h"
#include "movie/flash_movie.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/metafile_canvas.h"
#include "support/command.h"
#include "support/comparison.h"
#include "support/temp_folder.h"

namespace reelpost {
namespace {

constexpr TSize kFrame{800, 600};

/// A drawing of `records` records or a few more: shapes, lines and text, their tools changing now and then.
TMetafile Drawing(size_t records) {
    std::mt19937 random;
    const auto coordinate = [&](int range) { return static_cast<int>(random() % range); };
    TMetafileCanvas canvas(kFrame);
    canvas.Font.Name = u"DejaVu Sans";
    canvas.Font.Height = -14;
    for (int i = 0; canvas.RecordCount() < records; ++i) {
        if (i % 10 == 0) {
            canvas.Brush.Color = RGB(coordinate(256), coordinate(256), coordinate(256));
            canvas.Pen.Color = RGB(coordinate(256), coordinate(256), coordinate(256));
            canvas.Pen.Width = 1 + coordinate(3);
        }
        const int x = coordinate(kFrame.Width), y = coordinate(kFrame.Height);
        switch (i % 6) {
            case 0: canvas.Rectangle({x, y, x + 40, y + 30}); break;
            case 1: canvas.Ellipse({x, y, x + 30, y + 40}); break;
            case 2: {
                const TPoint points[] = {{x, y}, {x + 30, y + 5}, {x + 15, y + 35}, {x - 10, y + 20}};
                canvas.Polygon(points);
                break;
            }
            case 3:
                canvas.MoveTo(x, y);
                canvas.LineTo(x + coordinate(100) - 50, y + coordinate(100) - 50);
                break;
            case 4: {
                const TPoint curve[] = {{x, y}, {x + 20, y - 30}, {x + 40, y + 30}, {x + 60, y}};
                canvas.PolyBezier(curve);
                break;
            }
            default: canvas.TextOut(x, y, u"Reelpost"); break;
        }
    }
    return canvas.Finish();
}

void PlayIntoBitmap(const Path& file) {
    TMetafile metafile;
    metafile.LoadFromFile(file);
    TBitmap bitmap(metafile.Width(), metafile.Height(), pf24bit);
    bitmap.Canvas().FillRect(bitmap.Bounds());
    metafile.Draw(bitmap.Canvas(), bitmap.Bounds());
}

/// The shortest of some runs of LibreOffice turning the file into a picture.
double LibreOfficeSeconds(const test::TempFolder& folder, const Path& file, int rounds) {
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        test::OutputOf({"soffice", "-env:UserInstallation=file://" + (folder / "profile").string(), "--headless",
                        "--norestore", "--convert-to", "png", "--outdir", (folder / "out").string(), file.string()});
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

double AgainstLibreOffice() {
    const test::TempFolder folder;
    const Path large = folder / "large.emf", tiny = folder / "tiny.emf";
    Drawing(100000).SaveToFile(large);
    Drawing(1).SaveToFile(tiny);
    // The first run makes LibreOffice's profile; what it costs counts nowhere.
    LibreOfficeSeconds(folder, tiny, 1);
    const double startup = LibreOfficeSeconds(folder, tiny, 3);
    const double peer = LibreOfficeSeconds(folder, large, 3) - startup;
    double ours = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        PlayIntoBitmap(large);
        ours = std::min(ours, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return ours / std::max(peer, 1e-3);
}

/// The shortest of some conversions of the drawing into the objects of a movie, placed on its timeline. Writing the
/// movie and freeing it are the movie's, and are not timed.
double ConversionSeconds(const TMetafile& metafile, int rounds) {
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        movie::TFlashMovie movie(0, 0, kFrame.Width, kFrame.Height, 12, swf::scPix);
        const auto start = std::chrono::steady_clock::now();
        movie.GetCanvas().DrawMetafile({0, 0, kFrame.Width, kFrame.Height}, metafile, false);
        movie.GetCanvas().PlaceCanvas(1, true, nullptr);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        movie.ShowFrame();
        movie.MakeStream();
    }
    return best;
}

/// How much longer ten times the records take to become a movie.
double GrowthOfConversion() {
    const TMetafile small = Drawing(10000), large = Drawing(100000);
    return ConversionSeconds(large, 5) / ConversionSeconds(small, 5);
}

}  // namespace
}  // namespace reelpost

int main(int argc, char** argv) {
    return reelpost::bench::RunComparisons(
        argc, argv,
        {
            {"movie: playing an EMF of 100,000 records into a bitmap / LibreOffice's conversion to PNG, its start-up "
             "left out",
             1.5, reelpost::AgainstLibreOffice},
            {"movie: converting an EMF of 100,000 records into a movie / one of 10,000 records", 11,
             reelpost::GrowthOfConversion},
        });
}
