#include "swf/tags/styles.h"

namespace reelpost::swf {

namespace {

template <typename Base, typename Solid, typename Plain, typename Focal, typename Image>
std::unique_ptr<Base> CreateFill(uint8_t type) {
    if (type == kSolidFill) return std::make_unique<Solid>();
    if (type == kLinearFill || type == kRadialFill) return std::make_unique<Plain>(type);
    if (type == kFocalFill) return std::make_unique<Focal>();
    if (type < kTileBitmapFill || type > kHardClipBitmapFill)
        throw ESWFError("Unknown fill type " + std::to_string(type));
    auto fill = std::make_unique<Image>();
    fill->FillType = type;
    return fill;
}

template <typename Fill>
void MapFill(BodyMap& body, Owned<Fill>& fill, bool has_alpha) {
    const uint8_t type = body.As<uint8_t>(fill ? fill->FillType : 0);
    if (body.Reading() || !fill) fill = Fill::Create(type);
    fill->HasAlpha = has_alpha;
    fill->MapBody(body);
}

/// Reads the fill that `xml` is, or writes one as a child of `xml`.
template <typename Fill>
void MapFill(XmlMap& xml, Owned<Fill>& fill, bool has_alpha) {
    if (xml.Reading() || !fill) fill = Fill::Create(FillStyleTypeByName(xml.Node().Name()));
    fill->HasAlpha = has_alpha;
    xml.Reading() ? fill->MapXml(xml)
                  : xml.Child(FillStyleName(fill->FillType), [&](XmlMap& child) { fill->MapXml(child); });
}

uint8_t MapGradientByte(BodyMap& body, GradientModes& modes, size_t stops) {
    auto count = Narrow<uint8_t>(stops);
    body.Bits(modes.SpreadMode, 2);
    body.Bits(modes.InterpolationMode, 2);
    body.Bits(count, 4);
    return count;
}

void MapStop(BodyMap& body, GradientStop& stop, bool has_alpha) {
    body.Value(stop.Ratio);
    body.Color(stop.Color, has_alpha);
}

void MapGradient(XmlMap& xml, TSWFMatrix& matrix, Gradient& gradient, bool has_alpha) {
    xml.Matrix(matrix);
    if (xml.Reading()) gradient.Stops.clear();
    xml.Items("Gradient", gradient.Stops, XmlMap::Match::kThisName, [&](XmlMap& child, GradientStop& stop) {
        child.Required("Ratio", stop.Ratio);
        child.Color("Color", stop.Color, has_alpha);
    });
    if (gradient.Stops.size() > Gradient::kMaxStops) throw ESWFError("A gradient has more than 15 colours");
}

void MapModes(XmlMap& xml, GradientModes& modes) {
    xml.IfSet("InterpolationMode", modes.InterpolationMode);
    xml.IfSet("SpreadMode", modes.SpreadMode);
}

size_t MapStyleCount(BodyMap& body, size_t count) {
    const uint8_t short_count = body.As<uint8_t>(std::min<size_t>(count, 0xFF));
    return short_count < 0xFF ? short_count : body.As<uint16_t>(count);
}

// Morph colours always have alpha.
void SetLineAlpha(TSWFLineStyle& line, bool has_alpha) { line.SetHasAlpha(has_alpha); }
void SetLineAlpha(TSWFMorphLineStyle&, bool) {}

}  // namespace

void FillRecord::WriteToStream(TBitsEngine& engine) {
    engine.WriteByte(FillType);
    Record::WriteToStream(engine);
}

std::unique_ptr<TSWFFillStyle> TSWFFillStyle::Create(uint8_t type) {
    return CreateFill<TSWFFillStyle, TSWFColorFill, TSWFGradientFill, TSWFFocalGradientFill, TSWFImageFill>(type);
}

std::unique_ptr<TSWFMorphFillStyle> TSWFMorphFillStyle::Create(uint8_t type) {
    return CreateFill<TSWFMorphFillStyle, TSWFMorphColorFill, TSWFMorphGradientFill, TSWFMorphFocalGradientFill,
                      TSWFMorphImageFill>(type);
}

void TSWFColorFill::MapBody(BodyMap& body) {
    body.Color(Color, HasAlpha);
    if (body.Reading()) Color.SetHasAlpha(HasAlpha);
}

void TSWFImageFill::MapBody(BodyMap& body) {
    body.Value(ImageId);
    body.Matrix(Matrix);
}

void TSWFImageFill::MapXml(XmlMap& xml) {
    xml.Required("ID", ImageId);
    xml.Matrix(Matrix);
}

GradientStop& Gradient::Stop(int number) {
    if (number < 1 || number > kMaxStops) throw ESWFError("A gradient has no colour number " + std::to_string(number));
    // Room for all, so that a reference to one stop survives asking for another.
    Stops.reserve(kMaxStops);
    if (std::ssize(Stops) < number) Stops.resize(number);
    return Stops[number - 1];
}

void FocalPoint::MapXml(XmlMap& xml) {
    double value = Get();
    xml.Required("FocalPoint", value);
    if (xml.Reading()) Set(value);
}

void TSWFGradientFill::MapBody(BodyMap& body) {
    body.Matrix(Matrix);
    body.Items(Stops, MapGradientByte(body, *this, Stops.size()),
               [&](GradientStop& stop) { MapStop(body, stop, HasAlpha); });
}

void TSWFGradientFill::MapXml(XmlMap& xml) {
    MapModes(xml, *this);
    MapGradient(xml, Matrix, *this, HasAlpha);
}

void TSWFFocalGradientFill::MapBody(BodyMap& body) {
    TSWFGradientFill::MapBody(body);
    body.Value(Focus.Stored);
}

void TSWFFocalGradientFill::MapXml(XmlMap& xml) {
    Focus.MapXml(xml);
    xml.Required("InterpolationMode", InterpolationMode);
    xml.Required("SpreadMode", SpreadMode);
    MapGradient(xml, Matrix, *this, HasAlpha);
}

void TSWFMorphColorFill::MapBody(BodyMap& body) {
    body.Color(StartColor);
    body.Color(EndColor);
}

void TSWFMorphColorFill::MapXml(XmlMap& xml) {
    xml.Color("StartColor", StartColor);
    xml.Color("EndColor", EndColor);
}

void TSWFMorphImageFill::MapBody(BodyMap& body) {
    body.Value(ImageId);
    body.Matrix(StartMatrix);
    body.Matrix(EndMatrix);
}

void TSWFMorphImageFill::MapXml(XmlMap& xml) {
    xml.Required("ID", ImageId);
    xml.Matrix(StartMatrix, "StartMatrix");
    xml.Matrix(EndMatrix, "EndMatrix");
}

std::pair<GradientStop&, GradientStop&> TSWFMorphGradientFill::GetGradientRecord(int number) {
    return {Start.Stop(number), End.Stop(number)};
}

void TSWFMorphGradientFill::MapBody(BodyMap& body) {
    body.Matrix(StartMatrix);
    body.Matrix(EndMatrix);
    const int count = MapGradientByte(body, *this, Start.Stops.size());
    for (int number = 1; number <= count; ++number) {
        MapStop(body, Start.Stop(number), true);
        MapStop(body, End.Stop(number), true);
    }
    if (Focus(true) != nullptr) body.Value(Focus(true)->Stored, Focus(false)->Stored);
}

void TSWFMorphGradientFill::MapXml(XmlMap& xml) {
    MapModes(xml, *this);
    for (bool at_start : {true, false}) {
        xml.Child(at_start ? "Start" : "End", [&](XmlMap& side) {
            MapGradient(side, at_start ? StartMatrix : EndMatrix, at_start ? Start : End, true);
            if (FocalPoint* focus = Focus(at_start)) focus->MapXml(side);
        });
    }
    if (xml.Reading()) Start.Stops.resize(End.Stops.size());
}

template <typename Fill>
Fill* Stroke<Fill>::GetFillStyle(int type) {
    if (type < 0) return StrokeFill.get();
    if (!StrokeFill || StrokeFill->FillType != type) StrokeFill = Fill::Create(type);
    StrokeFill->HasAlpha = true;
    return StrokeFill.get();
}

template <typename Fill>
void Stroke<Fill>::MapStroke(BodyMap& body) {
    body.Bits(StartCapStyle, 2);
    body.Bits(JoinStyle, 2);
    body.Flags(HasFillFlag, NoHScaleFlag, NoVScaleFlag, PixelHintingFlag);
    body.Reserved(5);
    body.Flags(NoClose);
    body.Bits(EndCapStyle, 2);
    if (JoinStyle == kMiterJoin) body.Fixed8(MiterLimitFactor);
    if (HasFillFlag) MapFill(body, StrokeFill, true);
}

template <typename Fill>
void Stroke<Fill>::MapStroke(XmlMap& xml) {
    xml.IfSet("HasFillFlag", HasFillFlag);
    const bool one_cap = std::is_same_v<Fill, TSWFFillStyle> && xml.Has("CapStyle", false);
    xml.Required(one_cap ? "CapStyle" : "StartCapStyle", StartCapStyle);
    xml.Required(one_cap ? "CapStyle" : "EndCapStyle", EndCapStyle);
    xml.Required("JoinStyle", JoinStyle);
    xml.Required("NoClose", NoClose);
    xml.Required("NoHScaleFlag", NoHScaleFlag);
    xml.Required("NoVScaleFlag", NoVScaleFlag);
    xml.Required("PixelHintingFlag", PixelHintingFlag);
    if (JoinStyle == kMiterJoin) xml.Required("MiterLimitFactor", MiterLimitFactor);
    if (!HasFillFlag) return;
    if (!xml.Reading()) return MapFill(xml, StrokeFill, true);
    if (xml.Node().Children().empty()) xml.Node().RejectAttribute("HasFillFlag");
    xml.Child(xml.Node().Children().front().Name(), [&](XmlMap& child) { MapFill(child, StrokeFill, true); });
}

std::unique_ptr<TSWFLineStyle> TSWFLineStyle::Create(bool extended) {
    return extended ? std::make_unique<TSWFLineStyle2>() : std::make_unique<TSWFLineStyle>();
}

void TSWFLineStyle::MapBody(BodyMap& body) {
    body.Value(Width);
    body.Color(Color, Color.HasAlpha());
}

void TSWFLineStyle::MapXml(XmlMap& xml) {
    xml.Length("Width", Width);
    xml.Color("Color", Color, Color.HasAlpha());
}

void TSWFLineStyle2::MapBody(BodyMap& body) {
    body.Value(Width);
    MapStroke(body);
    if (!HasFillFlag) body.Color(Color);
}

void TSWFLineStyle2::MapXml(XmlMap& xml) {
    xml.Length("Width", Width);
    MapStroke(xml);
    if (!HasFillFlag) xml.Color("Color", Color);
}

std::unique_ptr<TSWFMorphLineStyle> TSWFMorphLineStyle::Create(bool extended) {
    return extended ? std::make_unique<TSWFMorphLineStyle2>() : std::make_unique<TSWFMorphLineStyle>();
}

void TSWFMorphLineStyle::MapBody(BodyMap& body) {
    body.Value(StartWidth, EndWidth);
    body.Color(StartColor);
    body.Color(EndColor);
}

void TSWFMorphLineStyle::MapXml(XmlMap& xml) {
    xml.Length("StartWidth", StartWidth);
    xml.Length("EndWidth", EndWidth);
    xml.Color("StartColor", StartColor);
    xml.Color("EndColor", EndColor);
}

void TSWFMorphLineStyle2::MapBody(BodyMap& body) {
    body.Value(StartWidth, EndWidth);
    MapStroke(body);
    if (HasFillFlag) return;
    body.Color(StartColor);
    body.Color(EndColor);
}

void TSWFMorphLineStyle2::MapXml(XmlMap& xml) {
    xml.Length("StartWidth", StartWidth);
    xml.Length("EndWidth", EndWidth);
    MapStroke(xml);
    if (HasFillFlag) return;
    xml.Color("StartColor", StartColor);
    xml.Color("EndColor", EndColor);
}

template <typename Fill, typename Line>
void StyleArrays<Fill, Line>::MapBody(BodyMap& body, StyleFormat format) {
    ConformLines(format.extended_lines);
    body.Items(FillStyles, MapStyleCount(body, FillStyles.size()),
               [&](Owned<Fill>& fill) { MapFill(body, fill, format.has_alpha); });
    body.Items(LineStyles, MapStyleCount(body, LineStyles.size()), [&](Owned<Line>& line) {
        if (!line) line = Line::Create(format.extended_lines);
        SetLineAlpha(*line, format.has_alpha);
        line->MapBody(body);
    });
}

template <typename Fill, typename Line>
void StyleArrays<Fill, Line>::MapFills(XmlMap& xml, bool has_alpha) {
    if (xml.Reading())
        return xml.ForEachChild([&](XmlMap& child) { MapFill(child, FillStyles.emplace_back(), has_alpha); });
    for (Owned<Fill>& fill : FillStyles) MapFill(xml, fill, has_alpha);
}

template <typename Fill, typename Line>
void StyleArrays<Fill, Line>::MapLines(XmlMap& xml, bool has_alpha) {
    const auto map = [&](XmlMap& child, Line& line) {
        SetLineAlpha(line, has_alpha);
        line.MapXml(child);
    };
    if (xml.Reading())
        return xml.ForEachChild(
            [&](XmlMap& child) { map(child, *LineStyles.emplace_back(Line::Create(child.Node().Name() != "Style"))); });
    for (Owned<Line>& line : LineStyles)
        xml.Child(line->IsExtended() ? "Style2" : "Style", [&](XmlMap& child) { map(child, *line); });
}

template <typename Fill, typename Line>
void StyleArrays<Fill, Line>::MapStyles(XmlMap& xml, bool has_alpha) {
    xml.ChildIf("FillStyles", !FillStyles.empty(), [&](XmlMap& child) { MapFills(child, has_alpha); });
    xml.ChildIf("LineStyles", !LineStyles.empty(), [&](XmlMap& child) { MapLines(child, has_alpha); });
}

template <typename Fill, typename Line>
void StyleArrays<Fill, Line>::ConformLines(bool extended) {
    for (Owned<Line>& line : LineStyles) {
        if (line->IsExtended() != extended) line = Filled(Line::Create(extended), *line);
    }
}

template <typename Fill, typename Line>
bool StyleArrays<Fill, Line>::HasStroke(bool scaling) const {
    return std::ranges::any_of(LineStyles, [&](const Owned<Line>& line) {
        const auto* stroke = dynamic_cast<const Stroke<Fill>*>(line.get());
        return (stroke == nullptr || stroke->Scales()) == scaling;
    });
}

template <typename Fill, typename Line>
void StyleArrays<Fill, Line>::VisitBitmapIds(const IdVisitor& visit) {
    for (Owned<Fill>& fill : FillStyles) fill->VisitBitmapId(visit);
    for (Owned<Line>& line : LineStyles) {
        auto* stroke = dynamic_cast<Stroke<Fill>*>(line.get());
        if (stroke != nullptr && stroke->StrokeFill) stroke->StrokeFill->VisitBitmapId(visit);
    }
}

template struct Stroke<TSWFFillStyle>;
template struct Stroke<TSWFMorphFillStyle>;
template struct StyleArrays<TSWFFillStyle, TSWFLineStyle>;
template struct StyleArrays<TSWFMorphFillStyle, TSWFMorphLineStyle>;

}  // namespace reelpost::swf
