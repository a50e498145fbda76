// Draws one picture twice: into a recording canvas, saved as an enhanced metafile for other programs to judge,
// and into a movie's drawing canvas, saved as a movie. build-canvas-sample FOLDER writes recorded.emf and
// canvas.swf there.

#include <cstdio>
#include <filesystem>

#include "movie/canvas/flash_canvas.h"
#include "movie/flash_movie.h"
#include "platform/base/atomic_file.h"

using namespace reelpost;

namespace {

/// A mapping mode, a filled and stroked path, a clip, text and a bitmap, on a 400 by 300 frame.
template <typename Canvas>
void Draw(Canvas& canvas) {
    canvas.SetMapMode(MM_ANISOTROPIC);
    canvas.SetWindowExt({2000, 1500});
    canvas.SetViewportExt({400, 300});

    canvas.Brush.Color = clRed;
    canvas.Pen.Width = 10;
    canvas.Rectangle({100, 100, 700, 500});

    canvas.BeginPath();
    canvas.MoveTo(800, 500);
    const TPoint curve[] = {{900, 50}, {1100, 50}, {1200, 500}};
    canvas.PolyBezierTo(curve);
    canvas.LineTo(1000, 700);
    canvas.CloseFigure();
    canvas.EndPath();
    canvas.Brush.Color = clBlue;
    canvas.Pen.Color = clPurple;
    canvas.StrokeAndFillPath();

    canvas.SaveDC();
    canvas.IntersectClipRect({1400, 100, 1700, 700});
    canvas.Brush.Color = clLime;
    canvas.Pen.Style = psClear;
    canvas.Ellipse({1300, 50, 1950, 700});
    canvas.RestoreDC();

    canvas.Font.Name = u"DejaVu Sans";
    canvas.Font.Height = -120;
    canvas.Font.Color = clNavy;
    canvas.Brush.Style = bsClear;
    canvas.TextOut(150, 800, u"Reelpost");

    TBitmap quadrants(4, 4, pf24bit);
    const TColor colors[] = {clRed, clLime, clBlue, clYellow};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) quadrants.Canvas().SetPixel(x, y, colors[(y / 2) * 2 + x / 2]);
    canvas.StretchDraw({1200, 800, 1800, 1400}, quadrants);

    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clFuchsia;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Color = clBlack;
    const TPoint triangle[] = {{100, 1400}, {500, 1000}, {900, 1400}};
    canvas.Polygon(triangle);

    canvas.Pen.Width = 5;
    canvas.Brush.Color = clTeal;
    canvas.Chord({750, 750, 1000, 950}, {1000, 850}, {750, 850});
    canvas.Brush.Color = clOlive;
    canvas.Pie({950, 1000, 1150, 1200}, {1150, 1100}, {1050, 1000});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: build-canvas-sample FOLDER\n");
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        TMetafileCanvas recording({400, 300});
        Draw(recording);
        recording.Finish().SaveToFile(folder / "recorded.emf");

        movie::TFlashMovie movie(0, 0, 400, 300, 12, swf::scPix);
        movie.SetVersion(8);
        movie.GetBackgroundColor().SetRGB(swf::MakeSWFRGB(255, 255, 255));
        movie::TFlashCanvas& canvas = movie.GetCanvas();
        Draw(canvas);
        canvas.PlaceCanvas(1, true, nullptr);
        movie.ShowFrame();
        movie.MakeStream();
        AtomicFile file(folder / "canvas.swf");
        movie.SaveToStream(file);
        file.Commit();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "build-canvas-sample: %s\n", error.what());
        return 1;
    }
    return 0;
}
