#pragma once

#include "unicode/controls/glyph_buttons.h"

namespace reelpost::app {

/// A button that shows a colour: as a bar below its icon, as a swatch before its caption, or else all over.
class TSubColorButton : public unicode::TUniSpeedButton {
public:
    using TUniSpeedButton::TUniSpeedButton;

    TColor Color() const { return color_; }
    void SetColor(TColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor color_ = clDefault;
};

}  // namespace reelpost::app
