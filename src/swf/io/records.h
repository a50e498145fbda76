#pragma once

#include "swf/io/plain_records.h"

namespace reelpost::swf {

/// In twips. Each minimum is never above its maximum.
class TSWFRect {
public:
    const TRect& GetRect() const { return rect_; }
    TSWFRect& SetRect(const TRect& rect) {
        rect_ = NormalizeRect(rect);
        return *this;
    }
    SWFRectValues GetSWFOrder() const { return RectToSWFRect(rect_); }
    void SetSWFOrder(const SWFRectValues& v) { SetRect({v[0], v[2], v[1], v[3]}); }

    TSWFRect& SetXMin(int value) { return SetRect({value, rect_.Top, rect_.Right, rect_.Bottom}); }
    TSWFRect& SetYMin(int value) { return SetRect({rect_.Left, value, rect_.Right, rect_.Bottom}); }
    TSWFRect& SetXMax(int value) { return SetRect({rect_.Left, rect_.Top, value, rect_.Bottom}); }
    TSWFRect& SetYMax(int value) { return SetRect({rect_.Left, rect_.Top, rect_.Right, value}); }
    int GetWidth() const { return rect_.Width(); }
    int GetHeight() const { return rect_.Height(); }

    void Assign(const TSWFRect& source) { *this = source; }

private:
    TRect rect_;
};

class TSWFRGB {
public:
    virtual ~TSWFRGB() = default;

    TSWFRGBRec GetRGB() const { return {Red, Green, Blue}; }
    virtual void SetRGB(TSWFRGBRec color);
    virtual void Assign(const TSWFRGB& source) { SetRGB(source.GetRGB()); }

    uint8_t Red = 0, Green = 0, Blue = 0;
};

class TSWFRGBA : public TSWFRGB {
public:
    /// Black: opaque without alpha, and fully transparent with it.
    explicit TSWFRGBA(bool has_alpha = false) { SetHasAlpha(has_alpha); }

    uint8_t Alpha() const { return alpha_; }
    /// Anything but 255 turns `HasAlpha` on.
    void SetAlpha(uint8_t alpha);
    bool HasAlpha() const { return has_alpha_; }
    /// Turning it off makes the colour opaque.
    void SetHasAlpha(bool has_alpha);

    uint32_t GetRGBA() const { return SWFRGBToRGBA(alpha_, GetRGB()); }
    void SetRGBA(uint32_t packed);
    /// Also makes the colour opaque.
    void SetRGB(TSWFRGBRec color) override { SetRGBA(SWFRGBToRGBA(255, color)); }
    void Assign(const TSWFRGB& source) override;

private:
    uint8_t alpha_ = 0;
    bool has_alpha_ = false;
};

/// The setters of single terms clamp them and mark their group as present; a whole record is taken as it is.
class TSWFColorTransform {
public:
    static int ClampAdd(int term) { return std::clamp(term, -255, 255); }
    static int ClampMult(int term) { return std::clamp(term, 0, 256); }

    void SetAddR(int term) { SetAdd(0, term); }
    void SetAddG(int term) { SetAdd(1, term); }
    void SetAddB(int term) { SetAdd(2, term); }
    void SetAddA(int term) { SetAdd(3, term); }
    void SetMultR(int term) { SetMult(0, term); }
    void SetMultG(int term) { SetMult(1, term); }
    void SetMultB(int term) { SetMult(2, term); }
    void SetMultA(int term) { SetMult(3, term); }

    bool HasTerms() const { return terms_.HasAddTerms || terms_.HasMultTerms; }
    void SetHasAlpha(bool has_alpha) { terms_.HasAlpha = has_alpha; }

    const TSWFColorTransformRec& GetRec() const { return terms_; }
    void SetRec(const TSWFColorTransformRec& record);
    void Assign(const TSWFColorTransform& source) { SetRec(source.GetRec()); }

private:
    void SetAdd(int channel, int term);
    void SetMult(int channel, int term);

    TSWFColorTransformRec terms_;
};

/// SkewX multiplies y into x, and SkewY x into y.
class TSWFMatrix {
public:
    const TSWFMatrixRec& GetRec() const { return matrix_; }
    void SetRec(const TSWFMatrixRec& record) { matrix_ = record; }
    void Assign(const TSWFMatrix& source) { *this = source; }

    float GetScaleX() const { return FixedToFloat(matrix_.ScaleX); }
    float GetScaleY() const { return FixedToFloat(matrix_.ScaleY); }
    float GetSkewX() const { return FixedToFloat(matrix_.RotateSkew1); }
    float GetSkewY() const { return FixedToFloat(matrix_.RotateSkew0); }

    void SetScale(float x, float y);
    void SetScaleX(float x) { SetScale(x, GetScaleY()); }
    void SetScaleY(float y) { SetScale(GetScaleX(), y); }
    void SetSkew(float x, float y);
    void SetSkewX(float x) { SetSkew(x, GetSkewY()); }
    void SetSkewY(float y) { SetSkew(GetSkewX(), y); }
    void SetTranslate(int x, int y);

    /// Rotates after the present scale and skew; the translation stays.
    void Rotate(double degrees);

private:
    TSWFMatrixRec matrix_;
};

}  // namespace reelpost::swf
