#include <ft2build.h>
#include FT_FREETYPE_H

#include <gmock/gmock.h>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "movie/flash_font.h"
#include "support/command.h"

namespace reelpost::movie {
namespace {

using namespace swf;

// Glyphs are drawn with an em square of this many pixels, on a square canvas with room around them.
constexpr int kEm = 256;
constexpr int kCanvas = 2 * kEm;
constexpr QPoint kOrigin{kEm / 2, 3 * kEm / 2};

QImage BlankCanvas() {
    QImage image(kCanvas, kCanvas, QImage::Format_Grayscale8);
    image.fill(0);
    return image;
}

/// The glyph as its shape records draw it, in white on black.
QImage DrawRecords(const ShapeRecords& records) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    QPointF pen;
    for (const TSWFShapeRecord& record : records) {
        if (const auto* change = std::get_if<TSWFStyleChangeRecord>(&record); change && change->MoveTo) {
            pen = QPointF(change->MoveTo->X, change->MoveTo->Y);
            path.moveTo(pen);
        } else if (const auto* line = std::get_if<TSWFStraightEdgeRecord>(&record)) {
            pen += QPointF(line->X, line->Y);
            path.lineTo(pen);
        } else if (const auto* curve = std::get_if<TSWFCurvedEdgeRecord>(&record)) {
            const QPointF control = pen + QPointF(curve->ControlX, curve->ControlY);
            pen = control + QPointF(curve->AnchorX, curve->AnchorY);
            path.quadTo(control, pen);
        }
    }
    QImage image = BlankCanvas();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(kOrigin);
    painter.scale(kEm / 1024.0, kEm / 1024.0);
    painter.fillPath(path, Qt::white);
    return image;
}

/// The glyph as FreeType renders the same face, without hinting.
QImage RenderWithFreeType(const std::string& family, char16_t code) {
    const std::string match = test::OutputOf({"fc-match", "-f", "%{file}\n%{index}", family});
    const std::string file = match.substr(0, match.find('\n'));
    const int index = std::stoi(match.substr(match.find('\n') + 1));
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, file.c_str(), index, &face), 0) << file;
    FT_Set_Pixel_Sizes(face, 0, kEm);
    EXPECT_EQ(FT_Load_Char(face, code, FT_LOAD_NO_HINTING | FT_LOAD_RENDER), 0);
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    QImage image = BlankCanvas();
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        for (unsigned column = 0; column < bitmap.width; ++column) {
            const int x = kOrigin.x() + face->glyph->bitmap_left + static_cast<int>(column);
            const int y = kOrigin.y() - face->glyph->bitmap_top + static_cast<int>(row);
            if (x >= 0 && y >= 0 && x < kCanvas && y < kCanvas)
                image.scanLine(y)[x] = bitmap.buffer[row * bitmap.pitch + column];
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return image;
}

/// How much of the two drawings' ink they share.
double Overlap(const QImage& a, const QImage& b) {
    int64_t both = 0, either = 0;
    for (int y = 0; y < kCanvas; ++y) {
        for (int x = 0; x < kCanvas; ++x) {
            const int p = a.constScanLine(y)[x], q = b.constScanLine(y)[x];
            both += std::min(p, q);
            either += std::max(p, q);
        }
    }
    return either == 0 ? 1.0 : double(both) / either;
}

struct Sample {
    const char* family;
    std::u16string characters;
};

TEST(GlyphOutlines, MatchTheRenderingOfTheirFace) {
    // The CJK face has cubic outlines, which become quadratic curves.
    const Sample samples[] = {
        {"DejaVu Sans", u"AgQ&@"},
        {"DejaVu Sans", u"\u03A9\u03BB\u03C8\u03B6"},
        {"DejaVu Sans", u"\u0416\u044F\u0444\u0449"},
        {"Liberation Serif", u"Rg\u00DF"},
        {"Noto Sans CJK JP", u"\u4E2D\u6587\u9F8D\u3042"},
    };
    for (const Sample& sample : samples) {
        TFlashFont font(nullptr);
        font.Name = sample.family;
        font.Device = false;
        font.AddCharsW(sample.characters);
        font.BuildOutlines();
        for (const char16_t code : sample.characters) {
            const TFlashChar* character = font.FindChar(code);
            ASSERT_NE(character, nullptr);
            const double overlap =
                Overlap(DrawRecords(character->ShapeRecords()), RenderWithFreeType(sample.family, code));
            EXPECT_GT(overlap, 0.97) << sample.family << " U+" << std::hex << int(code);
        }
    }
}

TEST(GlyphOutlines, DrawNothingForASpace) {
    TFlashFont font(nullptr);
    font.Name = "DejaVu Sans";
    font.AddChars(" ");
    font.BuildOutlines();
    EXPECT_EQ(Overlap(DrawRecords(font.GetChar(0).ShapeRecords()), RenderWithFreeType("DejaVu Sans", ' ')), 1.0);
}

}  // namespace
}  // namespace reelpost::movie
