#pragma once

#include <QLineEdit>
#include <functional>

#include "image/views/text_memo.h"
#include "platform/gui/custom_control.h"

namespace reelpost::image {

/// The private clipboard type of memo text: the characters, a NUL, and a 280-byte format for each character.
inline constexpr char kTextMemoClipboardFormat[] = "application/x-qt-windows-mime;value=\"IMAGELIB TEXTMEMO\"";

/// A key handler that may consume the key by setting it to 0.
using TKeyEvent = std::function<void(TComponent* sender, int& key, TShiftState shift)>;

/// The window that edits a memo in place: the memo, with a caret, the keys, the mouse and the clipboard.
class TRasterTextControl : public TCustomControl, public TRasterTextMemo {
public:
    using TNotifyEvent = std::function<void(TComponent* sender)>;

    explicit TRasterTextControl(QWidget* parent = nullptr);

    /// Forgets the layout and repaints.
    void Update() override;
    /// False when the clipboard cannot be had; an empty selection leaves it as it was.
    bool CopyToClipboard();
    void PasteFromClipboard();
    /// Copies, and deletes the selection only when the copy succeeded.
    void CutToClipboard();

    /// The picture behind the control, in its parent's coordinates; not owned.
    const TBitmap* BackgroundBitmap = nullptr;
    /// Sees every key after the control acted on it.
    TKeyEvent OnKeyDown;
    TNotifyEvent OnCursorMoved;
    /// Asked for a font or a colour for the selected characters; without one, the desktop's dialogs ask.
    std::function<bool(TFont& font)> OnChooseFont;
    std::function<bool(TColor& color)> OnChooseColor;

protected:
    void Paint(TCanvas& canvas) override;
    void Resize() override { Update(); }
    void FocusGained() override { Invalidate(); }
    void FocusLost() override { Invalidate(); }
    void MouseDown(TMouseButton button, TShiftState shift, TPoint point) override;
    void MouseMove(TShiftState shift, TPoint point) override;
    bool KeyDown(const KeyStroke& key) override;
    bool KeyPress(char16_t character) override;
    bool CanGrow() const override { return isVisible() && parentWidget() != nullptr; }
    void Grow(int height) override;

private:
    /// The caret keys and the editing keys; answers whether the key was one of them.
    bool EditingKey(const KeyStroke& key);
    bool Shortcut(const KeyStroke& key);
    void PaintBackground(TBitmap& buffer);
    void DoCursorMoved();

    TBitmap back_buffer_;
    TPoint last_press_;
    bool pressed_ = false;
};

/// The single-line editor of text objects. It keeps Tab, which types nothing.
class TRasterEdit : public QLineEdit {
public:
    explicit TRasterEdit(QWidget* parent = nullptr);

    /// Sees every key first; setting it to 0 consumes it.
    TKeyEvent OnKeyDown;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }
};

}  // namespace reelpost::image
