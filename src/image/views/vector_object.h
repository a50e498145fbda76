#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "image/core/support/log_font.h"
#include "image/views/thumbnails/thumbnail_settings.h"
#include "platform/base/stream.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/drawing_tools.h"
#include "platform/gui/input.h"

namespace reelpost::image {

class TImageVectorView;

enum TVectObjectKind : uint8_t {
    /// In a stream, a group whose members follow.
    vokNone,
    vokLine,
    vokBox,
    vokEllipse,
    vokArc,
    vokBitmap,
    vokText,
    vokRuler,
    vokPolyline,
    vokAngle,
    vokMemo,
    vokLineLabel,
    vokCustom,
};

enum TVectObjectFlag : uint8_t { vofSelectable, vofMovable, vofSizeable, vofVisible };
using TVectObjectFlags = FlagSet<TVectObjectFlag, uint8_t>;
constexpr TVectObjectFlags kAllObjectFlags{vofSelectable, vofMovable, vofSizeable, vofVisible};

/// The units that rulers and measures show, in the order that files store them.
enum TRasterUnits : uint8_t {
    rauPIXELS,
    rauINCHES,
    rauKM,
    rauMETERS,
    rauCENTIMETERS,
    rauMILLIMETERS,
    rauMICRONS,
    rauNANOMETERS,
};

/// A point of a text's curve, as fractions of the object's width and height.
struct TVectCurvePoint {
    double X = 0, Y = 0;
    bool operator==(const TVectCurvePoint&) const = default;
};

/// A character format of a memo, kept as the bytes that the memo control lays out.
using TMemoFormatRecord = std::array<uint8_t, 280>;

/// A coordinate of an angle point that has not been placed yet.
constexpr int kUnplacedAnglePoint = -999999;

struct TVectObject;

/// The base of the object classes that an application registers; such an object draws and handles itself.
class TVectCustomObject {
public:
    TVectCustomObject() = default;
    TVectCustomObject(const TVectCustomObject&) = default;
    virtual ~TVectCustomObject() = default;

    /// Called once after it was read from a stream, with the owner set.
    virtual void Prepare() {}
    /// The record that holds it now has this handle.
    virtual void Attach(int handle) { Handle = handle; }
    virtual void SaveToStream(TStream& stream) = 0;
    virtual void LoadFromStream(TStream& stream) = 0;
    virtual std::unique_ptr<TVectCustomObject> Clone() const = 0;
    /// What names the class in the registry.
    virtual std::string ClassId() const { return typeid(*this).name(); }
    /// Window coordinates.
    virtual void MouseDown(TMouseButton /*button*/, TShiftState /*shift*/, int /*x*/, int /*y*/) {}
    virtual void MouseUp(TMouseButton /*button*/, TShiftState /*shift*/, int /*x*/, int /*y*/) {}
    virtual void MouseMove(TShiftState /*shift*/, int /*x*/, int /*y*/) {}
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    virtual void KeyDown(int /*key*/, TShiftState /*shift*/) {}
    /// Into the window rectangle (x1, y1)-(x2, y2) of `dest`, at the horizontal and vertical zoom factors.
    virtual void Draw(TBitmap& dest, int x1, int y1, int x2, int y2, double zoom_x, double zoom_y,
                      bool drawing_alpha) = 0;

    TImageVectorView* Owner = nullptr;
    /// The record that holds it; records never move while they exist.
    TVectObject* Record = nullptr;
    int Handle = -1;
    int32_t Tag = 0;
};

/// One vector object. Lines, line labels, rulers and polylines keep their points as drawn; the other kinds have
/// their corners ordered.
struct TVectObject {
    TVectObject();
    TVectObject(const TVectObject&) = delete;
    TVectObject& operator=(const TVectObject&) = delete;
    TVectObject(TVectObject&&) noexcept;
    TVectObject& operator=(TVectObject&&) noexcept;
    ~TVectObject();

    int32_t X1 = 0, Y1 = 0, X2 = 63, Y2 = 63;
    TVectObjectKind Kind = vokNone;
    /// 0 invisible to 255 opaque.
    int32_t Transparency = 255;
    /// Kept for the application; never copied with the object.
    std::vector<uint8_t> UserData;
    bool KeepAspect = false;
    /// 0 none, 1 and 2 arrow heads.
    uint8_t StartShape = 0, EndShape = 0;
    int32_t ShapeWidth = 10, ShapeHeight = 20;
    TColor LabelBrushColor = clWhite;
    TBrushStyle LabelBrushStyle = bsSolid;
    /// 0 at (x1, y1), 1 at (x2, y2).
    uint8_t LabelPosition = 1;
    /// 0 none, 1 rectangle, 2 rounded rectangle, 3 ellipse.
    uint8_t LabelBorder = 1;
    /// The label box of the last drawing, in bitmap pixels.
    TRect LabelRect;
    /// Also the colour of text.
    TColor PenColor = clBlack;
    TPenStyle PenStyle = psSolid;
    int32_t PenWidth = 1;
    TColor BrushColor = clWhite;
    TBrushStyle BrushStyle = bsClear;
    /// A box that multiplies the image beneath by the brush colour.
    bool Highlight = false;
    /// Radians.
    double StartAngle = 0, EndAngle = 2 * 3.14159265358979323846;
    int32_t BitmapIndex = -1;
    bool BitmapBorder = false;
    /// 8-bit text in the platform's ANSI page.
    std::string Text;
    bool HasText = false;
    std::unique_ptr<TLogFont> Font;
    /// 0 left, 1 right, 2 centred, 3 justified.
    uint8_t TextAlign = 0;
    bool AutoSize = false;
    bool UniformFormat = true;
    std::vector<TVectCurvePoint> CurvePoints;
    /// Tenths of a degree; -10 follows the curve.
    int32_t CurveCharAngle = -10;
    bool Editable = true;
    /// One format index per character, into `MemoFormats`.
    std::vector<int32_t> MemoCharFormats;
    std::vector<TMemoFormatRecord> MemoFormats;
    int32_t MemoLineSpacing = 0;
    TColor MemoBorderColor = clWhite;
    TPenStyle MemoBorderStyle = psSolid;
    int32_t MemoLineHeight = 0;
    bool MemoHasBitmap = false;
    /// Percent of the width (left, right) and height (top, bottom).
    double MemoMarginLeft = 0, MemoMarginTop = 0, MemoMarginRight = 0, MemoMarginBottom = 0;
    TBrushStyle TextBackgroundStyle = bsSolid;
    std::string Name;
    int32_t UserValue = 0;
    TVectObjectFlags Flags = kAllObjectFlags;
    TRasterUnits RulerUnit = rauPIXELS;
    /// 0 graduated, 1 to 3 a length label at the start, the middle or the end.
    uint8_t RulerType = 2;
    /// In their own space, which `PolyBase` maps into the rectangle.
    std::vector<TPoint> PolyPoints;
    TRect PolyBase;
    bool PolyClosed = false;
    /// The polyline in window coordinates, as last drawn.
    std::vector<TPoint> ScreenPoints;
    std::array<TPoint, 3> AnglePoints{TPoint{0, 0}, TPoint{50, 0}, TPoint{50, 50}};
    /// The rectangle at the start of a resize.
    TRect SavedRect;
    /// In window coordinates, widened by `DrawnPenWidth`.
    TRect DrawnExtent;
    int32_t DrawnPenWidth = 0;
    std::unique_ptr<TRasterVSoftShadow> SoftShadow;
    std::unique_ptr<TVectCustomObject> CustomObject;

    TRect Rect() const { return {X1, Y1, X2, Y2}; }
    void SetRect(const TRect& rect);
    /// A polyline point mapped into the rectangle.
    TPoint MapPolyPoint(TPoint point) const;
};

/// A record with the fields of `source` but without what it owns: no bitmap, text, font, memo formats, curve,
/// points or user data; with a soft shadow of its own.
void CopyPlainFields(const TVectObject& source, TVectObject& dest);

/// The shadow's defaults: off, radius 3, no offsets, full intensity, black.
TRasterVSoftShadow DefaultObjectShadow();

TLogFont LogFontFromFont(const TFont& font);
TFont FontFromLogFont(const TLogFont& log_font, TColor color);

/// The registry of the object classes that an application names; empty until it registers some.
using TVectObjectFactory = std::function<std::unique_ptr<TVectCustomObject>()>;
struct TVectObjectClass {
    std::string Name;
    TVectObjectFactory Create;
    /// What `RegisteredObjectClassName` compares, usually the class's type name.
    std::string ClassId;
};
void RegisterObjectClass(TVectObjectClass entry);
void ClearObjectClasses();
/// The first entry of exactly this name; null when none matches.
std::unique_ptr<TVectCustomObject> CreateRegisteredObject(std::string_view name);
/// Empty when no entry holds the class.
std::string RegisteredObjectClassName(std::string_view class_id);

}  // namespace reelpost::image
