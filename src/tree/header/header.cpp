#include "tree/header/header.h"

#include <QMenu>

#include "platform/graphics/qt_bridge.h"
#include "tree/base_lazy_tree.h"
#include "tree/header/header_mouse.h"
#include "tree/header/header_window.h"
#include "tree/view/back_buffer.h"

namespace reelpost::tree {

TTreeHeader::TTreeHeader(TBaseLazyTree& tree, const ColumnsClass& columns_class)
    : tree_(tree),
      columns_(columns_class ? columns_class(*this) : std::make_unique<TLazyTreeColumns>(*this)),
      mouse_(std::make_unique<HeaderMouse>(*this)),
      window_(std::make_unique<HeaderWindow>(*this)) {}

TTreeHeader::~TTreeHeader() = default;

void TTreeHeader::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TTreeHeader*>(&source);
    if (other == nullptr) return TComponent::Assign(source);
    SetBackground(other->background_);
    SetColumns(other->Columns());
    // Replacing the columns forgets the auto-size column, so it comes after them.
    SetAutoSizeIndex(other->auto_size_index_);
    const bool parent_font = other->parent_font_;
    SetFont(other->font_);
    SetHeight(other->height_);
    SetImages(other->images_);
    SetMainColumn(other->main_column_);
    SetOptions(other->options_);
    SetParentFont(parent_font);
    popup_menu_ = other->popup_menu_;
    SetSortColumn(other->sort_column_);
    SetSortDirection(other->sort_direction_);
    SetStyle(other->style_);
}

bool TTreeHeader::ColumnAllowsFocus(TColumnIndex index) const {
    return Columns().ColumnIndexValid(index) && Columns()[index].Has(coAllowFocus);
}

void TTreeHeader::SetOptions(TTreeHeaderOptions options) {
    const TTreeHeaderOptions changed = std::exchange(options_, options) ^ options;
    if (changed.Has(hoAutoResize) && HasColumns()) {
        Columns().FitAutoSizeColumn();
        if (tree_.HandleAllocated()) tree_.RefreshHorizontalScrollBar(true);
    }
    if (tree_.IsLoading()) return;
    if (changed.Has(hoVisible)) RecomputeHeaderFrame();
    InvalidateHeader();
    tree_.Invalidate();
}

void TTreeHeader::SetMainColumn(TColumnIndex index) {
    if (tree_.IsLoading()) {
        main_column_ = index;
        return;
    }
    index = std::min(std::max(index, 0), Columns().Count() - 1);
    if (std::exchange(main_column_, index) != index) MainColumnChanged();
}

void TTreeHeader::MainColumnChanged() {
    if (tree_.IsLoading()) return;
    tree_.HandleMainColumnChange();
    if (!tree_.HasOption(toExtendedFocus) || !Columns().ColumnIndexValid(tree_.FocusedColumn())) {
        tree_.StoreFocusedColumn(MainColumn());
    }
    tree_.Invalidate();
}

void TTreeHeader::Loaded() {
    ClampMainColumn();
    MainColumnChanged();
    RecomputeHeaderFrame();
    if (Has(hoAutoResize)) Columns().FitAutoSizeColumn();
}

void TTreeHeader::ClampMainColumn() { main_column_ = std::min(std::max(main_column_, 0), Columns().Count() - 1); }

void TTreeHeader::ColumnRemoved(TColumnIndex index) {
    auto_size_index_ = IndexAfterRemoval(auto_size_index_, index);
    sort_column_ = IndexAfterRemoval(sort_column_, index);
    main_column_ = IndexAfterRemoval(main_column_, index);
    ClampMainColumn();
    MainColumnChanged();
}

void TTreeHeader::ColumnsCleared() {
    if (loading_) return;
    auto_size_index_ = sort_column_ = kNoColumn;
    if (std::exchange(main_column_, kNoColumn) != kNoColumn) MainColumnChanged();
}

void TTreeHeader::SetAutoSizeIndex(TColumnIndex index) {
    auto_size_index_ = index;
    if (Has(hoAutoResize)) Columns().FitAutoSizeColumn();
}

void TTreeHeader::SetSortColumn(TColumnIndex index) {
    if (!tree_.IsLoading()) return ApplySortColumn(index);
    sort_column_ = index;
}

void TTreeHeader::ApplySortColumn(TColumnIndex index) {
    index = std::clamp(index, kNoColumn, Columns().Count() - 1);
    if (index == sort_column_) return;
    InvalidateButton(std::exchange(sort_column_, index));
    InvalidateButton(index);
    AutoSort();
}

void TTreeHeader::SetSortDirection(TSortDirection direction) {
    if (std::exchange(sort_direction_, direction) == direction) return;
    InvalidateHeader();
    AutoSort();
}

void TTreeHeader::AutoSort() {
    if (tree_.HasOption(toAutoSort) && tree_.UpdateCount() == 0) tree_.SortTree(sort_column_, sort_direction_, true);
}

void TTreeHeader::SetHeight(int height) {
    height_ = std::max(height, 0);
    if (!tree_.IsLoading()) RecomputeHeaderFrame();
}

void TTreeHeader::SetBackground(TColor color) {
    background_ = color;
    InvalidateHeader();
}

void TTreeHeader::SetStyle(TTreeHeaderStyle style) {
    style_ = style;
    InvalidateHeader();
}

void TTreeHeader::SetFont(const TFont& font) {
    font_ = font;
    parent_font_ = false;
    InvalidateHeader();
}

void TTreeHeader::SetParentFont(bool follow) {
    parent_font_ = follow;
    if (!follow) return;
    font_ = tree_.Font();
    InvalidateHeader();
}

void TTreeHeader::ScaleHeaderFont(int multiplier, int divisor) {
    font_.SetSize(MulDiv(font_.Size(), multiplier, divisor));
    InvalidateHeader();
}

void TTreeHeader::SetImages(TImageList* images) {
    if (images_ != nullptr) images_->UnregisterChanges(*this);
    images_ = images;
    if (images_ != nullptr) images_->RegisterChanges(*this, [this] { InvalidateHeader(); });
    InvalidateHeader();
}

void TTreeHeader::Notification(TComponent& component, TOperation operation) {
    if (operation != opRemove || &component != images_) return;
    images_ = nullptr;
    InvalidateHeader();
}

QMenu* TTreeHeader::PopupMenu() const { return static_cast<QMenu*>(popup_menu_.data()); }

void TTreeHeader::SetPopupMenu(QMenu* menu) { popup_menu_ = menu; }

QMenu* TTreeHeader::PopupMenuForColumn(TColumnIndex index, TPoint point) {
    QMenu* menu = nullptr;
    bool ask_parent = false;
    if (tree_.OnGetPopupMenu) tree_.OnGetPopupMenu(tree_, nullptr, index, point, ask_parent, menu);
    return menu;
}

void TTreeHeader::FitColumnsToContent(bool animated, TSmartAutoFitType type, int first, int last) {
    first = std::max(first, 0);
    if (last < 0 || last >= Columns().Count()) last = Columns().Count() - 1;
    if (first > last) return;
    tree_.DoBeforeAutoFitColumns(type);
    for (int position = first; position <= std::min(last, Columns().Count() - 1); ++position) {
        TLazyTreeColumn& column = Columns()[Columns().ColumnAtPosition(position)];
        if (!column.Options().HasAll({coResizable, coVisible})) continue;
        const bool smart = type == smaUseColumnOption ? column.Has(coSmartResize) : type == smaAllColumns;
        const int width = tree_.GetMaxColumnWidth(column.Index(), smart);
        animated ? Columns().ResizeColumnAnimated(column.Index(), width) : column.SetWidth(width);
    }
    tree_.DoAfterAutoFitColumns();
}

void TTreeHeader::RestoreColumnWidths() {
    for (TColumnIndex index = Columns().LastVisibleColumn(); index >= 0; index = Columns().VisibleColumnBefore(index)) {
        if (Columns()[index].Has(coResizable)) Columns()[index].ReturnToLastWidth();
    }
}

void TTreeHeader::DistributeSpringWidth() {
    const int width = tree_.ComputeHeaderRect().Width();
    const int last_width = std::exchange(spring_width_, width);
    if (Has(hoAutoSpring) && last_width != 0) Columns().SpreadOverSprings(width - last_width);
}

bool TTreeHeader::PointInHeader(TPoint client_point) const {
    return TRect{0, -ShownHeight(), tree_.ClientWidth(), 0}.Contains(client_point);
}

void TTreeHeader::InvalidateHeader(const TLazyTreeColumn* column, bool to_border) {
    ColumnSpan span = Columns().ColumnBounds(column != nullptr ? column->Index() : kNoColumn);
    if (to_border) {
        if (Has(hoFullRepaintOnResize) || tree_.UseRightToLeftAlignment()) span.Left = 0;
        span.Right = tree_.ClientWidth();
    }
    window_->update(QRect(span.Left, 0, span.Width(), height_));
}

void TTreeHeader::InvalidateButton(TColumnIndex index) {
    if (Columns().ColumnIndexValid(index)) InvalidateHeader(&Columns()[index]);
}

void TTreeHeader::RecomputeHeaderFrame() {
    tree_.UpdateFrame();
    window_->FollowClientArea();
}

QWidget& TTreeHeader::Window() const { return *window_; }

TBitmap TTreeHeader::ButtonPicture(TColumnIndex index) const {
    const TRect button = Columns()[index].HeaderRect().Moved(tree_.ColumnsOrigin(), 0);
    TBitmap picture = MakeBackBuffer(button.Size(), tree_.devicePixelRatio());
    TCanvas canvas(picture);
    canvas.WindowOrigin = button.TopLeft();
    Columns().DrawHeaderRow(canvas, button, 0);
    return picture;
}

bool TTreeHeader::HandleHeaderMessage(const HeaderMessage& message) {
    switch (message.kind) {
        case HeaderMessage::kResize:
            if (Has(hoAutoResize) && !tree_.States().Has(tsWindowCreating)) Columns().FitAutoSizeColumn();
            InvalidateHeader();
            return false;
        case HeaderMessage::kFontChanged: SetParentFont(parent_font_); return false;
        case HeaderMessage::kBiDiModeChanged:
            Columns().FollowTree();
            InvalidateHeader();
            return false;
        default: return mouse_->Handle(message);
    }
}

bool TTreeHeader::FindDividerAt(TPoint client_point) { return mouse_->FindDividerAt(client_point); }

bool TTreeHeader::IsTrackingDivider() const { return mouse_->IsTracking(); }

}  // namespace reelpost::tree
