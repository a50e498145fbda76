#include "swf/tags/filters.h"

#include <numbers>

namespace reelpost::swf {

namespace {

constexpr double kDegreesPerRadian = 180 / std::numbers::pi;

void MapScaled(XmlMap& xml, std::string_view name, float& value, double factor) {
    double shown = value * factor;
    xml.Required(name, shown);
    if (xml.Reading()) value = shown / factor;
}

using ColorMatrix = std::array<std::array<float, 5>, 5>;
using ColorRow = std::array<double, 5>;

/// A matrix that leaves alpha alone.
ColorMatrix WithRows(const ColorRow& red, const ColorRow& green, const ColorRow& blue) {
    ColorMatrix matrix{};
    std::ranges::copy(red, matrix[0].begin());
    std::ranges::copy(green, matrix[1].begin());
    std::ranges::copy(blue, matrix[2].begin());
    matrix[3][3] = matrix[4][4] = 1;
    return matrix;
}

ColorMatrix Linear(double factor, double offset) {
    return WithRows({factor, 0, 0, 0, offset}, {0, factor, 0, 0, offset}, {0, 0, factor, 0, offset});
}

ColorMatrix Hue(int degrees) {
    const double c = std::cos(degrees / kDegreesPerRadian), s = std::sin(degrees / kDegreesPerRadian);
    constexpr double r = 0.213, g = 0.715, b = 0.072;
    return WithRows({r + c * (1 - r) - s * r, g - c * g - s * g, b - c * b + s * (1 - b)},
                    {r - c * r + 0.143 * s, g + c * (1 - g) + 0.140 * s, b - c * b - 0.283 * s},
                    {r - c * r - s * (1 - r), g - c * g + s * g, b + c * (1 - b) + s * b});
}

ColorMatrix Contrast(int percent) {
    constexpr double kGain[101] = {
        0,    0.01, 0.02, 0.04, 0.05, 0.06, 0.07, 0.08, 0.1,  0.11, 0.12, 0.14, 0.15, 0.16, 0.17, 0.18, 0.2,
        0.21, 0.22, 0.24, 0.25, 0.27, 0.28, 0.3,  0.32, 0.34, 0.36, 0.38, 0.4,  0.42, 0.44, 0.46, 0.48, 0.5,
        0.53, 0.56, 0.59, 0.62, 0.65, 0.68, 0.71, 0.74, 0.77, 0.8,  0.83, 0.86, 0.89, 0.92, 0.95, 0.98, 1.0,
        1.06, 1.12, 1.18, 1.24, 1.3,  1.36, 1.42, 1.48, 1.54, 1.6,  1.66, 1.72, 1.78, 1.84, 1.9,  1.96, 2.0,
        2.12, 2.25, 2.37, 2.5,  2.62, 2.75, 2.87, 3.0,  3.2,  3.4,  3.6,  3.8,  4.0,  4.3,  4.7,  4.9,  5.0,
        5.5,  6.0,  6.5,  6.8,  7.0,  7.3,  7.5,  7.8,  8.0,  8.4,  8.7,  9.0,  9.4,  9.6,  9.8,  10.0};
    const double x = (percent < 0 ? percent / 100.0 : kGain[percent]) * 127 + 127;
    return Linear(x / 127, (127 - x) * 0.5);
}

ColorMatrix Saturation(int percent) {
    const double x = (percent > 0 ? 3 * percent : percent) / 100.0 + 1;
    const double r = (1 - x) * 0.3086, g = (1 - x) * 0.6094, b = (1 - x) * 0.082;
    return WithRows({x + r, g, b}, {r, x + g, b}, {r, g, x + b});
}

ColorMatrix Product(const ColorMatrix& left, const ColorMatrix& right) {
    ColorMatrix product;
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 5; ++column) {
            double sum = 0;
            for (int k = 0; k < 5; ++k) sum += double{left[row][k]} * right[k][column];
            product[row][column] = sum;
        }
    }
    return product;
}

}  // namespace

std::unique_ptr<TSWFFilter> TSWFFilter::Create(uint8_t id) {
    switch (id) {
        case fidDropShadow: return std::make_unique<TSWFDropShadowFilter>();
        case fidBlur: return std::make_unique<TSWFBlurFilter>();
        case fidGlow: return std::make_unique<TSWFGlowFilter>();
        case fidBevel: return std::make_unique<TSWFBevelFilter>();
        case fidGradientGlow: return std::make_unique<TSWFGradientGlowFilter>();
        case fidConvolution: return std::make_unique<TSWFConvolutionFilter>();
        case fidColorMatrix: return std::make_unique<TSWFColorMatrixFilter>();
        case fidGradientBevel: return std::make_unique<TSWFGradientBevelFilter>();
        default: throw ESWFError("Unknown filter " + std::to_string(id));
    }
}

void TSWFFilter::WriteToStream(TBitsEngine& engine) {
    engine.WriteByte(FilterId);
    Record::WriteToStream(engine);
}

void TSWFBlurFilter::MapPasses(BodyMap& body, int bits) {
    body.Reading() ? body.Bits(Passes, bits) : body.Engine().WriteBits(Passes, bits);
}

void TSWFBlurFilter::MapBody(BodyMap& body) {
    body.Fixed(BlurX);
    body.Fixed(BlurY);
    MapPasses(body, 5);
    body.Reserved(3);
}

void TSWFBlurFilter::MapXml(XmlMap& xml) {
    constexpr std::string_view kQualities[] = {"Low", "Medium", "High"};
    xml.Required("BlurX", BlurX);
    xml.Required("BlurY", BlurY);
    xml.Has("Passes", true) ? xml.Word("Passes", Passes, kQualities, 1, 0) : void(Passes = 1);
}

void TSWFGlowFilter::MapBody(BodyMap& body) {
    body.Color(Color);
    body.Fixed(BlurX);
    body.Fixed(BlurY);
    body.Fixed8(Strength);
    body.Flags(InnerGlow, Knockout, CompositeSource);
    MapPasses(body, 5);
}

void TSWFGlowFilter::MapXml(XmlMap& xml) {
    TSWFBlurFilter::MapXml(xml);
    MapScaled(xml, "Strength", Strength, 100);
    xml.Required("InnerGlow", InnerGlow);
    xml.Defaulted("CompositeSource", CompositeSource, true);
    xml.Required("Knockout", Knockout);
    xml.Color("Color", Color);
}

void CastFilter::MapCast(BodyMap& body, bool* on_top) {
    for (float* value : {&BlurX, &BlurY, &Angle, &Distance}) body.Fixed(*value);
    body.Fixed8(Strength);
    body.Flags(InnerShadow, Knockout, CompositeSource);
    if (on_top != nullptr) body.Flags(*on_top);
    MapPasses(body, on_top != nullptr ? 4 : 5);
}

void CastFilter::MapCast(XmlMap& xml, bool* on_top) {
    TSWFBlurFilter::MapXml(xml);
    MapScaled(xml, "Angle", Angle, kDegreesPerRadian);
    xml.Required("Distance", Distance);
    MapScaled(xml, "Strength", Strength, 100);
    xml.Required("InnerShadow", InnerShadow);
    xml.Defaulted("CompositeSource", CompositeSource, true);
    xml.Required("Knockout", Knockout);
    if (on_top != nullptr) xml.Required("OnTop", *on_top);
}

void TSWFDropShadowFilter::MapBody(BodyMap& body) {
    body.Color(Color);
    MapCast(body, nullptr);
}

void TSWFDropShadowFilter::MapXml(XmlMap& xml) {
    MapCast(xml, nullptr);
    xml.Color("Color", Color);
}

void TSWFBevelFilter::MapBody(BodyMap& body) {
    body.Color(ShadowColor);
    body.Color(HighlightColor);
    MapCast(body, &OnTop);
}

void TSWFBevelFilter::MapXml(XmlMap& xml) {
    MapCast(xml, &OnTop);
    xml.Color("ShadowColor", ShadowColor);
    xml.Color("HighlightColor", HighlightColor);
}

void TSWFGradientGlowFilter::SetNumColors(uint8_t count) {
    Stops.resize(count);
    if (count > 0) Stops.back().Ratio = 255;
}

void TSWFGradientGlowFilter::MapBody(BodyMap& body) {
    Stops.resize(body.As<uint8_t>(Stops.size()));
    for (GradientStop& stop : Stops) body.Color(stop.Color);
    for (GradientStop& stop : Stops) body.Value(stop.Ratio);
    MapCast(body, &OnTop);
}

void TSWFGradientGlowFilter::MapXml(XmlMap& xml) {
    MapCast(xml, &OnTop);
    if (xml.Reading()) Stops.clear();
    xml.Items("Color", Stops, XmlMap::Match::kAnyName, [](XmlMap& child, GradientStop& stop) {
        child.Required("Ratio", stop.Ratio);
        child.Color(XmlMap::kContent, stop.Color);
    });
}

float& TSWFConvolutionFilter::GetValue(size_t index) {
    if (index >= Matrix.size()) Matrix.resize(index + 1);
    return Matrix[index];
}

void TSWFConvolutionFilter::MapBody(BodyMap& body) {
    body.Value(MatrixX, MatrixY, Divisor, Bias);
    for (int i = 0; i < MatrixX * MatrixY; ++i) body.Value(GetValue(i));
    body.Color(DefaultColor);
    body.Reserved(6);
    body.Flags(Clamp, PreserveAlpha);
}

void TSWFConvolutionFilter::MapXml(XmlMap& xml) {
    xml.Required("Bias", Bias);
    xml.Required("Clamp", Clamp);
    xml.Required("Divisor", Divisor);
    xml.Required("PreserveAlpha", PreserveAlpha);
    xml.Required("MatrixX", MatrixX);
    xml.Required("MatrixY", MatrixY);
    for (int i = 0; i < MatrixX * MatrixY; ++i) xml.Required("M" + std::to_string(i), GetValue(i));
    if (xml.Reading() || DefaultColor.GetRGBA() != 0) xml.Color("DefaultColor", DefaultColor);
}

void TSWFColorMatrixFilter::MapBody(BodyMap& body) {
    for (float& value : Matrix) body.Value(value);
}

void TSWFColorMatrixFilter::MapXml(XmlMap& xml) {
    if (std::ranges::any_of(std::array{"Brightness", "Contrast", "Hue", "Saturation"},
                            [&](const char* name) { return xml.Has(name, false); })) {
        const auto amount = [&](const char* name) { return xml.Node().GetIntOf<int>(name, 0); };
        return AdjustColor(amount("Brightness"), amount("Contrast"), amount("Hue"), amount("Saturation"));
    }
    for (int column = 0; column < 5; ++column) {
        for (int row = 0; row < 4; ++row) xml.Required("RGBA"[row] + std::to_string(column), Matrix[5 * row + column]);
    }
}

void TSWFColorMatrixFilter::AdjustColor(int brightness, int contrast, int hue, int saturation) {
    ColorMatrix matrix = Linear(1, 0);
    if (hue != 0) matrix = Product(matrix, Hue(std::clamp(hue, -180, 180)));
    if (contrast != 0) matrix = Product(matrix, Contrast(std::clamp(contrast, -100, 100)));
    if (brightness != 0) matrix = Product(matrix, Linear(1, std::clamp(brightness, -100, 100)));
    if (saturation != 0) matrix = Product(matrix, Saturation(std::clamp(saturation, -100, 100)));
    for (int row = 0; row < 4; ++row) std::ranges::copy(matrix[row], &Matrix[5 * row]);
}

void TSWFFilterList::MapBody(BodyMap& body) {
    body.Counted<uint8_t>(*this, [&](Owned<TSWFFilter>& filter) {
        const uint8_t id = body.As<uint8_t>(filter ? filter->FilterId : 0);
        if (body.Reading()) filter = TSWFFilter::Create(id);
        filter->MapBody(body);
    });
}

void TSWFFilterList::MapXml(XmlMap& xml) {
    if (xml.Reading())
        return xml.ForEachChild([&](XmlMap& child) { AddFilter(FilterIdByName(child.Node().Name())).MapXml(child); });
    for (Owned<TSWFFilter>& filter : *this)
        xml.Child(FilterName(filter->FilterId), [&](XmlMap& child) { filter->MapXml(child); });
}

void MapFilters(XmlMap& xml, std::optional<TSWFFilterList>& filters) {
    if (xml.Reading()) filters.reset();
    xml.ChildIf("Filters", filters && !filters->empty(), [&](XmlMap& child) { Ensure(filters).MapXml(child); });
}

}  // namespace reelpost::swf
