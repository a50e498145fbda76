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

/// On a 400 by 300 frame: an isotropic mapping with its origin moved, a winding path of two loops, a clip, text
/// in two faces, one of them turned, a bitmap, a chord, a pie, and a dashed line.
template <typename Canvas>
void Draw(Canvas& canvas) {
    canvas.SetMapMode(MM_ISOTROPIC);
    canvas.SetWindowExt({800, 600});
    canvas.SetViewportExt({400, 300});
    canvas.SetWindowOrg({-40, -20});

    canvas.Brush.Color = RGB(255, 128, 0);
    canvas.Pen.Width = 6;
    canvas.Pen.Color = clNavy;
    canvas.RoundRect({0, 0, 300, 200}, 60, 60);

    // The inner loop runs the other way round, so that it stays empty under the winding rule too.
    canvas.SetPolyFillMode(WINDING);
    canvas.BeginPath();
    const TPoint outer[] = {{340, 20}, {560, 20}, {560, 220}, {340, 220}, {340, 20}};
    canvas.Polyline(outer);
    const TPoint inner[] = {{390, 70}, {390, 170}, {510, 170}, {510, 70}, {390, 70}};
    canvas.Polyline(inner);
    canvas.EndPath();
    canvas.Brush.Color = RGB(0, 160, 0);
    canvas.FillPath();

    canvas.SaveDC();
    canvas.IntersectClipRect({600, 0, 700, 260});
    canvas.Brush.Color = clBlue;
    canvas.Pen.Style = psClear;
    canvas.Ellipse({580, 0, 740, 260});
    canvas.RestoreDC();

    canvas.Font.Name = u"DejaVu Serif";
    canvas.Font.Height = -60;
    canvas.Font.Color = clMaroon;
    canvas.Brush.Style = bsClear;
    canvas.TextOut(20, 260, u"Canvas");
    LogFont turned = ToLogFont(canvas.Font);
    turned.FaceName = u"DejaVu Sans";
    turned.Escapement = turned.Orientation = 450;
    canvas.LogicalFont = turned;
    canvas.TextOut(300, 400, u"Turned");
    canvas.LogicalFont.reset();

    TBitmap stripes(6, 6, pf24bit);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) stripes.Canvas().SetPixel(x, y, x < 3 ? clFuchsia : clAqua);
    // Drawn from right to left, so that the picture shows mirrored: aqua on the left.
    canvas.StretchDraw({720, 300, 560, 460}, stripes);

    canvas.Brush.Style = bsSolid;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 4;
    canvas.Brush.Color = clYellow;
    canvas.Chord({0, 320, 200, 520}, {200, 420}, {0, 420});
    canvas.Brush.Color = clTeal;
    canvas.Pie({220, 320, 420, 520}, {420, 420}, {320, 320});

    canvas.Brush.Color = clRed;
    canvas.Rectangle({440, 480, 700, 560});
    canvas.Pen.Style = psDash;
    canvas.Pen.Width = 1;
    canvas.MoveTo(0, 560);
    canvas.LineTo(420, 560);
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
