#include "unicode/controls/combo_box.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QStylePainter>

#include "platform/base/text.h"
#include "platform/graphics/qt_bridge.h"
#include "platform/gui/message_box.h"
#include "unicode/controls/edit.h"

namespace reelpost::unicode {

namespace {

constexpr uint64_t kTypeAheadPause = 1250;

/// Qt chooses an item of its own accord when the list changes; this undoes that.
void KeepingChoice(QComboBox& box, const std::function<void()>& change) {
    const QPersistentModelIndex chosen = box.model()->index(box.currentIndex(), 0);
    const QString text = box.currentText();
    change();
    box.setCurrentIndex(chosen.row());
    if (box.isEditable()) box.setEditText(text);
}

}  // namespace

int TUniComboBoxStrings::GetCount() const { return box_.count(); }
std::u16string TUniComboBoxStrings::Get(int index) const { return ToWide(box_.itemText(index)); }
void* TUniComboBoxStrings::GetObject(int index) const { return box_.itemData(index).value<void*>(); }
void TUniComboBoxStrings::PutObject(int index, void* object) { box_.setItemData(index, QVariant::fromValue(object)); }

void TUniComboBoxStrings::Insert(int index, std::u16string_view text) {
    if (index < 0 || index > GetCount()) throw EOutOfResources("Unable to insert a line");
    KeepingChoice(box_, [&] { box_.insertItem(index, ToQString(text)); });
}

void TUniComboBoxStrings::Delete(int index) {
    KeepingChoice(box_, [&] { box_.removeItem(index); });
}
void TUniComboBoxStrings::Clear() {
    KeepingChoice(box_, [&] { box_.clear(); });
}

TUniComboBox::TUniComboBox(QWidget* parent) : Control(parent) {
    setInsertPolicy(NoInsert);
    setItemDelegate(new DrawItemDelegate(this, OnDrawItem));
    view()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, [this] {
        Guarded([&] {
            Click();
            Select();
        });
    });
}

void TUniComboBox::SetStyle(TComboBoxStyle style) {
    if (style == Style()) return;
    setEditable(style == csDropDown);
    if (style != csDropDown) return;
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { Fire(OnChange); });
}

void TUniComboBox::ShowCaption(const std::u16string& text) {
    isEditable() ? setEditText(ToQString(text)) : setCurrentIndex(items_.IndexOf(text));
}

void TUniComboBox::CopySelection(IWideItemTarget& target) {
    if (ItemIndex() >= 0) AddWideItem(target, items_.Get(ItemIndex()), items_.GetObject(ItemIndex()));
}

int TUniComboBox::SelStart() const { return isEditable() ? GetWideSelStart(*lineEdit()) : 0; }
int TUniComboBox::SelLength() const { return isEditable() ? lineEdit()->selectionLength() : 0; }

void TUniComboBox::SetSelStart(int start) {
    if (isEditable()) lineEdit()->setCursorPosition(start);
}

void TUniComboBox::SetSelLength(int length) {
    if (isEditable()) lineEdit()->setSelection(SelStart(), length);
}

bool TUniComboBox::DroppedDown() const { return view()->isVisible(); }

void TUniComboBox::Select() {
    const auto& event = OnSelect ? OnSelect : OnChange;
    if (event) event();
}

void TUniComboBox::keyPressEvent(QKeyEvent* event) {
    bool swallowed = true;
    Guarded([&] { swallowed = HandleKey(*event); });
    if (!swallowed) Control::keyPressEvent(event);
}

bool TUniComboBox::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto& key = static_cast<QKeyEvent&>(*event);
    bool swallowed = true;
    Guarded([&] { swallowed = HandleKey(key); });
    // The open list has the keyboard, but typing still belongs to the edit.
    const bool edits = key.key() == Qt::Key_Backspace || (!key.text().isEmpty() && key.text()[0].isPrint());
    if (!swallowed && isEditable() && edits) return lineEdit()->event(event);
    return swallowed;
}

bool TUniComboBox::HandleKey(const QKeyEvent& event) {
    if (event.text().size() != 1 || event.modifiers() & Qt::AltModifier) return false;
    char16_t character = event.text()[0].unicode();
    if (OnKeyPress) OnKeyPress(character);
    if (character == 0) return true;
    if (!AutoComplete) return false;
    if (character == u'\b' && !type_ahead_.empty()) type_ahead_.pop_back();
    if (character == u'\t' && AutoDropDown) hidePopup();
    if (!QChar(character).isPrint()) return false;
    if (AutoDropDown && !DroppedDown()) showPopup();
    return isEditable() ? CompleteEdit(character) : TypeAhead(character, event.timestamp());
}

bool TUniComboBox::TypeAhead(char16_t character, uint64_t time) {
    if (time - std::exchange(last_key_time_, time) >= kTypeAheadPause) type_ahead_.clear();
    if (!Complete(type_ahead_ + character, true, false)) return false;
    type_ahead_ += character;
    return true;
}

bool TUniComboBox::CompleteEdit(char16_t character) {
    if (lineEdit()->isReadOnly() || SelStart() + SelLength() != std::ssize(Text())) return false;
    return Complete(Text().substr(0, SelStart()) + character, AutoCompleteKeepsTypedText(), AutoCompleteUniqueOnly());
}

int TUniComboBox::FindPrefix(const std::u16string& prefix, int after) const {
    for (int i = after + 1; i < count(); ++i) {
        if (SameText(items_.Get(i).substr(0, prefix.size()), prefix)) return i;
    }
    return -1;
}

bool TUniComboBox::Complete(const std::u16string& typed, bool keep_typed_text, bool unique_only) {
    const int index = FindPrefix(typed, -1);
    if (index < 0 || (unique_only && FindPrefix(typed, index) >= 0)) return false;
    const std::u16string item = items_.Get(index);
    const bool changes = isEditable() ? item != Text() : index != ItemIndex();
    if (AutoCloseUp && items_.IndexOf(typed) >= 0) hidePopup();
    SetItemIndex(index);
    view()->setCurrentIndex(model()->index(index, 0));
    if (isEditable()) {
        SetText(keep_typed_text ? typed + item.substr(typed.size()) : item);
        lineEdit()->setSelection(typed.size(), item.size() - typed.size());
    }
    if (changes) {
        Click();
        Select();
    }
    return true;
}

void TUniComboBox::paintEvent(QPaintEvent* event) {
    if (!OnDrawItem || isEditable() || ItemIndex() < 0) return Control::paintEvent(event);
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    DrawItem(painter, font(), OnDrawItem, ItemIndex(),
             style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this), false);
}

}  // namespace reelpost::unicode
