#pragma once

#include "app/widgets/color_palette_window.h"

namespace reelpost::app {

enum TGlyphType { gtBackGround, gtText, gtLines, gtNone };

/// Shows a colour on its left part; its arrow opens a palette.
class TColorButton : public unicode::Control<QWidget> {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ HintProperty WRITE SetHintProperty)

public:
    explicit TColorButton(QWidget* parent = nullptr);
    ~TColorButton() override;

    /// `clDefault` is the automatic entry.
    TColor SelectedColor() const { return main_button_->Color(); }
    void SetSelectedColor(TColor color);
    TGlyphType GlyphType() const { return glyph_type_; }
    void SetGlyphType(TGlyphType type);

    /// Whether the layout is the standard one; setting it restores that.
    bool WordStyle() const { return word_style_; }
    void SetWordStyle(bool standard);
    const PaletteMetrics& Metrics() const { return metrics_; }
    void SetMetric(int PaletteMetrics::*metric, int value);

    bool Flat() const { return main_button_->isFlat(); }
    void SetFlat(bool flat);
    bool DropDownFlat() const { return palette_->AutoButton().isFlat(); }
    void SetDropDownFlat(bool flat);
    int DropDownWidth() const { return drop_down_width_; }
    void SetDropDownWidth(int width);
    /// Whether the palette can be torn off.
    bool DropDownMove() const { return drop_down_move_; }
    void SetDropDownMove(bool movable);

    std::u16string DropDownCaption() const { return palette_->windowTitle().toStdU16String(); }
    void SetDropDownCaption(const std::u16string& text) { palette_->setWindowTitle(QString::fromStdU16String(text)); }
    std::u16string CaptionAutoColor() const { return palette_->AutoButton().Caption(); }
    void SetCaptionAutoColor(std::u16string_view text) { palette_->AutoButton().SetCaption(text); }
    std::u16string CaptionOtherColor() const { return palette_->OtherButton().Caption(); }
    void SetCaptionOtherColor(std::u16string_view text) { palette_->OtherButton().SetCaption(text); }

    /// The colour dialog's own colours, as lines such as "ColorA=0000FF".
    const std::vector<std::u16string>& CustomColors() const { return custom_colors_; }
    void SetCustomColors(std::vector<std::u16string> lines) { custom_colors_ = std::move(lines); }

    void ShowDropDown();
    QSize sizeHint() const override { return {drop_down_width_ + 36, 26}; }

    std::function<void(TColor color)> OnColorSelected;
    /// Fired whenever the program is idle.
    std::function<void()> OnUpdate;

protected:
    void resizeEvent(QResizeEvent*) override { AdjustSize(); }
    bool event(QEvent* event) override;

private:
    void AdjustSize();
    void LayoutPalette();
    void ShowHotState();
    void EntryClick(std::optional<TColor> color);

    TSubColorButton* main_button_;
    unicode::TUniSpeedButton* arrow_button_;
    ColorPaletteWindow* palette_;
    unicode::TUniAction action_;
    PaletteMetrics metrics_;
    std::vector<std::u16string> custom_colors_;
    TGlyphType glyph_type_ = gtText;
    bool word_style_ = true, drop_down_move_ = true;
    int drop_down_width_ = 12;
};

}  // namespace reelpost::app
