#pragma once

#include <QPointer>

#include "unicode/controls/control.h"

namespace reelpost::unicode {

/// Plain text, never markup. With `OnClick` set it serves as a link.
class TUniLabel : public ClickableControl {
    Q_OBJECT
    UNI_CONTROL_PROPERTIES
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)

public:
    explicit TUniLabel(QWidget* parent = nullptr);

    bool WordWrap() const { return word_wrap_; }
    void SetWordWrap(bool wrap);
    void SetAlignment(TAlignment alignment);
    /// Without it, "&" is an ordinary character.
    void SetShowAccelChar(bool show);
    /// Gets the focus at the caption's hot key.
    void SetFocusControl(QWidget* control);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return word_wrap_ ? QSize(0, fontMetrics().height()) : sizeHint(); }
    int heightForWidth(int width) const override { return Measure(width).Height; }

protected:
    virtual std::u16string GetWideLabelText() const { return Caption(); }
    void ShowCaption(const std::u16string&) override { Rearrange(); }
    bool DialogChar() override;
    void paintEvent(QPaintEvent* event) override;

private:
    TTextFlags Flags() const;
    TSize Measure(int width) const;
    void Rearrange();

    bool word_wrap_ = false;
    bool show_accel_char_ = true;
    TAlignment alignment_ = taLeftJustify;
    QPointer<QWidget> focus_control_;
};

}  // namespace reelpost::unicode
