#include "unicode/controls/list_view.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

#include "platform/base/text.h"
#include "platform/graphics/qt_bridge.h"
#include "platform/gui/message_box.h"
#include "unicode/text/errors.h"

namespace reelpost::unicode {

/// Shows Qt's view the list's items.
class TUniListView::Model : public QAbstractTableModel {
public:
    explicit Model(TUniListView& list) : list_(list) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : list_.Count(); }
    int columnCount(const QModelIndex&) const override { return std::max<int>(list_.columns_.size(), 1); }

    QVariant headerData(int column, Qt::Orientation, int role) const override {
        return role == Qt::DisplayRole && column < std::ssize(list_.columns_)
                   ? ToQString(list_.columns_[column].Caption)
                   : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return QAbstractTableModel::flags(index) |
               (index.column() == 0 ? Qt::ItemIsEditable | Qt::ItemIsUserCheckable : Qt::NoItemFlags);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        QVariant value;
        GuardedPaint([&] { value = DataOf(list_.Item(index.row()), index.column(), role); });
        return value;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        Guarded([&] {
            TUniListItem& item = list_.Item(index.row());
            if (role == Qt::CheckStateRole) return item.SetChecked(value.toInt() == Qt::Checked);
            std::u16string text = ToWide(value.toString());
            if (list_.OnEdited) list_.OnEdited(item, text);
            item.SetCaption(text);
        });
        return true;
    }

private:
    friend class TUniListView;

    QVariant DataOf(TUniListItem& item, int column, int role) const {
        const bool is_text = role == Qt::DisplayRole || role == Qt::EditRole;
        if (column > 0)
            return is_text && column <= item.SubItems().GetCount() ? ToQString(item.SubItems().Get(column - 1))
                                                                   : QVariant();
        if (role == Qt::DecorationRole) return list_.PictureOf(item);
        if (role == Qt::CheckStateRole && list_.checkboxes_) return item.Checked() ? Qt::Checked : Qt::Unchecked;
        return is_text ? ToQString(item.Caption()) : QVariant();
    }

    TUniListView& list_;
};

TUniListItem::TUniListItem() {
    sub_items_.OnChange = [this](TUniStrings&) {
        if (view_ != nullptr) view_->ItemChanged(*this, ctText);
    };
}

void TUniListItem::Assign(const TPersistent& source) {
    const auto* item = dynamic_cast<const TUniListItem*>(&source);
    if (item == nullptr) return TPersistent::Assign(source);
    if (item == this) return;
    SetCaption(item->caption_);
    Data = item->Data;
    SetImageIndex(item->image_index_);
    SetIndent(item->indent_);
    SetOverlayIndex(item->overlay_index_);
    SetStateIndex(item->state_index_);
    sub_items_.Assign(item->sub_items_);
    SetChecked(item->checked_);
}

void TUniListItem::SetCaption(std::u16string_view caption) {
    if (caption == caption_) return;
    caption_ = caption;
    if (view_ != nullptr) view_->ItemChanged(*this, ctText);
}

void TUniListItem::SetPicture(int& field, int value) {
    if (std::exchange(field, value) != value && view_ != nullptr) view_->ItemChanged(*this, ctImage);
}

void TUniListItem::SetChecked(bool checked) {
    if (std::exchange(checked_, checked) != checked && view_ != nullptr) view_->ItemChanged(*this, ctState);
}

bool TUniListItem::Selected() const { return view_ != nullptr && view_->selectionModel()->isRowSelected(index_); }

void TUniListItem::SetSelected(bool selected) {
    if (view_ == nullptr) return;
    if (selected && view_->selectionMode() == QAbstractItemView::SingleSelection) return view_->SetItemIndex(index_);
    using Flags = QItemSelectionModel;
    view_->selectionModel()->select(view_->model()->index(index_, 0),
                                    Flags::Rows | (selected ? Flags::Select : Flags::Deselect));
}

TUniListView::TUniListView(QWidget* parent) : Control(parent), model_(std::make_unique<Model>(*this)) {
    setModel(model_.get());
    setItemDelegate(new DrawItemDelegate(this, OnDrawItem));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    header()->setSectionsMovable(false);
    SetReadOnly(false);
    SetColumns({});
    connect(this, &QTreeView::clicked, this, [this] { Guarded([&] { Click(); }); });
}

TUniListView::~TUniListView() {
    OnChange = nullptr;
    setModel(nullptr);
}

void TUniListView::SetColumns(std::vector<TUniListColumn> columns) {
    // New captions, as after a change of language, keep the selection.
    const bool reshaped = columns.size() != columns_.size();
    if (reshaped) model_->beginResetModel();
    columns_ = std::move(columns);
    reshaped ? model_->endResetModel() : emit model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount({}) - 1);
    setHeaderHidden(columns_.empty());
    header()->setStretchLastSection(columns_.empty() || columns_.back().Width == TUniListColumn::kFill);
    for (int i = 0; i < std::ssize(columns_); ++i)
        setColumnWidth(i, columns_[i].Width >= 0 ? columns_[i].Width : header()->sectionSizeHint(i));
}

void TUniListView::SetImages(QList<QIcon>& list, QList<QIcon> images) {
    list = std::move(images);
    scheduleDelayedItemsLayout();
}

QVariant TUniListView::PictureOf(const TUniListItem& item) const {
    const int cells = item.Indent() + !state_images_.empty() + !images_.empty();
    if (cells == 0) return {};
    // An icon by itself can take the colours of a selected row.
    const QIcon image = images_.value(item.ImageIndex());
    if (cells == 1 && !image.isNull() && item.OverlayIndex() < 0) return image;
    const int side = iconSize().isValid() ? iconSize().height() : style()->pixelMetric(QStyle::PM_SmallIconSize);
    QPixmap picture(QSize(cells * side, side) * devicePixelRatio());
    picture.setDevicePixelRatio(devicePixelRatio());
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const auto draw = [&](const QIcon& icon, int cell) { icon.paint(&painter, cell * side, 0, side, side); };
    draw(state_images_.value(item.StateIndex()), item.Indent());
    draw(image, cells - 1);
    draw(overlay_images_.value(item.OverlayIndex()), cells - 1);
    painter.end();
    return picture;
}

void TUniListView::SetCheckboxes(bool show) {
    checkboxes_ = show;
    scheduleDelayedItemsLayout();
}

std::unique_ptr<TUniListItem> TUniListView::CreateListItem() {
    auto item = OnCreateItemClass ? OnCreateItemClass() : std::make_unique<TUniListItem>();
    if (!item) throw EUniInternalError("Internal Error: OnCreateItemClass.ItemClass must inherit from TUniListItem.");
    return item;
}

TUniListItem& TUniListView::Item(int index) {
    if (index < 0 || index >= Count()) TUniStrings::Error("List index out of bounds (%d)", index);
    if (!owner_data_count_) return *items_[index];
    TUniListItem& item = *owner_data_item_;
    // Filling it is no change of the list.
    item.view_ = nullptr;
    item.Assign(TUniListItem());
    item.index_ = index;
    if (OnData) OnData(item);
    item.view_ = this;
    return item;
}

void TUniListView::Renumber(size_t first) {
    for (size_t i = first; i < items_.size(); ++i) items_[i]->index_ = i;
}

TUniListItem& TUniListView::Insert(int index) {
    if (owner_data_count_) throw EInvalidOperation("An owner-data list holds no items");
    index = std::clamp(index, 0, Count());
    auto item = CreateListItem();
    item->view_ = this;
    model_->beginInsertRows({}, index, index);
    TUniListItem& inserted = **items_.insert(items_.begin() + index, std::move(item));
    Renumber(index);
    model_->endInsertRows();
    return inserted;
}

void TUniListView::AddItem(std::u16string_view text, void* data) {
    TUniListItem& item = Add();
    item.Data = data;
    item.SetCaption(text);
}

void TUniListView::Delete(int index) {
    if (index < 0 || index >= std::ssize(items_)) return;
    // Qt would select a neighbour in the place of the current row.
    if (currentIndex().row() == index) selectionModel()->clearCurrentIndex();
    model_->beginRemoveRows({}, index, index);
    items_.erase(items_.begin() + index);
    Renumber(index);
    model_->endRemoveRows();
}

void TUniListView::Clear() {
    model_->beginResetModel();
    items_.clear();
    if (owner_data_count_) owner_data_count_ = 0;
    model_->endResetModel();
}

void TUniListView::SetOwnerDataCount(int count) {
    if (!owner_data_item_) owner_data_item_ = CreateListItem();
    model_->beginResetModel();
    items_.clear();
    owner_data_count_ = std::max(count, 0);
    model_->endResetModel();
}

std::vector<size_t> TUniListView::SelectedRows() const {
    std::vector<size_t> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
    std::ranges::sort(rows);
    return rows;
}

TUniListItem* TUniListView::Selected() {
    const auto rows = SelectedRows();
    return rows.empty() ? nullptr : &Item(rows.front());
}

void TUniListView::SetItemIndex(int index) {
    const QModelIndex row = model_->index(index, 0);
    selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(row);
}

void TUniListView::CopySelection(IWideItemTarget& target) {
    for (size_t row : SelectedRows()) {
        const TUniListItem& item = Item(row);
        AddWideItem(target, item.Caption(), item.Data);
    }
}

void TUniListView::AlphaSort() {
    std::vector<TUniListItem*> order;
    for (const auto& item : items_) order.push_back(item.get());
    // The comparison may throw, so the list itself changes only once the order is known.
    std::ranges::stable_sort(order, [&](TUniListItem* a, TUniListItem* b) {
        return (OnCompare ? OnCompare(*a, *b) : Collate(a->Caption(), b->Caption(), LetterCase::kRespect)) < 0;
    });
    emit model_->layoutAboutToBeChanged();
    for (size_t i = 0; i < order.size(); ++i) order[i]->index_ = i;
    QModelIndexList moved;
    for (const QModelIndex& index : model_->persistentIndexList())
        moved << index.siblingAtRow(owner_data_count_ ? index.row() : items_[index.row()]->index_);
    model_->changePersistentIndexList(model_->persistentIndexList(), moved);
    std::ranges::sort(items_, {}, [](const auto& item) { return item->index_; });
    emit model_->layoutChanged();
}

void TUniListView::SetSorted(bool sorted) {
    sorted_ = sorted;
    if (sorted) AlphaSort();
}

void TUniListView::ItemChanged(TUniListItem& item, TItemChange change) {
    if (sorted_ && change == ctText) AlphaSort();
    emit model_->dataChanged(model_->index(item.Index(), 0), model_->index(item.Index(), model_->columnCount({}) - 1));
    if (OnChange) OnChange(item, change);
}

void TUniListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    Control::selectionChanged(selected, deselected);
    if (!OnChange) return;
    for (const QItemSelectionRange& range : deselected + selected) {
        for (int row = range.top(); row <= range.bottom() && row < Count(); ++row)
            Guarded([&] { OnChange(Item(row), ctState); });
    }
}

bool TUniListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // A click only starts the wait for a double click, and comes here again when that is over.
    const bool opens_editor = index.isValid() && trigger != SelectedClicked && editTriggers().testAnyFlag(trigger);
    bool allow = true;
    if (opens_editor && OnEditing) Guarded([&] { OnEditing(Item(index.row()), allow); });
    const QModelIndex cell = trigger == EditKeyPressed ? index.siblingAtColumn(0) : index;
    if (!allow || !Control::edit(cell, trigger, event)) return false;
    if (QWidget* editor = indexWidget(cell)) editor->installEventFilter(this);
    return true;
}

bool TUniListView::DoKeyDown(const QKeyEvent& key) {
    bool pass = true;
    if (OnKeyDown) Guarded([&] { OnKeyDown(key, pass); });
    return pass;
}

void TUniListView::keyPressEvent(QKeyEvent* event) {
    // A key that the caption's editor leaves over has been offered already.
    if (state() == EditingState || DoKeyDown(*event)) Control::keyPressEvent(event);
}

bool TUniListView::eventFilter(QObject* watched, QEvent* event) {
    const bool typed = event->type() == QEvent::KeyPress && watched == indexWidget(currentIndex().siblingAtColumn(0));
    return (typed && !DoKeyDown(static_cast<QKeyEvent&>(*event))) || Control::eventFilter(watched, event);
}

void TUniListView::keyboardSearch(const QString& text) {
    if (!owner_data_count_) return Control::keyboardSearch(text);
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    if (now - std::exchange(last_typed_, now) > QApplication::keyboardInputInterval()) typed_.clear();
    // A longer text may still fit the present row.
    const int start = std::max(currentIndex().row() + typed_.empty(), 0) % std::max(Count(), 1);
    typed_ += ToWide(text);
    int found = -1;
    if (OnDataFind) Guarded([&] { OnDataFind(typed_, start, found); });
    if (found >= 0 && found < Count()) SetItemIndex(found);
}

}  // namespace reelpost::unicode
