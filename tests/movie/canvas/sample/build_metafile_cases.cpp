// Writes small enhanced metafiles that draw the way other programs' files do, for the canvas and the player to be
// judged on beside other programs' renderings: build-metafile-cases FOLDER writes page_fill.emf, glyph_indexes.emf,
// turned_figures.emf, turned_picture.emf, rising_label.emf, text_heights.emf, stretched_pixels.emf,
// labels_at_the_pen.emf, hebrew_font.emf, picture_grid.emf, gradient_rectangles.emf, gradient_triangles.emf,
// inverted_figures.emf, tall_text.emf, clip_state.emf, clip_state_wmf.wmf, clip_modes.emf,
// turned_text.emf, unknown_hatch.emf, cell_height_wmf.wmf, hatch_phase.emf and hatch_phase_wmf.wmf there.

#include <QFont>
#include <QGuiApplication>
#include <QRawFont>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>

#include "platform/base/byte_writer.h"
#include "platform/base/memory_stream.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/emf_writer.h"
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

/// A page turned by 30 degrees through the world transform.
void TurnPage(TMetafileCanvas& canvas) {
    const float angle = float(30 * std::numbers::pi / 180);
    canvas.SetWorldTransform({std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 190, 20});
}

/// A rectangle, a rounded rectangle, an ellipse and an arc on a turned page.
TMetafile TurnedFigures() {
    TMetafileCanvas canvas({400, 400});
    TurnPage(canvas);
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 3;
    canvas.Brush.Color = clBlue;
    canvas.Rectangle({0, 0, 200, 60});
    canvas.Brush.Color = clGreen;
    canvas.RoundRect({0, 80, 200, 140}, 40, 40);
    canvas.Brush.Color = clFuchsia;
    canvas.Ellipse({0, 160, 120, 220});
    canvas.Arc({140, 160, 220, 240}, {220, 200}, {140, 200});
    return canvas.Finish();
}

/// A picture of two bands on a turned page, framed by a rectangle that shows where it should stand.
TMetafile TurnedPicture() {
    TMetafileCanvas canvas({400, 400});
    TurnPage(canvas);
    canvas.Pen.Width = 3;
    canvas.Brush.Style = bsClear;
    canvas.Rectangle({0, 0, 200, 60});
    TBitmap picture(100, 40, pf24bit);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) picture.Canvas().SetPixel(x, y, y < 20 ? clRed : clAqua);
    canvas.StretchDraw({0, 100, 160, 160}, picture);
    return canvas.Finish();
}

/// A picture of four by four squares stretched to fifty times its size, whose pixels stay hard-edged.
TMetafile StretchedPixels() {
    TMetafileCanvas canvas({200, 200});
    TBitmap picture(4, 4, pf24bit);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) picture.Canvas().SetPixel(x, y, (x + y) % 2 == 0 ? clRed : clBlue);
    canvas.StretchDraw({0, 0, 200, 200}, picture);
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
    TMetafileCanvas canvas({400, 350});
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
    // A positive height is the cell's, which holds the font's leading too.
    canvas.SetTextAlign(0);
    canvas.Font.Height = 40;
    canvas.TextOut(40, 260, u"HHHHHH");
    mark(260);
    mark(340);
    return canvas.Finish();
}

/// Tick marks along an axis with their labels at the pen, as plotting programs write them: centred below the
/// marks by their tops, centred above them by their baselines, and right of them by their bottoms; each label on
/// a box of the background colour, which shows where it stands.
TMetafile LabelsAtThePen() {
    TMetafileCanvas canvas({480, 300});
    canvas.Pen.Width = 3;
    canvas.Font.Name = u"DejaVu Sans";
    canvas.Font.Height = -40;
    canvas.Font.Style = {fsBold};
    canvas.Font.Color = clNavy;
    canvas.Brush.Color = clYellow;
    const auto label = [&](uint32_t align, int x, int y, std::u16string_view text) {
        canvas.SetTextAlign(align);
        canvas.MoveTo(x, y - 20);
        canvas.LineTo(x, y);
        canvas.TextOut(0, 0, text);
    };
    label(TA_UPDATECP | TA_CENTER, 120, 60, u"Alpha");
    label(TA_UPDATECP | TA_CENTER, 360, 60, u"Beta");
    label(TA_UPDATECP | TA_CENTER | TA_BASELINE, 120, 190, u"Gamma");
    label(TA_UPDATECP | TA_CENTER | TA_BASELINE, 360, 190, u"Delta");
    label(TA_UPDATECP | TA_RIGHT | TA_BOTTOM, 460, 280, u"Epsilon");
    return canvas.Finish();
}

/// Lines in a font of the Hebrew character set, which names a language that movies know no code for.
TMetafile HebrewFont() {
    TMetafileCanvas canvas({320, 140});
    LogFont font;
    font.FaceName = u"DejaVu Sans";
    font.Height = -40;
    font.CharSet = 177;
    canvas.LogicalFont = font;
    canvas.Font.Color = clMaroon;
    canvas.Brush.Style = bsClear;
    canvas.TextOut(10, 10, u"Shalom");
    canvas.TextOut(10, 70, u"Tel Aviv");
    canvas.LogicalFont.reset();
    return canvas.Finish();
}

/// The bounds that writers leave when they keep none.
constexpr TRect kNoBounds{0, 0, -1, -1};

/// A 32-bit bitmap header and its pixels, bottom row first, for a record of a picture.
Bytes PictureBits(int width, int height, const std::function<TColor(int x, int y)>& color) {
    ByteWriter out;
    for (const int32_t field : {40, width, height}) out.Write<int32_t>(field);
    out.Write<uint16_t>(1);
    out.Write<uint16_t>(32);
    for (int i = 0; i < 6; ++i) out.Write<int32_t>(0);
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const TColor c = color(x, y);
            out.Write<uint32_t>(uint32_t(GetBValue(c)) | uint32_t(GetGValue(c)) << 8 | uint32_t(GetRValue(c)) << 16);
        }
    return Bytes(out.Data().begin(), out.Data().end());
}

/// A grid of nine pictures, each drawn by a stretching transfer whose bounds were left empty.
TMetafile PictureGrid() {
    EmfWriter writer;
    constexpr TColor kColors[] = {clRed, clLime, clBlue, clYellow, clFuchsia, clAqua, clNavy, clMaroon, clGreen};
    for (int i = 0; i < 9; ++i) {
        const Bytes bits = PictureBits(4, 4, [&](int, int) { return kColors[i]; });
        const uint32_t info_size = 40, pixels = uint32_t(bits.size()) - info_size;
        ByteWriter& out = writer.Begin(EMR_STRETCHDIBITS);
        writer.WriteRect(kNoBounds);
        for (const int32_t field : {10 + i % 3 * 100, 10 + i / 3 * 100, 0, 0, 4, 4, 80, int32_t(info_size), 80 + 40,
                                    int32_t(pixels), 0, int32_t(SRCCOPY), 80, 80})
            out.Write<int32_t>(field);
        out.WriteBytes(bits);
        writer.End();
    }
    return TMetafile(writer.Finish({0, 0, 320 * 2540 / 96, 320 * 2540 / 96}, 1));
}

/// A vertex of a gradient: a point and a colour of 16-bit channels.
void WriteVertex(ByteWriter& out, TPoint at, TColor color) {
    out.Write<int32_t>(at.X);
    out.Write<int32_t>(at.Y);
    for (const int channel : {int(GetRValue(color)), int(GetGValue(color)), int(GetBValue(color)), 0})
        out.Write<uint16_t>(uint16_t(channel << 8));
}

/// A gradient fill whose bounds were left empty, of the vertices and meshes given.
void Gradient(EmfWriter& writer, uint32_t mode, std::initializer_list<std::pair<TPoint, TColor>> vertices,
              std::initializer_list<uint32_t> meshes) {
    ByteWriter& out = writer.Begin(EMR_GRADIENTFILL);
    writer.WriteRect(kNoBounds);
    out.Write<uint32_t>(uint32_t(vertices.size()));
    out.Write<uint32_t>(uint32_t(meshes.size() / (mode == 2 ? 3 : 2)));
    out.Write<uint32_t>(mode);
    for (const auto& [at, color] : vertices) WriteVertex(out, at, color);
    for (const uint32_t index : meshes) out.Write<uint32_t>(index);
    writer.End();
}

/// Gradients of rectangles: two across in one record, and one down drawn from its lower corner.
TMetafile GradientRectangles() {
    EmfWriter writer;
    Gradient(writer, 0, {{{10, 10}, clRed}, {{190, 90}, clBlue}, {{390, 110}, clLime}, {{210, 190}, clNavy}},
             {0, 1, 2, 3});
    Gradient(writer, 1, {{{190, 390}, clYellow}, {{10, 210}, clGreen}}, {0, 1});
    return TMetafile(writer.Finish({0, 0, 400 * 2540 / 96, 400 * 2540 / 96}, 1));
}

/// A mesh of two triangles whose colours blend between their corners.
TMetafile GradientTriangles() {
    EmfWriter writer;
    Gradient(writer, 2, {{{10, 10}, clRed}, {{390, 10}, clLime}, {{390, 290}, clBlue}, {{10, 290}, clYellow}},
             {0, 1, 2, 0, 2, 3});
    return TMetafile(writer.Finish({0, 0, 400 * 2540 / 96, 300 * 2540 / 96}, 1));
}

/// Figures drawn with a pen and brush that invert what lies below: each shows the complement of the red, green or
/// blue page under it, in every figure record.
TMetafile InvertedFigures() {
    TMetafileCanvas canvas({420, 300});
    canvas.Pen.Style = psClear;
    for (int band = 0; band < 3; ++band) {
        canvas.Brush.Color = band == 0 ? clRed : band == 1 ? clLime : clBlue;
        canvas.Rectangle({0, band * 100, 420, band * 100 + 100});
    }
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 6;
    canvas.Pen.Mode = pmNot;
    canvas.Brush.Color = clWhite;
    canvas.Rectangle({20, 20, 120, 80});
    canvas.Ellipse({160, 20, 260, 80});
    canvas.RoundRect({300, 20, 400, 80}, 30, 30);
    canvas.Pie({20, 120, 120, 180}, {120, 150}, {70, 120});
    canvas.Chord({160, 120, 260, 180}, {260, 150}, {160, 150});
    const TPoint triangle[] = {{300, 180}, {350, 120}, {400, 180}};
    canvas.Polygon(triangle);
    const TPoint zigzag[] = {{20, 280}, {60, 220}, {100, 280}, {140, 220}};
    canvas.Polyline(zigzag);
    canvas.BeginPath();
    canvas.Rectangle({180, 220, 260, 280});
    canvas.EndPath();
    canvas.FillPath();
    canvas.Arc({300, 220, 400, 300}, {400, 260}, {300, 260});
    return canvas.Finish();
}

/// A small drawing crossed by a capital in a font taller than the drawing, and a box beside it: shown ten times
/// as large, the font is taller than a movie's text holds.
TMetafile TallText() {
    TMetafileCanvas canvas({84, 60});
    canvas.Pen.Style = psClear;
    canvas.Brush.Color = clGreen;
    canvas.Rectangle({64, 6, 80, 22});
    canvas.Font.Name = u"DejaVu Sans";
    canvas.Font.Height = -110;
    canvas.Font.Color = clNavy;
    canvas.Brush.Style = bsClear;
    canvas.TextOut(2, -40, u"H");
    return canvas.Finish();
}

/// A font of the face and height, in logical units, into slot 1 of the table, selected.
void SelectFont(EmfWriter& writer, int height, std::u16string_view face, uint8_t charset = 0) {
    ByteWriter& out = writer.Begin(EMR_EXTCREATEFONTINDIRECTW);
    out.Write<uint32_t>(1);
    for (const int32_t field : {height, 0, 0, 0, 400}) out.Write<int32_t>(field);
    for (const uint8_t field : {0, 0, 0, int(charset), 0, 0, 0, 0}) out.Write<uint8_t>(field);
    for (size_t i = 0; i < 32; ++i) out.Write<uint16_t>(i < face.size() ? face[i] : 0);
    writer.End();
    writer.Add(EMR_SELECTOBJECT, {1});
}

/// Text output at the point, in the graphics mode given, with the bounds left empty.
void WriteText(EmfWriter& writer, TPoint at, std::u16string_view text, uint32_t graphics_mode, uint32_t options = 0,
               const TRect& rect = {0, 0, 0, 0}) {
    ByteWriter& out = writer.Begin(EMR_EXTTEXTOUTW);
    writer.WriteRect(kNoBounds);
    out.Write<uint32_t>(graphics_mode);
    out.Write<float>(1);
    out.Write<float>(1);
    out.Write<int32_t>(at.X);
    out.Write<int32_t>(at.Y);
    out.Write<uint32_t>(uint32_t(text.size()));
    out.Write<uint32_t>(76);
    out.Write<uint32_t>(options);
    writer.WriteRect(rect);
    out.Write<uint32_t>(0);
    for (const char16_t c : text) out.Write<uint16_t>(c);
    if (text.size() % 2 != 0) out.Write<uint16_t>(0);
    writer.End();
}

/// A world transform that turns by the angle, counter-clockwise on the page, about the point.
void TurnAbout(EmfWriter& writer, double degrees, TPoint at) {
    const float angle = float(degrees * std::numbers::pi / 180);
    ByteWriter& out = writer.Begin(EMR_SETWORLDTRANSFORM);
    for (const float v :
         {std::cos(angle), -std::sin(angle), std::sin(angle), std::cos(angle), float(at.X), float(at.Y)})
        out.Write<float>(v);
    writer.End();
}

/// Text turned by the world transform in the advanced graphics mode, a quarter turn and a twelfth, and text of
/// positive heights, which are those of their cells: capitals, and a symbol face as tall as a heading.
TMetafile TurnedText() {
    EmfWriter writer;
    writer.Add(EMR_SETBKMODE, {TRANSPARENT});
    writer.Add(EMR_SETTEXTCOLOR, {int32_t(clNavy)});
    SelectFont(writer, -40, u"DejaVu Sans");
    TurnAbout(writer, 30, {20, 200});
    WriteText(writer, {0, 0}, u"Turned", 2);
    // On a box of the background colour, which turns with it.
    writer.Add(EMR_SETBKCOLOR, {int32_t(clYellow)});
    TurnAbout(writer, 90, {300, 260});
    WriteText(writer, {0, 0}, u"Upright", 2, ETO_OPAQUE, {-10, -5, 170, 50});
    writer.Add(EMR_MODIFYWORLDTRANSFORM, {0, 0, 0, 0, 0, 0, MWT_IDENTITY});
    writer.Add(EMR_SETTEXTCOLOR, {int32_t(clMaroon)});
    SelectFont(writer, 40, u"DejaVu Sans");
    WriteText(writer, {20, 270}, u"HHHH", 1);
    SelectFont(writer, 120, u"Symbol", 2);
    WriteText(writer, {160, 10}, u"abc", 1);
    return TMetafile(writer.Finish({0, 0, 400 * 2540 / 96, 330 * 2540 / 96}, 2));
}

/// Rectangles of hatches of no known kind, which fill solid.
TMetafile UnknownHatch() {
    EmfWriter writer;
    writer.Add(EMR_SETBKMODE, {OPAQUE});
    writer.Add(EMR_SETBKCOLOR, {int32_t(clYellow)});
    writer.Add(EMR_SELECTOBJECT, {int32_t(0x80000000u | NULL_PEN)});
    for (const auto& [hatch, left] : {std::pair{6, 10}, std::pair{7, 120}, std::pair{9, 230}}) {
        writer.Add(EMR_CREATEBRUSHINDIRECT, {1, BS_HATCHED, int32_t(clBlue), hatch});
        writer.Add(EMR_SELECTOBJECT, {1});
        writer.Add(EMR_RECTANGLE, {left, 10, left + 100, 110});
        writer.Add(EMR_SELECTOBJECT, {int32_t(0x80000000u | WHITE_BRUSH)});
        writer.Add(EMR_DELETEOBJECT, {1});
    }
    return TMetafile(writer.Finish({0, 0, 340 * 2540 / 96, 120 * 2540 / 96}, 2));
}

/// The six hatches in boxes whose corners fall at every place of the pattern: the lines lie where the brush origin
/// puts them, the same in every box.
constexpr TSize kHatchPage{340, 230};

TRect HatchBox(int hatch) { return {10 + hatch % 3 * 110 + hatch, 10 + hatch / 3 * 110 + 2 * hatch, 0, 0}; }

TMetafile HatchPhase() {
    EmfWriter writer;
    writer.Add(EMR_SETBKMODE, {OPAQUE});
    writer.Add(EMR_SETBKCOLOR, {int32_t(clYellow)});
    writer.Add(EMR_SELECTOBJECT, {int32_t(0x80000000u | NULL_PEN)});
    for (int hatch = HS_HORIZONTAL; hatch <= HS_DIAGCROSS; ++hatch) {
        const TRect at = HatchBox(hatch);
        writer.Add(EMR_CREATEBRUSHINDIRECT, {1, BS_HATCHED, int32_t(clNavy), hatch});
        writer.Add(EMR_SELECTOBJECT, {1});
        writer.Add(EMR_RECTANGLE, {at.Left, at.Top, at.Left + 93, at.Top + 93});
        writer.Add(EMR_SELECTOBJECT, {int32_t(0x80000000u | WHITE_BRUSH)});
        writer.Add(EMR_DELETEOBJECT, {1});
    }
    return TMetafile(writer.Finish({0, 0, kHatchPage.Width * 2540 / 96, kHatchPage.Height * 2540 / 96}, 2));
}

/// Clip records as both forms of metafile write them: each writer draws with a null pen, so a rectangle fills
/// exactly its box, and every call is in logical units, which are the pixels of the frame.
class ClipWriter {
public:
    virtual ~ClipWriter() = default;
    virtual void Fill(const TRect& rect, TColor color) = 0;
    virtual void Intersect(const TRect& rect) = 0;
    virtual void Exclude(const TRect& rect) = 0;
    virtual void Save() = 0;
    virtual void Restore(int which) = 0;
    virtual void Offset(int dx, int dy) = 0;
    /// None selects no clip.
    virtual void SelectRegion(const std::vector<TRect>& rects) = 0;
};

class EmfClipWriter : public ClipWriter {
public:
    EmfClipWriter() { out_.Add(EMR_SELECTOBJECT, {int32_t(0x80000000u | NULL_PEN)}); }
    void Fill(const TRect& rect, TColor color) override {
        out_.Add(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, int32_t(color), 0});
        out_.Add(EMR_SELECTOBJECT, {1});
        out_.Add(EMR_RECTANGLE, {rect.Left, rect.Top, rect.Right, rect.Bottom});
        out_.Add(EMR_SELECTOBJECT, {int32_t(0x80000000u | WHITE_BRUSH)});
        out_.Add(EMR_DELETEOBJECT, {1});
    }
    void Intersect(const TRect& r) override { out_.Add(EMR_INTERSECTCLIPRECT, {r.Left, r.Top, r.Right, r.Bottom}); }
    void Exclude(const TRect& r) override { out_.Add(EMR_EXCLUDECLIPRECT, {r.Left, r.Top, r.Right, r.Bottom}); }
    void Save() override { out_.Add(EMR_SAVEDC, {}); }
    void Restore(int which) override { out_.Add(EMR_RESTOREDC, {which}); }
    void Offset(int dx, int dy) override { out_.Add(EMR_OFFSETCLIPRGN, {dx, dy}); }
    void MetaRegion() { out_.Add(EMR_SETMETARGN, {}); }
    void SelectRegion(const std::vector<TRect>& rects) override { Region(rects, RGN_COPY); }
    void Region(const std::vector<TRect>& rects, EmfRegionMode mode) {
        if (rects.empty()) {
            out_.Add(EMR_EXTSELECTCLIPRGN, {0, RGN_COPY});
            return;
        }
        ByteWriter& out = out_.Begin(EMR_EXTSELECTCLIPRGN);
        TRect bounds = rects.front();
        for (const TRect& r : rects) bounds = bounds.United(r);
        for (const uint32_t field : {uint32_t(32 + 16 * rects.size()), uint32_t(mode), 32u, 1u, uint32_t(rects.size()),
                                     uint32_t(16 * rects.size())})
            out.Write<uint32_t>(field);
        out_.WriteRect(bounds);
        for (const TRect& r : rects) out_.WriteRect(r);
        out_.End();
    }
    /// Clips with an ellipse drawn as a path.
    void ClipToEllipse(const TRect& r, EmfRegionMode mode) {
        out_.Add(EMR_BEGINPATH, {});
        out_.Add(EMR_ELLIPSE, {r.Left, r.Top, r.Right, r.Bottom});
        out_.Add(EMR_ENDPATH, {});
        out_.Add(EMR_SELECTCLIPPATH, {int32_t(mode)});
    }
    TMetafile Finish(TSize size) {
        return TMetafile(out_.Finish({0, 0, size.Width * 2540 / 96, size.Height * 2540 / 96}, 2));
    }

private:
    EmfWriter out_;
};

/// The records of an old-style metafile, as words, and the placeable file that holds them.
class WmfWriter {
public:
    void Record(uint16_t function, std::initializer_list<int> words) { Record(function, std::vector<int>(words)); }
    void Record(uint16_t function, const std::vector<int>& words) {
        body_.Write<uint32_t>(uint32_t(3 + words.size()));
        body_.Write<uint16_t>(function);
        for (const int word : words) body_.Write<uint16_t>(uint16_t(word));
    }
    /// A logical font of the face and height, taking the next slot of the table.
    void CreateFont(int height, std::string_view face) {
        std::vector<int> words{height, 0, 0, 0, 400, 0, 0, 0, 0};
        std::string name(face);
        name.resize(32, '\0');
        for (size_t i = 0; i < name.size(); i += 2) words.push_back(uint8_t(name[i]) | uint8_t(name[i + 1]) << 8);
        Record(0x02FB, words);
    }
    /// Text at the point, without options.
    void TextOut(int x, int y, std::string_view text) {
        std::vector<int> words{int(text.size())};
        std::string padded(text);
        if (padded.size() % 2 != 0) padded.push_back('\0');
        for (size_t i = 0; i < padded.size(); i += 2) words.push_back(uint8_t(padded[i]) | uint8_t(padded[i + 1]) << 8);
        words.push_back(y);
        words.push_back(x);
        Record(0x0521, words);
    }
    /// Placeable, of the size in units of 96 an inch, with as many slots in its table as given.
    TMetafile Finish(TSize size, uint16_t handles) {
        Record(0x0000, {});
        body_.Write<uint16_t>(0);
        ByteWriter file;
        const uint16_t key[] = {0xCDD7, 0x9AC6, 0, 0, 0, uint16_t(size.Width), uint16_t(size.Height), 96, 0, 0};
        uint16_t checksum = 0;
        for (const uint16_t word : key) {
            file.Write<uint16_t>(word);
            checksum ^= word;
        }
        file.Write<uint16_t>(checksum);
        for (const uint16_t word : {1, 9, 0x300}) file.Write<uint16_t>(word);
        file.Write<uint32_t>(uint32_t((18 + body_.Size()) / 2));
        file.Write<uint16_t>(handles);
        file.Write<uint32_t>(64);
        file.Write<uint16_t>(0);
        file.WriteBytes(body_.Data());
        TMemoryStream in;
        in.WriteBytes(file.Data());
        in.SetPosition(0);
        TMetafile metafile;
        metafile.LoadFromStream(in);
        return metafile;
    }

private:
    ByteWriter body_;
};

class WmfClipWriter : public ClipWriter {
public:
    WmfClipWriter() {
        // A null pen takes the first slot and keeps it; brushes come and go in the second.
        Record(0x02FA, {PS_NULL, 0, 0, 0, 0});
        Record(0x012D, {0});
    }
    void Fill(const TRect& rect, TColor color) override {
        Record(0x02FC, {BS_SOLID, int(color & 0xFFFF), int(color >> 16), 0});
        Record(0x012D, {1});
        Record(0x041B, {rect.Bottom, rect.Right, rect.Top, rect.Left});
        Record(0x01F0, {1});
    }
    void Intersect(const TRect& r) override { Record(0x0416, {r.Bottom, r.Right, r.Top, r.Left}); }
    void Exclude(const TRect& r) override { Record(0x0415, {r.Bottom, r.Right, r.Top, r.Left}); }
    void Save() override { Record(0x001E, {}); }
    void Restore(int which) override { Record(0x0127, {which}); }
    void Offset(int dx, int dy) override { Record(0x0220, {dy, dx}); }
    void SelectRegion(const std::vector<TRect>& rects) override {
        // Selecting what is no region, as writers do, leaves no clip.
        if (rects.empty()) {
            Record(0x012C, {0});
            return;
        }
        // One scan for each rectangle, which is how a region of bands that do not share rows is kept.
        std::vector<int> words{0, 6, 0, 0, 0, int(rects.size()), 2};
        TRect bounds = rects.front();
        for (const TRect& r : rects) bounds = bounds.United(r);
        for (const int value : {bounds.Left, bounds.Top, bounds.Right, bounds.Bottom}) words.push_back(value);
        for (const TRect& r : rects)
            for (const int value : {2, r.Top, r.Bottom, r.Left, r.Right, 2}) words.push_back(value);
        words[4] = int(2 * words.size());
        Record(0x06FF, words);
        // The region takes the free second slot; selecting it clips, and deleting it frees the slot.
        Record(0x012C, {1});
        Record(0x01F0, {1});
    }
    TMetafile Finish(TSize size) { return out_.Finish(size, 2); }

private:
    void Record(uint16_t function, std::initializer_list<int> words) { out_.Record(function, words); }
    void Record(uint16_t function, const std::vector<int>& words) { out_.Record(function, words); }
    WmfWriter out_;
};

constexpr TSize kClipPage{460, 240};

/// Corners that fix the extent of what is drawn, whatever the clips leave.
void ClipPageCorners(ClipWriter& out, TSize page = kClipPage) {
    out.Fill({0, 0, 6, 6}, clBlack);
    out.Fill({page.Width - 6, page.Height - 6, page.Width, page.Height}, clBlack);
}

/// The box of panel `i` of eight, four to a row, moved by (x, y) inside it.
TRect Panel(int i, int left, int top, int right, int bottom) {
    const int x = 10 + i % 4 * 112, y = 10 + i / 4 * 112;
    return {x + left, y + top, x + right, y + bottom};
}

/// Clips kept and restored with the state, and clips combined with the clip before: each panel fills its whole
/// box, and only what its clip leaves shows. The last panel's restore names the first saved state.
void ClipsKeptWithTheState(ClipWriter& out) {
    ClipPageCorners(out);
    const auto fill = [&](int i, TColor color) { out.Fill(Panel(i, 0, 0, 100, 100), color); };
    // A clip set before a save holds again after the restore.
    out.Save();
    out.Intersect(Panel(0, 10, 10, 90, 90));
    out.Save();
    out.Intersect(Panel(0, 0, 0, 50, 50));
    out.Restore(-1);
    fill(0, clRed);
    out.Restore(-1);
    // Two saves back.
    out.Save();
    out.Intersect(Panel(1, 10, 10, 90, 90));
    out.Save();
    out.Intersect(Panel(1, 0, 0, 50, 50));
    out.Save();
    out.Exclude(Panel(1, 20, 20, 80, 80));
    out.Restore(-2);
    fill(1, clBlue);
    out.Restore(-1);
    // A hole.
    out.Save();
    out.Exclude(Panel(2, 30, 30, 70, 70));
    fill(2, clGreen);
    out.Restore(-1);
    // A region of two rectangles narrowed.
    out.Save();
    out.SelectRegion({Panel(3, 0, 0, 40, 100), Panel(3, 60, 0, 100, 100)});
    out.Intersect(Panel(3, 0, 20, 100, 80));
    fill(3, clPurple);
    out.Restore(-1);
    // The same inside a saved state, and nothing clipped once it is restored.
    out.Save();
    out.SelectRegion({Panel(4, 0, 0, 40, 100), Panel(4, 60, 0, 100, 100)});
    out.Save();
    out.Intersect(Panel(4, 0, 20, 100, 80));
    fill(4, clNavy);
    out.Restore(-1);
    out.Fill(Panel(4, 0, 90, 100, 100), clMaroon);
    out.Restore(-1);
    out.Fill(Panel(4, 45, 0, 55, 10), clOlive);
    // A region moved.
    out.Save();
    out.SelectRegion({Panel(5, 0, 0, 40, 40), Panel(5, 50, 50, 80, 80)});
    out.Offset(20, 10);
    fill(5, clTeal);
    out.Restore(-1);
    // No clip selected after one.
    out.Save();
    out.Intersect(Panel(6, 10, 10, 50, 50));
    out.SelectRegion({});
    fill(6, clFuchsia);
    out.Restore(-1);
    // Back to the first saved state.
    out.Intersect(Panel(7, 10, 10, 90, 90));
    out.Save();
    out.Save();
    out.Intersect(Panel(7, 0, 0, 50, 50));
    out.Restore(1);
    fill(7, clRed);
}

TMetafile ClipStateEmf() {
    EmfClipWriter out;
    ClipsKeptWithTheState(out);
    return out.Finish(kClipPage);
}

TMetafile ClipStateWmf() {
    WmfClipWriter out;
    ClipsKeptWithTheState(out);
    return out.Finish(kClipPage);
}

/// A region combined with a clip in each mode, an ellipse's path combined with one or standing alone, and clips
/// within a meta region, selected and moved.
TMetafile ClipModes() {
    constexpr TSize kPage{460, 352};
    EmfClipWriter out;
    ClipPageCorners(out, kPage);
    const EmfRegionMode modes[] = {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY};
    for (int i = 0; i < 5; ++i) {
        out.Save();
        out.Intersect(Panel(i, 0, 0, 60, 100));
        out.Region({Panel(i, 40, 20, 100, 80)}, modes[i]);
        out.Fill(Panel(i, 0, 0, 100, 100), clBlue);
        out.Restore(-1);
    }
    for (int i = 5; i < 8; ++i) {
        out.Save();
        if (i < 7) out.Intersect(Panel(i, 0, 0, 100, 50));
        out.ClipToEllipse(Panel(i, 0, 0, 100, 100), i == 5 ? RGN_AND : i == 6 ? RGN_OR : RGN_COPY);
        out.Fill(Panel(i, 0, 0, 100, 100), clGreen);
        out.Restore(-1);
    }
    // No clip selected within a meta region leaves the meta region, and a region selected there is cut to it.
    for (int i = 8; i < 10; ++i) {
        out.Save();
        out.Intersect(Panel(i, 0, 0, 60, 100));
        out.MetaRegion();
        out.Region(i == 8 ? std::vector<TRect>{} : std::vector{Panel(i, 40, 20, 100, 80)}, RGN_COPY);
        out.Fill(Panel(i, 0, 0, 100, 100), clMaroon);
        out.Restore(-1);
    }
    // Moving the clip moves only a clip within the meta region: where there is none, the meta region stays whole;
    // a clip of its own moves, and what of it the meta region cut off comes back in.
    for (int i = 10; i < 12; ++i) {
        out.Save();
        out.Intersect(Panel(i, 0, 0, 60, 100));
        out.MetaRegion();
        if (i == 11) out.Intersect(Panel(i, 20, 20, 100, 80));
        out.Offset(-20, 0);
        out.Fill(Panel(i, 0, 0, 100, 100), clOlive);
        out.Restore(-1);
    }
    return out.Finish(kPage);
}

/// Old-style text of a positive height, which is its cell's, and a hatch of no known kind, which fills solid.
TMetafile CellHeightWmf() {
    WmfWriter out;
    out.Record(0x0102, {TRANSPARENT});
    out.Record(0x0209, {int(clMaroon & 0xFFFF), int(clMaroon >> 16)});
    out.CreateFont(40, "DejaVu Sans");
    out.Record(0x012D, {0});
    out.TextOut(20, 10, "HHHH");
    out.Record(0x02FA, {PS_NULL, 0, 0, 0, 0});
    out.Record(0x012D, {1});
    out.Record(0x02FC, {BS_HATCHED, int(clBlue & 0xFFFF), int(clBlue >> 16), 6});
    out.Record(0x012D, {2});
    out.Record(0x041B, {150, 120, 70, 20});
    return out.Finish({200, 160}, 3);
}

/// The hatches in the old form.
TMetafile HatchPhaseWmf() {
    WmfWriter out;
    out.Record(0x0102, {OPAQUE});
    out.Record(0x0201, {int(clYellow & 0xFFFF), int(clYellow >> 16)});
    out.Record(0x02FA, {PS_NULL, 0, 0, 0, 0});
    out.Record(0x012D, {0});
    for (int hatch = HS_HORIZONTAL; hatch <= HS_DIAGCROSS; ++hatch) {
        const TRect at = HatchBox(hatch);
        out.Record(0x02FC, {BS_HATCHED, int(clNavy & 0xFFFF), int(clNavy >> 16), hatch});
        out.Record(0x012D, {1});
        out.Record(0x041B, {at.Top + 93, at.Left + 93, at.Top, at.Left});
        out.Record(0x01F0, {1});
    }
    return out.Finish(kHatchPage, 2);
}

/// Regions of an old-style metafile under a window of twice as many units as the page has pixels: the filled region
/// takes logical units, like every other figure, and so shows at half its size; the clip of two rectangles is in the
/// device's pixels, which leave only its first rectangle on the page.
TMetafile RegionUnitsWmf() {
    WmfWriter out;
    out.Record(0x020B, {0, 0});
    out.Record(0x020C, {320, 400});
    out.Record(0x02FA, {PS_NULL, 0, 0, 0, 0});
    out.Record(0x012D, {0});
    // The clip: two bands, each one scan.
    std::vector<int> words{0, 6, 0, 0, 0, 2, 2, 40, 40, 360, 200};
    for (const TRect r : {TRect{40, 40, 160, 120}, TRect{200, 120, 360, 200}})
        for (const int value : {2, r.Top, r.Bottom, r.Left, r.Right, 2}) words.push_back(value);
    words[4] = int(2 * words.size());
    out.Record(0x06FF, words);
    out.Record(0x012C, {1});
    out.Record(0x01F0, {1});
    out.Record(0x02FC, {BS_SOLID, int(clBlue & 0xFFFF), int(clBlue >> 16), 0});
    out.Record(0x012D, {1});
    out.Record(0x041B, {320, 400, 0, 0});
    out.Record(0x01F0, {1});
    // No clip, and a region of one rectangle filled in red.
    out.Record(0x012C, {0});
    std::vector<int> fill{0, 6, 0, 0, 0, 1, 2, 40, 240, 360, 300, 2, 240, 300, 40, 360, 2};
    fill[4] = int(2 * fill.size());
    out.Record(0x06FF, fill);
    out.Record(0x02FC, {BS_SOLID, int(clRed & 0xFFFF), int(clRed >> 16), 0});
    out.Record(0x0228, {1, 2});
    // Corners that fix the extent of the drawing.
    out.Record(0x041B, {8, 8, 0, 0});
    out.Record(0x041B, {320, 400, 312, 392});
    return out.Finish({200, 160}, 3);
}

constexpr std::pair<const char*, TMetafile (*)()> kCases[] = {
    {"page_fill", PageFill},
    {"glyph_indexes", GlyphIndexText},
    {"turned_figures", TurnedFigures},
    {"turned_picture", TurnedPicture},
    {"rising_label", RisingLabel},
    {"text_heights", TextHeights},
    {"stretched_pixels", StretchedPixels},
    {"labels_at_the_pen", LabelsAtThePen},
    {"hebrew_font", HebrewFont},
    {"picture_grid", PictureGrid},
    {"gradient_rectangles", GradientRectangles},
    {"gradient_triangles", GradientTriangles},
    {"inverted_figures", InvertedFigures},
    {"tall_text", TallText},
    {"clip_state", ClipStateEmf},
    {"clip_state_wmf.wmf", ClipStateWmf},
    {"clip_modes", ClipModes},
    {"turned_text", TurnedText},
    {"unknown_hatch", UnknownHatch},
    {"cell_height_wmf.wmf", CellHeightWmf},
    {"hatch_phase", HatchPhase},
    {"hatch_phase_wmf.wmf", HatchPhaseWmf},
    {"region_units_wmf.wmf", RegionUnitsWmf},
};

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
        for (const auto& [name, build] : kCases) {
            // A name without its kind is an enhanced metafile.
            const std::string file =
                std::string(name).find('.') == std::string::npos ? std::string(name) + ".emf" : name;
            build().SaveToFile(folder / file);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "build-metafile-cases: %s\n", error.what());
        return 1;
    }
    return 0;
}
