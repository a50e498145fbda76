#pragma once

#include <QWidget>

#include "platform/graphics/alignment.h"
#include "platform/graphics/canvas.h"
#include "unicode/controls/action.h"
#include "unicode/controls/wide_properties.h"

/// The properties that every control publishes to form descriptions.
#define UNI_CONTROL_PROPERTIES                                                \
    Q_PROPERTY(QString Caption READ CaptionProperty WRITE SetCaptionProperty) \
    Q_PROPERTY(QString Hint READ HintProperty WRITE SetHintProperty)

namespace reelpost::unicode {

std::u16string WideShortHint(std::u16string_view hint);
std::u16string WideLongHint(std::u16string_view hint);
/// The widget's hint, or else that of its nearest parent that has one.
std::u16string ChainWideHint(const QWidget* widget);

/// A list that other lists can copy their selection into.
class IWideItemTarget {
public:
    virtual ~IWideItemTarget() = default;
    virtual void AddItem(std::u16string_view text, void* object) = 0;
};

inline void AddWideItem(IWideItemTarget& list, std::u16string_view text, void* object) { list.AddItem(text, object); }

/// Fires an event from inside Qt, which no exception may cross.
void Fire(const std::function<void()>& event);

/// What all controls share, whichever Qt widget they are: one plain text, hints, an action and a hot key.
class UniControl : public ActionClient {
public:
    std::u16string Caption() const override { return caption_; }
    /// An equal text changes nothing and fires nothing.
    void SetCaption(std::u16string_view caption) final;
    void DefineProperties(TFiler& filer) override { DefineWideProperties(filer, Widget()); }

    virtual QWidget& Widget() const = 0;
    bool CanFocus() const { return Widget().isVisible() && Widget().isEnabled(); }
    virtual void SetVisible(bool visible) { Widget().setVisible(visible); }
    bool IsWideCaptionStored() const { return !IsCaptionLinked(); }
    bool IsWideHintStored() const { return !IsHintLinked(); }

    /// Fired after the caption was set to another text.
    std::function<void()> OnTextChanged;

protected:
    /// Shows a new caption.
    virtual void ShowCaption(const std::u16string&) { Widget().update(); }
    /// The user pressed the hot key. Answers false to leave it to the widget.
    virtual bool DialogChar() { return false; }
    /// For a widget that does not listen for its caption's hot key by itself.
    void ListenForHotKey(bool listen);

    /// Answers whether the event was used.
    bool RouteEvent(QEvent& event);
    /// The widget's font, in the colour of its palette's `role`.
    TFont CurrentFont(QPalette::ColorRole role = QPalette::WindowText) const;
    /// The flags for that alignment, mirrored when the widget reads from the right.
    TTextFlags TextFlags(TAlignment alignment) const;

    void ActionChange(const ActionState& state, const ActionState* before) override;
    bool HasDefaultCaption() const override;

private:
    void ShowHint(const QPoint& screen_position);

    std::u16string caption_;
    int hot_key_id_ = 0;
};

/// Joins a Qt widget class with what all controls share.
template <typename Base>
class Control : public Base, public UniControl {
public:
    explicit Control(QWidget* parent = nullptr) : Base(parent) {}
    QWidget& Widget() const final { return const_cast<Control&>(*this); }

protected:
    bool event(QEvent* event) override { return RouteEvent(*event) || Base::event(event); }
};

/// A control that paints itself, and that the left mouse button clicks.
class ClickableControl : public Control<QWidget> {
public:
    using Control::Control;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace reelpost::unicode
