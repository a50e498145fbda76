#pragma once

#include <QComboBox>
#include <QListView>

#include "unicode/controls/control.h"
#include "unicode/controls/draw_item_delegate.h"
#include "unicode/text/uni_strings.h"

namespace reelpost::unicode {

class TUniComboBox;

/// A combo box's items as a live list. Changing it never chooses an item, and clearing it keeps the text.
class TUniComboBoxStrings : public TUniStrings {
public:
    explicit TUniComboBoxStrings(TUniComboBox& box) : box_(box) {}

    int GetCount() const override;
    std::u16string Get(int index) const override;
    void* GetObject(int index) const override;
    void PutObject(int index, void* object) override;
    void Insert(int index, std::u16string_view text) override;
    void Delete(int index) override;
    void Clear() override;

private:
    TUniComboBox& box_;
};

/// An edit with a list that drops down, an edit above a list that is always there, or only a list that drops down.
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };

/// Its events fire for what the user does, never for what code sets.
class TUniComboBox : public Control<QComboBox>, public IWideItemTarget {
    Q_OBJECT
    Q_PROPERTY(QString Text READ CaptionProperty WRITE SetCaptionProperty)
    Q_PROPERTY(QString Hint READ HintProperty WRITE SetHintProperty)

public:
    /// A list without an edit, until the style says otherwise.
    explicit TUniComboBox(QWidget* parent = nullptr);

    TComboBoxStyle Style() const {
        return fixed_list_ != nullptr ? csSimple : isEditable() ? csDropDown : csDropDownList;
    }
    void SetStyle(TComboBoxStyle style);

    std::u16string Caption() const override { return currentText().toStdU16String(); }
    std::u16string Text() const { return Caption(); }
    /// A list without an edit chooses the item of that text.
    void SetText(std::u16string_view text) { SetCaption(text); }

    TUniStrings& Items() { return items_; }
    virtual void SetItems(const TUniStrings& items) { items_.Assign(items); }
    void AddItem(std::u16string_view text, void* object) override { items_.AddObject(text, object); }
    void CopySelection(IWideItemTarget& target);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }

    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    std::u16string SelText() const { return Text().substr(SelStart(), SelLength()); }

    bool DroppedDown() const;
    void showPopup() override;
    QSize sizeHint() const override;

    /// Typing chooses the first item that starts with what was typed.
    bool AutoComplete = true;
    /// Typing opens the list; typing a whole item closes it.
    bool AutoDropDown = false, AutoCloseUp = false;
    /// Choosing an item fires `OnClick`, then `OnSelect` or, without one, `OnChange`. Typing fires `OnChange`.
    std::function<void()> OnSelect, OnChange;
    /// Set the character to 0 to swallow it.
    std::function<void(char16_t& character)> OnKeyPress;
    DrawItemEvent OnDrawItem;
    MeasureItemEvent OnMeasureItem;

protected:
    virtual void Select();
    virtual bool AutoCompleteUniqueOnly() const { return false; }
    virtual bool AutoCompleteKeepsTypedText() const { return true; }

    void ShowCaption(const std::u16string& text) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* list, QEvent* event) override;

private:
    void Choose();
    void CreateFixedList();
    void PlaceFixedList();

    /// Each answers whether it swallowed the key.
    bool HandleKey(const QKeyEvent& event);
    bool HandleCharacter(char16_t character, uint64_t time);
    bool TypeAhead(char16_t character, uint64_t time);
    bool CompleteEdit(char16_t character);
    bool Complete(const std::u16string& typed, bool keep_typed_text, bool unique_only);
    int FindPrefix(const std::u16string& prefix, int after) const;

    TUniComboBoxStrings items_{*this};
    QListView* fixed_list_ = nullptr;
    std::u16string type_ahead_;
    uint64_t last_key_time_ = 0;
};

}  // namespace reelpost::unicode
