#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/color.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/emf_records.h"
#include "platform/graphics/region.h"

namespace reelpost::inline platform {

/// A world transform: x' = M11 x + M21 y + Dx, y' = M12 x + M22 y + Dy.
struct XForm {
    float M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;

    /// This transform followed by `next`.
    XForm Then(const XForm& next) const;
    bool operator==(const XForm&) const = default;
};

struct LogPen {
    uint32_t Style = PS_SOLID;
    /// In logical units; 0 draws one pixel wide.
    int Width = 0;
    TColor Color = clBlack;
    /// A user style's dashes and gaps, in logical units.
    std::vector<uint32_t> Dashes;

    bool IsNull() const { return (Style & PS_STYLE_MASK) == PS_NULL; }
    bool operator==(const LogPen&) const = default;
};

struct LogBrush {
    uint32_t Style = BS_SOLID;
    TColor Color = clWhite;
    uint32_t Hatch = HS_HORIZONTAL;
    /// For a pattern brush. A monochrome one paints its 0 bits in the text colour and its 1 bits in the
    /// background colour.
    std::shared_ptr<const TBitmap> Pattern;
    bool MonochromePattern = false;

    bool IsNull() const { return Style == BS_NULL; }
    bool operator==(const LogBrush&) const = default;
};

/// The logical font of the format, 92 bytes stored.
struct LogFont {
    int Height = 0;
    int Width = 0;
    /// Tenths of a degree, counter-clockwise.
    int Escapement = 0;
    int Orientation = 0;
    int Weight = 400;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    uint8_t CharSet = 0;
    uint8_t OutPrecision = 0;
    uint8_t ClipPrecision = 0;
    uint8_t Quality = 0;
    uint8_t PitchAndFamily = 0;
    std::u16string FaceName;

    bool operator==(const LogFont&) const = default;
};

struct LogPalette {
    std::vector<TColor> Colors;
    bool operator==(const LogPalette&) const = default;
};

using MetafileObject = std::variant<std::monostate, LogPen, LogBrush, LogFont, LogPalette>;

/// The stock object that a metafile selects by its number; none for a number of no stock object.
std::optional<MetafileObject> StockObject(uint32_t handle);

/// Kinds of path points, as the format counts them.
enum PathPointType : uint8_t { PT_CLOSEFIGURE = 1, PT_LINETO = 2, PT_BEZIERTO = 4, PT_MOVETO = 6 };

struct PathPoint {
    double X = 0;
    double Y = 0;
    /// `PT_MOVETO`, `PT_LINETO` or `PT_BEZIERTO`, with `PT_CLOSEFIGURE` added on a figure's last point.
    uint8_t Type = PT_LINETO;
    bool operator==(const PathPoint&) const = default;
};

/// Everything that saving a state keeps, as it stands after a record.
struct MetafileState {
    int MapMode = MM_TEXT;
    TPoint WindowOrg;
    TSize WindowExt{1, 1};
    TPoint ViewportOrg;
    TSize ViewportExt{1, 1};
    XForm WorldTransform;
    /// In logical units.
    TPoint CurrentPosition;
    TPoint BrushOrg;

    /// An object index, or a stock object's number with its high bit.
    uint32_t SelectedPen = BLACK_PEN;
    uint32_t SelectedBrush = WHITE_BRUSH;
    uint32_t SelectedFont = SYSTEM_FONT;
    uint32_t SelectedPalette = DEFAULT_PALETTE;
    LogPen Pen;
    LogBrush Brush;
    LogFont Font;

    uint32_t TextAlign = 0;
    TColor TextColor = clBlack;
    TColor BkColor = clWhite;
    int BkMode = OPAQUE;
    int Rop2 = R2_COPYPEN;
    int PolyFillMode = ALTERNATE;
    int StretchMode = 1;
    int ArcDirection = AD_COUNTERCLOCKWISE;
    float MiterLimit = 10;
    /// In pixels of the target; none means the whole surface. It lies within the meta region.
    std::optional<TRegion> Clip;
    /// The clip as the clip records made it, before the meta region bounds it; none where they left no clip of
    /// their own. Moving the clip moves this one.
    std::optional<TRegion> OwnClip;
    /// What the clip was when it last became the meta region, which bounds every clip after it; none bounds
    /// nothing.
    std::optional<TRegion> MetaClip;

    /// In logical units; open between the records that begin and end it.
    std::vector<PathPoint> Path;
    bool PathOpen = false;
    /// A finished path, waiting for the record that fills, strokes or clips with it.
    bool PathClosed = false;
};

}  // namespace reelpost::inline platform
