#include "unicode/controls/list_view.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>

#include "platform/base/text.h"
#include "platform/graphics/qt_bridge.h"
#include "platform/gui/message_box.h"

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
        if (role == Qt::DecorationRole && item.ImageIndex() >= 0) return list_.images_.value(item.ImageIndex());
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
    SetCaption(item->caption_);
    Data = item->Data;
    SetImageIndex(item->image_index_);
    sub_items_.Assign(item->sub_items_);
    SetChecked(item->checked_);
}

void TUniListItem::SetCaption(std::u16string_view caption) {
    if (caption == caption_) return;
    caption_ = caption;
    if (view_ != nullptr) view_->ItemChanged(*this, ctText);
}

void TUniListItem::SetImageIndex(int index) {
    if (std::exchange(image_index_, index) != index && view_ != nullptr) view_->ItemChanged(*this, ctImage);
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
}

TUniListView::~TUniListView() {
    OnChange = nullptr;
    setModel(nullptr);
}

void TUniListView::SetColumns(std::vector<TUniListColumn> columns) {
    model_->beginResetModel();
    columns_ = std::move(columns);
    model_->endResetModel();
    setHeaderHidden(columns_.empty());
    header()->setStretchLastSection(columns_.empty() || columns_.back().Width == TUniListColumn::kFill);
    for (int i = 0; i < std::ssize(columns_); ++i)
        setColumnWidth(i, columns_[i].Width >= 0 ? columns_[i].Width : header()->sectionSizeHint(i));
}

void TUniListView::SetSmallImages(QList<QIcon> images) {
    images_ = std::move(images);
    scheduleDelayedItemsLayout();
}

void TUniListView::SetCheckboxes(bool show) {
    checkboxes_ = show;
    scheduleDelayedItemsLayout();
}

std::unique_ptr<TUniListItem> TUniListView::CreateListItem() {
    return OnCreateItemClass ? OnCreateItemClass() : std::make_unique<TUniListItem>();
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
    for (size_t row : SelectedRows()) AddWideItem(target, Item(row).Caption(), Item(row).Data);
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
    const bool opens_editor = index.isValid() && editTriggers().testAnyFlag(trigger);
    bool allow = true;
    if (opens_editor && OnEditing) Guarded([&] { OnEditing(Item(index.row()), allow); });
    return allow && Control::edit(trigger == EditKeyPressed ? index.siblingAtColumn(0) : index, trigger, event);
}

void TUniListView::keyboardSearch(const QString& text) {
    if (!owner_data_count_) return Control::keyboardSearch(text);
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    if (now - std::exchange(last_typed_, now) > QApplication::keyboardInputInterval()) typed_.clear();
    // A longer text may still fit the present row.
    const int start = std::max(currentIndex().row() + typed_.empty(), 0);
    typed_ += ToWide(text);
    int found = -1;
    if (OnDataFind) Guarded([&] { OnDataFind(typed_, start, found); });
    if (found >= 0 && found < Count()) SetItemIndex(found);
}

}  // namespace reelpost::unicode
