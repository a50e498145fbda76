// Writes small enhanced metafiles of text and pens as plotting and drawing programs record them, for the canvas
// and the player to be judged on beside other programs' renderings: build-pen-cases FOLDER writes
// unequal_text.emf, fine_pens.emf, hairlines.emf and caps_joins.emf there.

#include <QGuiApplication>
#include <cstdio>
#include <filesystem>

#include "platform/base/byte_writer.h"
#include "platform/graphics/emf_writer.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/metafile_canvas.h"

using namespace reelpost;

namespace {

/// The metafile as recorded on a reference device of that many pixels on that many millimetres, its frame the
/// drawing's `size` in the device's pixels.
TMetafile OnDevice(const TMetafile& metafile, TSize pixels, TSize millimeters, TSize size) {
    Bytes emf(metafile.Data().begin(), metafile.Data().end());
    const auto put = [&](size_t offset, int32_t value) { Store<int32_t>(emf.data() + offset, value); };
    // The frame, in hundredths of a millimetre, inclusive.
    put(24, 0);
    put(28, 0);
    put(32, int32_t(int64_t(size.Width) * millimeters.Width * 100 / pixels.Width) - 1);
    put(36, int32_t(int64_t(size.Height) * millimeters.Height * 100 / pixels.Height) - 1);
    put(72, pixels.Width);
    put(76, pixels.Height);
    put(80, millimeters.Width);
    put(84, millimeters.Height);
    put(100, millimeters.Width * 1000);
    put(104, millimeters.Height * 1000);
    return TMetafile(std::move(emf));
}

/// Lines of text, one spread wide by advances of its own, and a label turned upright, on a device whose pixels are
/// taller than wide, as plotting programs record their charts.
TMetafile UnequalText() {
    TMetafileCanvas canvas({400, 300});
    canvas.Font.Name = u"DejaVu Sans";
    canvas.Font.Color = clNavy;
    canvas.Brush.Style = bsClear;
    canvas.Font.Height = -30;
    canvas.TextOut(20, 20, u"Quartz glyphs");
    const int advances[] = {30, 30, 30, 30, 30, 30, 30, 30};
    canvas.ExtTextOut(20, 80, 0, {}, u"Measured", advances);
    canvas.Font.Height = -24;
    canvas.SetTextAlign(TA_BASELINE);
    canvas.TextOut(20, 180, u"on a baseline");
    LogFont label;
    label.FaceName = u"DejaVu Sans";
    label.Height = -28;
    label.Escapement = label.Orientation = 900;
    canvas.LogicalFont = label;
    canvas.Font.Color = clMaroon;
    canvas.TextOut(360, 280, u"Turned");
    canvas.LogicalFont.reset();
    return OnDevice(canvas.Finish(), {1280, 800}, {320, 240}, {400, 300});
}

/// Writes an extended pen at the index and selects it.
void ExtPen(EmfWriter& out, int32_t index, uint32_t style, int32_t width, TColor color,
            const std::vector<int32_t>& dashes = {}) {
    std::vector<int32_t> fields{
        index, 0, 0, 0, 0, int32_t(style), width, BS_SOLID, int32_t(color), 0, int32_t(dashes.size())};
    fields.insert(fields.end(), dashes.begin(), dashes.end());
    ByteWriter& record = out.Begin(EMR_EXTCREATEPEN);
    for (const int32_t field : fields) record.Write<int32_t>(field);
    out.End();
    out.Add(EMR_SELECTOBJECT, {index});
}

void Line(EmfWriter& out, TPoint from, TPoint to) {
    out.Add(EMR_MOVETOEX, {from.X, from.Y});
    out.Add(EMR_LINETO, {to.X, to.Y});
}

/// Cosmetic pens of every style and one-unit pens, recorded at 288 dots per inch: each dash and pen is as many
/// pixels of the picture as of the device.
TMetafile FinePens() {
    EmfWriter out;
    const std::array<uint32_t, 6> styles{PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_USERSTYLE};
    for (size_t i = 0; i < styles.size(); ++i) {
        const int32_t y = 30 + int32_t(i) * 60;
        ExtPen(out, int32_t(i + 1), styles[i], 1, clBlack,
               styles[i] == PS_USERSTYLE ? std::vector{6, 2} : std::vector<int32_t>{});
        Line(out, {30, y}, {870, y});
    }
    // A plain pen of one unit, and one of none, frame boxes.
    out.Add(EMR_CREATEPEN, {7, PS_SOLID, 1, 0, int32_t(clBlue)});
    out.Add(EMR_SELECTOBJECT, {7});
    out.Add(EMR_SELECTOBJECT, {int32_t(0x80000000u | NULL_BRUSH)});
    out.Add(EMR_RECTANGLE, {30, 390, 420, 570});
    out.Add(EMR_CREATEPEN, {8, PS_SOLID, 0, 0, int32_t(clRed)});
    out.Add(EMR_SELECTOBJECT, {8});
    out.Add(EMR_RECTANGLE, {480, 390, 870, 570});
    const TMetafile metafile(out.Finish({0, 0, 900 * 2540 / 96 - 1, 600 * 2540 / 96 - 1}, 9));
    return OnDevice(metafile, {1920, 1080}, {169, 95}, {900, 600});
}

/// Line art of one-pixel lines on whole pixels: a grid, a frame, a polyline, a curve and an ellipse.
TMetafile Hairlines() {
    TMetafileCanvas canvas({300, 200});
    canvas.Pen.Color = clBlack;
    for (int x = 20; x <= 140; x += 6) {
        canvas.MoveTo(x, 20);
        canvas.LineTo(x, 180);
    }
    for (int y = 20; y <= 180; y += 8) {
        canvas.MoveTo(20, y);
        canvas.LineTo(140, y);
    }
    canvas.Brush.Style = bsClear;
    canvas.Pen.Color = clGreen;
    canvas.Rectangle({160, 20, 280, 90});
    canvas.Pen.Color = clBlue;
    canvas.Ellipse({170, 110, 270, 180});
    const std::array<TPoint, 4> steps{{{160, 100}, {200, 100}, {200, 190}, {280, 190}}};
    canvas.Polyline(steps);
    const std::array<TPoint, 4> curve{{{160, 195}, {200, 150}, {240, 240}, {280, 195}}};
    canvas.PolyBezier(curve);
    return canvas.Finish();
}

/// Wide geometric pens: a bar of flat ends, one of square ends, and bends joined by a miter, a bevel and rounding.
TMetafile CapsJoins() {
    EmfWriter out;
    ExtPen(out, 1, PS_GEOMETRIC | PS_ENDCAP_FLAT, 40, clNavy);
    Line(out, {60, 40}, {60, 140});
    ExtPen(out, 2, PS_GEOMETRIC | PS_ENDCAP_SQUARE, 20, clGreen);
    Line(out, {130, 50}, {130, 130});
    // Round joins have no bit of their own.
    const std::array<uint32_t, 3> kJoins{PS_JOIN_MITER, PS_JOIN_BEVEL, 0};
    for (size_t i = 0; i < kJoins.size(); ++i) {
        ExtPen(out, int32_t(3 + i), PS_GEOMETRIC | PS_ENDCAP_FLAT | kJoins[i], 16, clMaroon);
        const int32_t x = 200 + int32_t(i) * 90;
        out.Add(EMR_POLYLINE, {0, 0, 0, 0, 3, x, 140, x + 35, 40, x + 70, 140});
    }
    out.IncludeBounds({0, 0, 479, 199});
    return TMetafile(out.Finish({0, 0, 480 * 2540 / 96 - 1, 200 * 2540 / 96 - 1}, 6));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: build-pen-cases FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    try {
        const std::filesystem::path folder = argv[1];
        UnequalText().SaveToFile(folder / "unequal_text.emf");
        FinePens().SaveToFile(folder / "fine_pens.emf");
        Hairlines().SaveToFile(folder / "hairlines.emf");
        CapsJoins().SaveToFile(folder / "caps_joins.emf");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "build-pen-cases: %s\n", error.what());
        return 1;
    }
    return 0;
}
