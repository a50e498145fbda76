#include "swf/io/records.h"

#include <numbers>

namespace reelpost::swf {

void TSWFRGB::SetRGB(TSWFRGBRec color) {
    Red = color.Red;
    Green = color.Green;
    Blue = color.Blue;
}

void TSWFRGBA::SetAlpha(uint8_t alpha) {
    alpha_ = alpha;
    has_alpha_ |= alpha != 255;
}

void TSWFRGBA::SetHasAlpha(bool has_alpha) {
    has_alpha_ = has_alpha;
    if (!has_alpha) alpha_ = 255;
}

void TSWFRGBA::SetRGBA(uint32_t packed) {
    TSWFRGB::SetRGB(RGBValueToSWFRGB(packed));
    SetAlpha(packed >> 24);
}

void TSWFRGBA::Assign(const TSWFRGB& source) {
    const auto* with_alpha = dynamic_cast<const TSWFRGBA*>(&source);
    SetRGBA(SWFRGBToRGBA(with_alpha != nullptr ? with_alpha->Alpha() : 255, source.GetRGB()));
}

void TSWFColorTransform::SetAdd(int channel, int term) {
    terms_.Add[channel] = ClampAdd(term);
    terms_.HasAddTerms = true;
    terms_.HasAlpha |= channel == 3;
}

void TSWFColorTransform::SetMult(int channel, int term) {
    terms_.Mult[channel] = ClampMult(term);
    terms_.HasMultTerms = true;
    terms_.HasAlpha |= channel == 3;
}

void TSWFColorTransform::SetRec(const TSWFColorTransformRec& record) {
    terms_.HasAlpha = record.HasAlpha;
    terms_.HasAddTerms = record.HasAddTerms;
    terms_.HasMultTerms = record.HasMultTerms;
    for (int channel = 0; channel < record.Channels(); ++channel) {
        if (record.HasAddTerms) terms_.Add[channel] = record.Add[channel];
        if (record.HasMultTerms) terms_.Mult[channel] = record.Mult[channel];
    }
}

void TSWFMatrix::SetScale(float x, float y) {
    matrix_.ScaleX = FloatToFixed(x);
    matrix_.ScaleY = FloatToFixed(y);
    matrix_.HasScale = true;
}

void TSWFMatrix::SetSkew(float x, float y) {
    matrix_.RotateSkew1 = FloatToFixed(x);
    matrix_.RotateSkew0 = FloatToFixed(y);
    matrix_.HasRotate = true;
}

void TSWFMatrix::SetTranslate(int x, int y) {
    matrix_.TranslateX = x;
    matrix_.TranslateY = y;
}

void TSWFMatrix::Rotate(double degrees) {
    const double scale_x = matrix_.HasScale ? GetScaleX() : 1, scale_y = matrix_.HasScale ? GetScaleY() : 1;
    const double skew_x = matrix_.HasRotate ? GetSkewX() : 0, skew_y = matrix_.HasRotate ? GetSkewY() : 0;
    const double angle = degrees * std::numbers::pi / 180, c = std::cos(angle), s = std::sin(angle);
    SetScale(c * scale_x + s * skew_y, c * scale_y - s * skew_x);
    SetSkew(s * scale_y + c * skew_x, c * skew_y - s * scale_x);
}

}  // namespace reelpost::swf
