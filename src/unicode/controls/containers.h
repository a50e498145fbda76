#pragma once

#include <QGroupBox>

#include "platform/graphics/edge.h"
#include "unicode/controls/canvas_text.h"
#include "unicode/controls/control.h"

namespace reelpost::unicode {

/// Its hot key gives the focus to the first control inside it.
class TUniGroupBox : public Control<QGroupBox> {
    Q_OBJECT
    UNI_CONTROL_PROPERTIES

public:
    using Control::Control;

protected:
    void ShowCaption(const std::u16string& caption) override;
};

struct PanelBorder {
    TBevelCut BevelOuter = bvRaised, BevelInner = bvNone;
    int BevelWidth = 1;
    /// Between the two bevels.
    int BorderWidth = 0;
};

class TUniPanel : public ClickableControl {
    Q_OBJECT
    UNI_CONTROL_PROPERTIES

public:
    explicit TUniPanel(QWidget* parent = nullptr) : ClickableControl(parent) { SetBorder({}); }

    const PanelBorder& Border() const { return border_; }
    void SetBorder(const PanelBorder& border);
    void SetAlignment(TAlignment alignment);

    std::function<void()> OnResize;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent*) override { Fire(OnResize); }

private:
    PanelBorder border_;
    TAlignment alignment_ = taCenter;
};

/// Shows a picture at its own size, or stretched over the control.
class TUniImage : public ClickableControl {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ HintProperty WRITE SetHintProperty)

public:
    explicit TUniImage(QWidget* parent = nullptr);

    TUniPicture& Picture() { return picture_; }
    void SetPicture(const TPicture& picture) { picture_.Assign(picture); }
    void SetStretch(bool stretch);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TUniPicture picture_;
    bool stretch_ = false;
};

}  // namespace reelpost::unicode
