#pragma once

#include "swf/tags/styles.h"

namespace reelpost::swf {

enum TFilterId : uint8_t {
    fidDropShadow,
    fidBlur,
    fidGlow,
    fidBevel,
    fidGradientGlow,
    fidConvolution,
    fidColorMatrix,
    fidGradientBevel
};

/// A bitmap effect on a placed character. `MapBody` covers what follows the id byte.
/// Angles are in radians and strengths are factors; XML shows degrees and percentages.
struct TSWFFilter : Record {
    explicit TSWFFilter(uint8_t id) : FilterId(id) {}
    /// Throws for an unknown id.
    static std::unique_ptr<TSWFFilter> Create(uint8_t id);
    std::unique_ptr<TSWFFilter> Clone() const { return Filled(Create(FilterId), *this); }
    void WriteToStream(TBitsEngine& engine) override;

    uint8_t FilterId;
};

struct TSWFBlurFilter : Copyable<TSWFBlurFilter, TSWFFilter> {
    explicit TSWFBlurFilter(uint8_t id = fidBlur) : Copyable(id), Passes(id == fidBlur) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    float BlurX = 0, BlurY = 0;
    uint8_t Passes;

protected:
    void MapPasses(BodyMap& body, int bits);
};

struct TSWFGlowFilter : Copyable<TSWFGlowFilter, TSWFBlurFilter> {
    TSWFGlowFilter() : Copyable(fidGlow) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    TSWFRGBA Color{true};
    float Strength = 0;
    bool InnerGlow = false, Knockout = false, CompositeSource = true;
};

/// A blurred copy, cast in a direction.
struct CastFilter : Copyable<CastFilter, TSWFBlurFilter> {
    using Copyable::Copyable;

    float Angle = 0, Distance = 0, Strength = 0;
    bool InnerShadow = false, Knockout = false, CompositeSource = true;

protected:
    /// From the blur to the end of the body; `on_top` is that flag where the filter has one.
    void MapCast(BodyMap& body, bool* on_top);
    void MapCast(XmlMap& xml, bool* on_top);
};

struct TSWFDropShadowFilter : Copyable<TSWFDropShadowFilter, CastFilter> {
    TSWFDropShadowFilter() : Copyable(fidDropShadow) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    TSWFRGBA Color;
};

struct TSWFBevelFilter : Copyable<TSWFBevelFilter, CastFilter> {
    TSWFBevelFilter() : Copyable(fidBevel) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    TSWFRGBA ShadowColor{true}, HighlightColor{true};
    bool OnTop = false;
};

struct TSWFGradientGlowFilter : Copyable<TSWFGradientGlowFilter, CastFilter>, Gradient {
    explicit TSWFGradientGlowFilter(uint8_t id = fidGradientGlow)
        : Copyable(id), Gradient{{{0, TSWFRGBA(true)}, {255, TSWFRGBA(true)}}} {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    TSWFRGBA& GetColor(int number) { return Stop(number).Color; }
    uint8_t GetRatio(int number) { return Stop(number).Ratio; }
    void SetRatio(int number, uint8_t ratio) { Stop(number).Ratio = ratio; }
    /// The last colour gets the ratio 255.
    void SetNumColors(uint8_t count);

    bool OnTop = false;
};

struct TSWFGradientBevelFilter : TSWFGradientGlowFilter {
    TSWFGradientBevelFilter() : TSWFGradientGlowFilter(fidGradientBevel) {}
};

struct TSWFConvolutionFilter : Copyable<TSWFConvolutionFilter, TSWFFilter> {
    TSWFConvolutionFilter() : Copyable(fidConvolution) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    /// Row by row. The matrix grows with zeros to reach the index.
    float& GetValue(size_t index);
    void SetValue(size_t index, float value) { GetValue(index) = value; }

    uint8_t MatrixX = 0, MatrixY = 0;
    float Divisor = 0, Bias = 0;
    std::vector<float> Matrix;
    TSWFRGBA DefaultColor{true};
    bool Clamp = false, PreserveAlpha = false;
};

struct TSWFColorMatrixFilter : Copyable<TSWFColorMatrixFilter, TSWFFilter> {
    TSWFColorMatrixFilter() : Copyable(fidColorMatrix) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    float GetValue(size_t index) const { return Matrix.at(index); }
    void SetValue(size_t index, float value) { Matrix.at(index) = value; }
    void ResetMatrix() { AdjustColor(0, 0, 0, 0); }
    /// Replaces the matrix. The hue counts up to ±180, the others up to ±100.
    void AdjustColor(int brightness, int contrast, int hue, int saturation);

    /// Rows for red, green, blue and alpha: four factors and an offset each.
    std::array<float, 20> Matrix{};
};

struct TSWFFilterList : Copyable<TSWFFilterList, Record>, std::vector<Owned<TSWFFilter>> {
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    TSWFFilter& GetFilter(int index) const { return *at(index); }
    TSWFFilter& AddFilter(uint8_t id) { return *emplace_back(TSWFFilter::Create(id)); }
};

/// The child "Filters", when there are any.
void MapFilters(XmlMap& xml, std::optional<TSWFFilterList>& filters);

}  // namespace reelpost::swf
