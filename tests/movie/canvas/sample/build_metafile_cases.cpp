// Writes small enhanced metafiles that draw the way other programs' files do, for the canvas and the player to be
// judged on beside other programs' renderings: build-metafile-cases FOLDER writes page_fill.emf, glyph_indexes.emf,
// turned_figures.emf, rising_label.emf and text_heights.emf there.

#include <QFont>
#include <QGuiApplication>
#include <QRawFont>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/metafile_canvas.h"
#include "platform/graphics/qt_bridge.h"

using namespace reelpost;

namespace {

/// A black page and a red band filled by text output of no characters, as programs paint backgrounds; white text
/// and a yellow box stand on them.
TMetafile PageFill() {
    TMetafileCanvas canvas({300, 200});
    canvas.SetBkColor(clBlack);
    canvas.ExtTextOut(0, 0, ETO_OPAQUE, {0, 0, 300, 200}, u"");
    canvas.SetBkColor(clRed);
    canvas.ExtTextOut(0, 150, ETO_OPAQUE, {0, 150, 300, 190}, u"");
    canvas.Brush.Color = clYellow;
    canvas.Pen.Style = psClear;
    canvas.Rectangle({200, 30, 270, 100});
    canvas.Font.Name = u"DejaVu Sans";
    canvas.Font.Height = -40;
    canvas.Font.Color = clWhite;
    canvas.Brush.Style = bsClear;
    canvas.TextOut(20, 40, u"Night");
    return canvas.Finish();
}

/// The font's own glyph indexes of the text, as a program that shapes its text writes them.
std::u16string GlyphIndexes(const char16_t* face, int height, std::u16string_view text) {
    QFont font(ToQString(std::u16string(face)));
    font.setPixelSize(height);
    const QRawFont raw = QRawFont::fromFont(font);
    std::u16string indexes;
    for (const quint32 glyph : raw.glyphIndexesForString(ToQString(text))) indexes.push_back(char16_t(glyph));
    return indexes;
}

/// A line of Latin and a line of Hebrew, written by glyph index; the Hebrew glyphs come in the order they show.
TMetafile GlyphIndexText() {
    TMetafileCanvas canvas({320, 140});
    canvas.Font.Name = u"DejaVu Sans";
    canvas.Font.Height = -40;
    canvas.Font.Color = clNavy;
    canvas.Brush.Style = bsClear;
    canvas.ExtTextOut(10, 10, ETO_GLYPH_INDEX, {}, GlyphIndexes(u"DejaVu Sans", 40, u"Quartz"));
    canvas.Font.Color = clMaroon;
    canvas.ExtTextOut(10, 70, ETO_GLYPH_INDEX, {}, GlyphIndexes(u"DejaVu Sans", 40, u"\u05DD\u05D5\u05DC\u05E9"));
    return canvas.Finish();
}

/// A page turned by 30 degrees through the world transform: a rectangle, a rounded rectangle, an ellipse, an arc
/// and a picture.
TMetafile TurnedFigures() {
    TMetafileCanvas canvas({400, 400});
    const float angle = float(30 * std::numbers::pi / 180);
    canvas.SetWorldTransform({std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 190, 20});
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 3;
    canvas.Brush.Color = clBlue;
    canvas.Rectangle({0, 0, 200, 60});
    canvas.Brush.Color = clGreen;
    canvas.RoundRect({0, 80, 200, 140}, 40, 40);
    canvas.Brush.Color = clFuchsia;
    canvas.Ellipse({0, 160, 120, 220});
    canvas.Arc({140, 160, 220, 240}, {220, 200}, {140, 200});
    TBitmap picture(100, 40, pf24bit);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) picture.Canvas().SetPixel(x, y, y < 20 ? clRed : clAqua);
    canvas.StretchDraw({0, 250, 160, 310}, picture);
    return canvas.Finish();
}

/// A chart whose mapping counts y upwards: an axis with a label turned by 270 degrees, which reads upwards there.
TMetafile RisingLabel() {
    TMetafileCanvas canvas({300, 300});
    canvas.SetMapMode(MM_ANISOTROPIC);
    canvas.SetWindowOrg({0, 300});
    canvas.SetWindowExt({300, -300});
    canvas.SetViewportExt({300, 300});
    canvas.Pen.Width = 3;
    canvas.MoveTo(80, 150);
    canvas.LineTo(80, 280);
    canvas.LineTo(140, 280);
    LogFont label;
    label.FaceName = u"DejaVu Sans";
    label.Height = -48;
    label.Weight = 700;
    label.Escapement = label.Orientation = 2700;
    canvas.Font.Color = clPurple;
    canvas.LogicalFont = label;
    canvas.Brush.Style = bsClear;
    canvas.TextOut(20, 40, u"Height");
    canvas.LogicalFont.reset();
    return canvas.Finish();
}

/// Lines of capitals beside red marks at the heights that place them: the top of a text aligned by its top and the
/// baseline of one aligned by its baseline, with and without advances, for where each renderer puts the text to be
/// measured against the marks.
TMetafile TextHeights() {
    TMetafileCanvas canvas({400, 300});
    canvas.Pen.Color = clRed;
    const auto mark = [&](int y) {
        canvas.MoveTo(0, y);
        canvas.LineTo(20, y);
    };
    canvas.Font.Name = u"DejaVu Sans";
    canvas.Font.Color = clBlue;
    canvas.Brush.Style = bsClear;
    mark(10);
    canvas.Font.Height = -20;
    canvas.TextOut(40, 40, u"HHHHHH");
    mark(40);
    canvas.Font.Height = -48;
    canvas.TextOut(40, 100, u"HHHHHH");
    mark(100);
    // Spread out by advances of its own.
    canvas.Font.Height = -24;
    const int advances[] = {24, 24, 24, 24, 24, 24};
    canvas.ExtTextOut(40, 165, 0, {}, u"HHHHHH", advances);
    mark(165);
    canvas.SetTextAlign(TA_BASELINE);
    canvas.Font.Height = -32;
    canvas.TextOut(40, 240, u"HHHHHH");
    mark(240);
    mark(290);
    return canvas.Finish();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: build-metafile-cases FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    try {
        const std::filesystem::path folder = argv[1];
        PageFill().SaveToFile(folder / "page_fill.emf");
        GlyphIndexText().SaveToFile(folder / "glyph_indexes.emf");
        TurnedFigures().SaveToFile(folder / "turned_figures.emf");
        RisingLabel().SaveToFile(folder / "rising_label.emf");
        TextHeights().SaveToFile(folder / "text_heights.emf");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "build-metafile-cases: %s\n", error.what());
        return 1;
    }
    return 0;
}
