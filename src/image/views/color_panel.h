#pragma once

#include <QFrame>
#include <functional>

#include "image/core/pixels/pixel_types.h"

namespace reelpost::image {

/// A lowered panel that shows one colour, and tells when it is clicked.
class TColorPanel : public QFrame {
public:
    explicit TColorPanel(QWidget* parent = nullptr);

    TColor Color() const { return color_; }
    void SetColor(TColor color);

    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TColor color_ = clWhite;
};

}  // namespace reelpost::image
