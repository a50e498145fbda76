#include "image/views/vector_object.h"

#include <algorithm>
#include <cmath>

#include "platform/base/code_page.h"
#include "platform/base/text.h"

namespace reelpost::image {

namespace {

constexpr int kNormalWeight = 400, kBoldWeight = 700;
/// The face field's 32 bytes less its terminating NUL.
constexpr size_t kLogFontFaceLength = 31;
constexpr uint8_t kDefaultCharSet = 1;

std::vector<TVectObjectClass>& ObjectClasses() {
    static std::vector<TVectObjectClass> classes;
    return classes;
}

/// The polyline scale on one axis: 1 where the points have no extent.
double PolyScale(int from, int to, int base_from, int base_to) {
    return base_to == base_from ? 1.0 : double(to - from) / double(base_to - base_from);
}

}  // namespace

TRasterVSoftShadow DefaultObjectShadow() {
    TRasterVSoftShadow shadow;
    shadow.Enabled = false;
    shadow.Radius = 3.0;
    shadow.OffsetX = 0;
    shadow.OffsetY = 0;
    shadow.Intensity = 100;
    shadow.ShadowColor = TRGB{0, 0, 0};
    return shadow;
}

TVectObject::TVectObject() : SoftShadow(std::make_unique<TRasterVSoftShadow>(DefaultObjectShadow())) {}

TVectObject::TVectObject(TVectObject&&) noexcept = default;
TVectObject& TVectObject::operator=(TVectObject&&) noexcept = default;
TVectObject::~TVectObject() = default;

void TVectObject::SetRect(const TRect& rect) {
    X1 = rect.Left;
    Y1 = rect.Top;
    X2 = rect.Right;
    Y2 = rect.Bottom;
}

TPoint TVectObject::MapPolyPoint(TPoint point) const {
    const double sx = PolyScale(X1, X2, PolyBase.Left, PolyBase.Right);
    const double sy = PolyScale(Y1, Y2, PolyBase.Top, PolyBase.Bottom);
    return {X1 + int(std::nearbyint((point.X - PolyBase.Left) * sx)),
            Y1 + int(std::nearbyint((point.Y - PolyBase.Top) * sy))};
}

void CopyPlainFields(const TVectObject& s, TVectObject& d) {
    d.X1 = s.X1, d.Y1 = s.Y1, d.X2 = s.X2, d.Y2 = s.Y2;
    d.Kind = s.Kind;
    d.Transparency = s.Transparency;
    d.KeepAspect = s.KeepAspect;
    d.StartShape = s.StartShape, d.EndShape = s.EndShape;
    d.ShapeWidth = s.ShapeWidth, d.ShapeHeight = s.ShapeHeight;
    d.LabelBrushColor = s.LabelBrushColor, d.LabelBrushStyle = s.LabelBrushStyle;
    d.LabelPosition = s.LabelPosition, d.LabelBorder = s.LabelBorder, d.LabelRect = s.LabelRect;
    d.PenColor = s.PenColor, d.PenStyle = s.PenStyle, d.PenWidth = s.PenWidth;
    d.BrushColor = s.BrushColor, d.BrushStyle = s.BrushStyle;
    d.Highlight = s.Highlight;
    d.StartAngle = s.StartAngle, d.EndAngle = s.EndAngle;
    d.BitmapIndex = -1;
    d.BitmapBorder = s.BitmapBorder;
    d.TextAlign = s.TextAlign, d.AutoSize = s.AutoSize, d.UniformFormat = s.UniformFormat;
    d.CurveCharAngle = s.CurveCharAngle;
    d.Editable = s.Editable;
    d.MemoLineSpacing = s.MemoLineSpacing;
    d.MemoBorderColor = s.MemoBorderColor, d.MemoBorderStyle = s.MemoBorderStyle;
    d.MemoLineHeight = s.MemoLineHeight;
    d.MemoHasBitmap = s.MemoHasBitmap;
    d.MemoMarginLeft = s.MemoMarginLeft, d.MemoMarginTop = s.MemoMarginTop;
    d.MemoMarginRight = s.MemoMarginRight, d.MemoMarginBottom = s.MemoMarginBottom;
    d.TextBackgroundStyle = s.TextBackgroundStyle;
    d.UserValue = s.UserValue;
    d.Flags = s.Flags;
    d.RulerUnit = s.RulerUnit, d.RulerType = s.RulerType;
    d.PolyBase = s.PolyBase, d.PolyClosed = s.PolyClosed;
    d.AnglePoints = s.AnglePoints;
    d.SavedRect = s.SavedRect;
    d.DrawnExtent = s.DrawnExtent, d.DrawnPenWidth = s.DrawnPenWidth;
    d.SoftShadow = std::make_unique<TRasterVSoftShadow>(s.SoftShadow ? *s.SoftShadow : DefaultObjectShadow());
}

TLogFont LogFontFromFont(const TFont& font) {
    TLogFont log_font;
    log_font.Height = font.Height;
    log_font.Weight = font.Style.Has(fsBold) ? kBoldWeight : kNormalWeight;
    log_font.Italic = font.Style.Has(fsItalic);
    log_font.Underline = font.Style.Has(fsUnderline);
    log_font.StrikeOut = font.Style.Has(fsStrikeOut);
    log_font.CharSet = kDefaultCharSet;
    // The record holds the face as its 8-bit field can: in Windows-1252, within 31 bytes.
    std::string face = EncodeCodePage(font.Name, kWindows1252);
    face.resize(std::min<size_t>(face.size(), kLogFontFaceLength));
    log_font.FaceName = ToUtf8(DecodeCodePage(face, kWindows1252));
    return log_font;
}

TFont FontFromLogFont(const TLogFont& log_font, TColor color) {
    TFont font;
    font.Name = ToUtf16(log_font.FaceName);
    font.Height = log_font.Height;
    font.Style = LogFontToFontStyles(&log_font);
    font.Color = color;
    return font;
}

void RegisterObjectClass(TVectObjectClass entry) { ObjectClasses().push_back(std::move(entry)); }

void ClearObjectClasses() { ObjectClasses().clear(); }

std::unique_ptr<TVectCustomObject> CreateRegisteredObject(std::string_view name) {
    for (const TVectObjectClass& entry : ObjectClasses())
        if (entry.Name == name) return entry.Create();
    return nullptr;
}

std::string RegisteredObjectClassName(std::string_view class_id) {
    for (const TVectObjectClass& entry : ObjectClasses())
        if (entry.ClassId == class_id) return entry.Name;
    return {};
}

}  // namespace reelpost::image
