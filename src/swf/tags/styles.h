#pragma once

#include "swf/tag.h"

namespace reelpost::swf {

// The fill and line styles of shapes and of morph shapes. A morph style holds each value twice: for the start
// of the morph and for its end.

enum TFillType : uint8_t {
    kSolidFill = 0x00,
    kLinearFill = 0x10,
    kRadialFill = 0x12,
    kFocalFill = 0x13,
    kTileBitmapFill = 0x40,
    kClipBitmapFill,
    kHardTileBitmapFill,
    kHardClipBitmapFill
};

/// What the two families of fills share. `MapBody` covers what follows the type byte.
struct FillRecord : Record {
    explicit FillRecord(uint8_t type) : FillType(type) {}
    void WriteToStream(TBitsEngine& engine) override;
    virtual void VisitBitmapId(const IdVisitor&) {}

    uint8_t FillType;
    /// Whether colours are stored with alpha. The container sets it; morph styles always have it.
    bool HasAlpha = false;
};

struct TSWFFillStyle : FillRecord {
    using FillRecord::FillRecord;
    /// Throws for an unknown type.
    static std::unique_ptr<TSWFFillStyle> Create(uint8_t type);
    std::unique_ptr<TSWFFillStyle> Clone() const { return Filled(Create(FillType), *this); }
};

struct TSWFColorFill : Copyable<TSWFColorFill, TSWFFillStyle> {
    TSWFColorFill() : Copyable(kSolidFill) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override { xml.Color("Color", Color, HasAlpha); }

    TSWFRGBA Color;
};

struct TSWFImageFill : Copyable<TSWFImageFill, TSWFFillStyle> {
    TSWFImageFill() : Copyable(kClipBitmapFill) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void VisitBitmapId(const IdVisitor& visit) override { visit(ImageId); }

    uint16_t ImageId = 0;
    TSWFMatrix Matrix;
};

struct GradientStop {
    uint8_t Ratio = 0;
    TSWFRGBA Color;
};

/// Up to 15 stops, numbered from 1.
struct Gradient {
    static constexpr int kMaxStops = 15;
    /// Adds stops up to that number when there are fewer.
    GradientStop& Stop(int number);

    std::vector<GradientStop> Stops;
};

struct GradientModes {
    uint8_t SpreadMode = 0, InterpolationMode = 0;
};

/// From -1 to 1, stored in 255ths.
struct FocalPoint {
    double Get() const { return std::clamp(Stored / 255.0, -1.0, 1.0); }
    void Set(double value) { Stored = std::clamp(Round(value * 255), -255, 255); }
    void MapXml(XmlMap& xml);

    int16_t Stored = 0;
};

struct TSWFBaseGradientFill : TSWFFillStyle, Gradient, GradientModes {
    using TSWFFillStyle::TSWFFillStyle;
    TSWFRGBA& GetColor(int number) { return Stop(number).Color; }
    void SetRatio(int number, uint8_t ratio) { Stop(number).Ratio = ratio; }
    GradientStop GetGradientRecord(int number) { return Stop(number); }
};

/// Linear or radial.
struct TSWFGradientFill : Copyable<TSWFGradientFill, TSWFBaseGradientFill> {
    explicit TSWFGradientFill(uint8_t type = kLinearFill) : Copyable(type) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    TSWFMatrix Matrix;
};

struct TSWFFocalGradientFill : Copyable<TSWFFocalGradientFill, TSWFGradientFill> {
    TSWFFocalGradientFill() : Copyable(kFocalFill) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    double GetFocalPoint() const { return Focus.Get(); }
    void SetFocalPoint(double value) { Focus.Set(value); }

    FocalPoint Focus;
};

struct TSWFMorphFillStyle : FillRecord {
    using FillRecord::FillRecord;
    static std::unique_ptr<TSWFMorphFillStyle> Create(uint8_t type);
    std::unique_ptr<TSWFMorphFillStyle> Clone() const { return Filled(Create(FillType), *this); }
};

struct TSWFMorphColorFill : Copyable<TSWFMorphColorFill, TSWFMorphFillStyle> {
    TSWFMorphColorFill() : Copyable(kSolidFill) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    TSWFRGBA StartColor{true}, EndColor{true};
};

struct TSWFMorphImageFill : Copyable<TSWFMorphImageFill, TSWFMorphFillStyle> {
    TSWFMorphImageFill() : Copyable(kClipBitmapFill) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void VisitBitmapId(const IdVisitor& visit) override { visit(ImageId); }

    uint16_t ImageId = 0;
    TSWFMatrix StartMatrix, EndMatrix;
};

struct TSWFMorphGradientFill : Copyable<TSWFMorphGradientFill, TSWFMorphFillStyle>, GradientModes {
    explicit TSWFMorphGradientFill(uint8_t type = kLinearFill) : Copyable(type) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    /// The start and the end stop of a number; both are added when missing.
    std::pair<GradientStop&, GradientStop&> GetGradientRecord(int number);
    TSWFRGBA& GetStartColor(int number) { return GetGradientRecord(number).first.Color; }
    TSWFRGBA& GetEndColor(int number) { return GetGradientRecord(number).second.Color; }
    uint8_t GetStartRatio(int number) { return GetGradientRecord(number).first.Ratio; }
    uint8_t GetEndRatio(int number) { return GetGradientRecord(number).second.Ratio; }
    void SetStartRatio(int number, uint8_t ratio) { GetGradientRecord(number).first.Ratio = ratio; }
    void SetEndRatio(int number, uint8_t ratio) { GetGradientRecord(number).second.Ratio = ratio; }

    Gradient Start, End;
    TSWFMatrix StartMatrix, EndMatrix;

protected:
    virtual FocalPoint* Focus(bool /*at_start*/) { return nullptr; }
};

struct TSWFMorphFocalGradientFill : Copyable<TSWFMorphFocalGradientFill, TSWFMorphGradientFill> {
    TSWFMorphFocalGradientFill() : Copyable(kFocalFill) {}
    double GetStartFocalPoint() const { return StartFocus.Get(); }
    double GetEndFocalPoint() const { return EndFocus.Get(); }
    void SetStartFocalPoint(double value) { StartFocus.Set(value); }
    void SetEndFocalPoint(double value) { EndFocus.Set(value); }

    FocalPoint StartFocus, EndFocus;

protected:
    FocalPoint* Focus(bool at_start) override { return at_start ? &StartFocus : &EndFocus; }
};

/// What the line styles of version 8 add.
template <typename Fill>
struct Stroke {
    static constexpr uint8_t kMiterJoin = 2;

    /// A fill of that type, replacing one of another; a negative type answers the present one, if any.
    Fill* GetFillStyle(int type);
    bool Scales() const { return !NoHScaleFlag && !NoVScaleFlag; }

    uint8_t StartCapStyle = 0, EndCapStyle = 0, JoinStyle = 0;
    float MiterLimitFactor = 0;
    bool NoClose = false, NoHScaleFlag = false, NoVScaleFlag = false, PixelHintingFlag = false;
    /// The line is painted with its fill, not its colour.
    bool HasFillFlag = false;
    Owned<Fill> StrokeFill;

protected:
    void MapStroke(BodyMap& body);
    void MapStroke(XmlMap& xml);
};

struct TSWFLineStyle : Copyable<TSWFLineStyle, Record> {
    static std::unique_ptr<TSWFLineStyle> Create(bool extended);
    std::unique_ptr<TSWFLineStyle> Clone() const { return Filled(Create(IsExtended()), *this); }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    virtual bool IsExtended() const { return false; }
    void SetHasAlpha(bool has_alpha) { Color.SetHasAlpha(has_alpha || IsExtended()); }

    uint16_t Width = 0;
    TSWFRGBA Color;
};

struct TSWFLineStyle2 : Copyable<TSWFLineStyle2, TSWFLineStyle>, Stroke<TSWFFillStyle> {
    TSWFLineStyle2() { Color.SetHasAlpha(true); }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    bool IsExtended() const override { return true; }
};

struct TSWFMorphLineStyle : Copyable<TSWFMorphLineStyle, Record> {
    static std::unique_ptr<TSWFMorphLineStyle> Create(bool extended);
    std::unique_ptr<TSWFMorphLineStyle> Clone() const { return Filled(Create(IsExtended()), *this); }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    virtual bool IsExtended() const { return false; }

    uint16_t StartWidth = 0, EndWidth = 0;
    TSWFRGBA StartColor{true}, EndColor{true};
};

struct TSWFMorphLineStyle2 : Copyable<TSWFMorphLineStyle2, TSWFMorphLineStyle>, Stroke<TSWFMorphFillStyle> {
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    bool IsExtended() const override { return true; }
};

/// What a shape's tag code decides about its styles.
struct StyleFormat {
    bool has_alpha = true;
    bool extended_lines = false;
};

/// The two style arrays of a shape, which its edges index from 1.
template <typename Fill, typename Line>
struct StyleArrays {
    void MapBody(BodyMap& body, StyleFormat format);
    /// These map the children of the element that holds an array.
    void MapFills(XmlMap& xml, bool has_alpha);
    void MapLines(XmlMap& xml, bool has_alpha);
    /// The children "FillStyles" and "LineStyles", each when it has any.
    void MapStyles(XmlMap& xml, bool has_alpha);

    /// Replaces line styles of the other kind, keeping their widths and colours.
    void ConformLines(bool extended);
    bool HasStroke(bool scaling) const;
    void VisitBitmapIds(const IdVisitor& visit);

    std::vector<Owned<Fill>> FillStyles;
    std::vector<Owned<Line>> LineStyles;
};

using ShapeStyles = StyleArrays<TSWFFillStyle, TSWFLineStyle>;
using MorphStyles = StyleArrays<TSWFMorphFillStyle, TSWFMorphLineStyle>;

}  // namespace reelpost::swf
