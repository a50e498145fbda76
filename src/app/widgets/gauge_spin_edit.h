#pragma once

#include "platform/base/color.h"
#include "unicode/controls/edit.h"
#include "unicode/controls/glyph_buttons.h"
#include "unicode/controls/up_down.h"

namespace reelpost::app {

class TPopupForm;
class TSpinGauge;

enum TTrackBarOrientation { trHorizontal, trVertical };

/// The strip below a spin edit's text, and the range that it shares with the track bar.
struct GaugeSettings {
    /// Both 0 for the edit's own range.
    double GaugeMinValue = 0, GaugeMaxValue = 0;
    /// The bar grows from here, when that lies inside the range.
    double GaugeAroundCenter = 0;
    /// Dragged values are multiples of this, unless it is 0.
    double IncrementGauge = 0;
    TColor GuageBeginColor = clHighlight, GuageEndColor = clRed;
    /// Beyond the two pixels that it always has.
    int GuageHeight = 0;
};

/// An edit for a number with a unit. It has two arrows, a gauge, and a button that pops up a track bar.
class TGaugeSpinEdit : public unicode::TUniEdit {
    Q_OBJECT
    Q_PROPERTY(double MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(int Precision READ Precision WRITE SetPrecision)
    Q_PROPERTY(double Value READ Value WRITE SetValue)

public:
    explicit TGaugeSpinEdit(QWidget* parent = nullptr);

    /// A text that is no number is replaced by `MinValue`.
    double Value();
    void SetValue(double value);
    /// Equal bounds do not limit the value.
    double MinValue() const { return min_value_; }
    void SetMinValue(double bound);
    double MaxValue() const { return max_value_; }
    void SetMaxValue(double bound);

    /// Decimals, up to 6; -1 for four significant digits.
    int Precision() const { return precision_; }
    void SetPrecision(int precision);
    const std::u16string& ValueUnit() const { return unit_; }
    void SetValueUnit(std::u16string unit);

    std::u16string FormatValue(double value) const;
    std::u16string StripUnit(const std::u16string& text) const;
    std::optional<double> ParseValue(const std::u16string& text) const;

    const GaugeSettings& Gauge() const { return gauge_settings_; }
    void SetGauge(const GaugeSettings& settings);

    bool TrackBarEnabled() const { return !drop_button_->isHidden(); }
    void SetTrackBarEnabled(bool enabled);
    TTrackBarOrientation TrackBarOrientation() const { return orientation_; }
    void SetTrackBarOrientation(TTrackBarOrientation orientation);
    int TrackBarWidth() const { return track_bar_width_; }
    void SetTrackBarWidth(int width) { track_bar_width_ = std::clamp(width, 50, 300); }

    double Increment = 1;
    /// Whether cutting and pasting work.
    bool EditorEnabled = false;
    bool AutoSelect = true;
    /// Fired when the value changes or the user types.
    std::function<void()> OnChange;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent*) override { PlaceParts(); }
    bool eventFilter(QObject* drop_button, QEvent* event) override;

private:
    friend class TSpinGauge;

    struct Range {
        double low, high;
        double Span() const { return high > low ? high - low : 100; }
    };

    Range GaugeRange() const;
    /// The value without the repair that `Value` makes, which would disturb typing.
    double ShownValue() const { return ParseValue(Text()).value_or(min_value_); }
    double Clamped(double value) const;
    void Step(int direction);
    void Typed();
    void Changed();
    void BeginDrag();
    /// `fraction` counts from 0 to 1 over the gauge's range.
    void DragTo(double fraction);
    void EndDrag();
    void PlaceParts();

    double min_value_ = 0, max_value_ = 100;
    int precision_ = 1;
    std::u16string unit_;
    GaugeSettings gauge_settings_;
    TTrackBarOrientation orientation_ = trHorizontal;
    int track_bar_width_ = 150;

    unicode::TUniUpDown* up_down_;
    unicode::TUniSpeedButton* drop_button_;
    TSpinGauge* gauge_;
    TPopupForm* popup_;
};

}  // namespace reelpost::app
