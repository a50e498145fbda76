#pragma once

#include "app/grid/property_tree.h"
#include "unicode/controls/combo_box.h"
#include "unicode/controls/edit.h"
#include "unicode/controls/glyph_buttons.h"

namespace reelpost::app {

/// A colour's sample at the left of a value cell.
void DrawSwatch(TCanvas& canvas, const TRect& cell, TColor color);

/// A control that a property grid lays over the value of its selected field.
class PropertyEditor {
public:
    static constexpr int kButtonWidth = 18, kTextInset = 3;

    explicit PropertyEditor(TLazyPropertyTree& grid) : grid_(grid) {}
    virtual ~PropertyEditor() = default;

    virtual QWidget& EditorWidget() = 0;
    /// Shows the node's field. Without a node it commits nothing.
    void Bind(tree::PLazyNode node);
    void PlaceEditor();

protected:
    virtual void ShowField(const TField& field) = 0;
    /// Hands a changed text to the grid, and then shows what the grid made of it.
    void ApplyText(const std::u16string& text);
    /// Without a node the grid is not asked: it may be half destroyed.
    const TField* Field() const { return node_ != nullptr ? grid_.NodeField(node_) : nullptr; }

    TLazyPropertyTree& grid_;

private:
    tree::PLazyNode node_ = nullptr;
};

/// For numbers. Tab, Return and leaving it commit; Escape restores.
class TTreePropertyEdit : public unicode::TUniEdit, public PropertyEditor {
public:
    TTreePropertyEdit(TLazyPropertyTree& grid, QWidget* parent);

    QWidget& EditorWidget() override { return *this; }
    void CommitEdit();
    void CancelEdit();

protected:
    void ShowField(const TField& field) override { SetText(FieldDisplayText(field)); }
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    /// Cleared during a commit, whose error message takes the focus and would cause a second one.
    bool commit_on_exit_ = true;
};

class TTreePropertyCombo : public unicode::TUniComboBox, public PropertyEditor {
public:
    explicit TTreePropertyCombo(TLazyPropertyTree& grid);

    QWidget& EditorWidget() override { return *this; }

protected:
    void ShowField(const TField& field) override;
};

/// Shows the value as read-only text, beside a button that opens a dialog for it.
class DialogPropertyEditor : public QWidget, public PropertyEditor {
public:
    explicit DialogPropertyEditor(TLazyPropertyTree& grid, int text_left = 0);

    QWidget& EditorWidget() override { return *this; }
    void ButtonClick();

protected:
    /// Answers the field's new text, or nothing to keep it.
    virtual std::optional<std::u16string> AskForText(const std::u16string& text) = 0;

    void ShowField(const TField& field) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    unicode::TUniEdit* edit_;
    unicode::TUniSpeedButton* button_;
    int text_left_;
};

class TTreePropertyColor : public DialogPropertyEditor {
public:
    explicit TTreePropertyColor(TLazyPropertyTree& grid) : DialogPropertyEditor(grid, kButtonWidth) {}

protected:
    std::optional<std::u16string> AskForText(const std::u16string& text) override;
    void paintEvent(QPaintEvent* event) override;
};

class TTreePropertyString : public DialogPropertyEditor {
public:
    using DialogPropertyEditor::DialogPropertyEditor;

protected:
    std::optional<std::u16string> AskForText(const std::u16string& text) override;
};

/// Cancelling its dialog clears the path, which nothing else can.
class TTreePropertyFile : public DialogPropertyEditor {
public:
    using DialogPropertyEditor::DialogPropertyEditor;

protected:
    std::optional<std::u16string> AskForText(const std::u16string& text) override;
};

class TTreePropertyFormatText : public DialogPropertyEditor {
public:
    using DialogPropertyEditor::DialogPropertyEditor;

protected:
    std::optional<std::u16string> AskForText(const std::u16string& text) override;
};

}  // namespace reelpost::app
