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
constexpr int kFixedListRows = 5;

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
    setItemDelegate(new DrawItemDelegate(this, OnDrawItem, &OnMeasureItem));
    view()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, [this] { Guarded([&] { Choose(); }); });
}

void TUniComboBox::Choose() {
    Click();
    Select();
}

void TUniComboBox::SetStyle(TComboBoxStyle style) {
    if (style == Style()) return;
    const std::u16string text = Text();
    delete std::exchange(fixed_list_, nullptr);
    setEditable(false);
    setSizePolicy(sizePolicy().horizontalPolicy(), style == csSimple ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    if (style == csDropDownList) return;
    setEditable(true);
    setCompleter(nullptr);
    setEditText(ToQString(text));
    if (style == csSimple) CreateFixedList();
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { Fire(OnChange); });
}

void TUniComboBox::CreateFixedList() {
    fixed_list_ = new QListView(this);
    fixed_list_->setModel(model());
    fixed_list_->setItemDelegate(new DrawItemDelegate(fixed_list_, OnDrawItem, &OnMeasureItem));
    fixed_list_->setEditTriggers(QListView::NoEditTriggers);
    fixed_list_->setFocusPolicy(Qt::NoFocus);
    const auto follow = [this] { fixed_list_->setCurrentIndex(model()->index(ItemIndex(), 0)); };
    follow();
    connect(this, &QComboBox::currentIndexChanged, fixed_list_, follow);
    connect(fixed_list_, &QListView::clicked, this, [this](const QModelIndex& row) {
        SetItemIndex(row.row());
        setEditText(itemText(row.row()));
        Guarded([&] { Choose(); });
    });
    lineEdit()->setFrame(true);
    PlaceFixedList();
    fixed_list_->show();
}

void TUniComboBox::PlaceFixedList() {
    // Qt would stretch the edit over the whole box again with every new choice.
    const int inset = lineEdit()->x(), inner_width = std::max(width() - 2 * inset, 0);
    lineEdit()->setFixedSize(inner_width, lineEdit()->sizeHint().height());
    const int top = lineEdit()->geometry().bottom() + 1;
    fixed_list_->setGeometry(inset, top, inner_width, height() - top);
}

void TUniComboBox::resizeEvent(QResizeEvent* event) {
    Control::resizeEvent(event);
    if (fixed_list_ != nullptr) PlaceFixedList();
}

QSize TUniComboBox::sizeHint() const {
    return Control::sizeHint() + QSize(0, fixed_list_ != nullptr ? kFixedListRows * fontMetrics().height() : 0);
}

void TUniComboBox::showPopup() {
    if (fixed_list_ == nullptr) Control::showPopup();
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
    if (swallowed || !isEditable() || !edits) return swallowed;
    // No item fits, so Return must not choose one in the place of the typed text.
    view()->setCurrentIndex({});
    return lineEdit()->event(event);
}

bool TUniComboBox::HandleKey(const QKeyEvent& event) {
    if (event.text().size() != 1 || event.modifiers() & Qt::AltModifier) return false;
    char16_t character = event.text()[0].unicode();
    if (OnKeyPress) OnKeyPress(character);
    if (character == 0) return true;
    if (DroppedDown() && (character == u'\r' || character == u'\x1B')) {
        hidePopup();
        return true;
    }
    if (AutoComplete && HandleCharacter(character, event.timestamp())) return true;
    if (character == event.text()[0] || !isEditable()) return false;
    lineEdit()->insert(QChar(character));
    return true;
}

bool TUniComboBox::HandleCharacter(char16_t character, uint64_t time) {
    if (character == u'\b' && !type_ahead_.empty()) type_ahead_.pop_back();
    if (character == u'\t' && AutoDropDown) hidePopup();
    if (!QChar(character).isPrint()) return false;
    if (AutoDropDown && !DroppedDown()) showPopup();
    return isEditable() ? CompleteEdit(character) : TypeAhead(character, time);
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
    if (changes) Choose();
    return true;
}

void TUniComboBox::paintEvent(QPaintEvent* event) {
    if (fixed_list_ != nullptr) return;
    if (!OnDrawItem || isEditable() || ItemIndex() < 0) return Control::paintEvent(event);
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    DrawItem(painter, font(), OnDrawItem, ItemIndex(),
             style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this), false);
}

}  // namespace reelpost::unicode
