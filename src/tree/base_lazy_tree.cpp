#include "tree/base_lazy_tree.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include "platform/base/form_stream.h"
#include "platform/base/rounding.h"
#include "platform/gui/message_box.h"
#include "tree/header/header.h"
#include "tree/input/tree_input.h"
#include "tree/model/tree_model.h"
#include "tree/transfer/accessibility_bridge.h"
#include "tree/transfer/drag_source.h"
#include "tree/transfer/drop_site.h"
#include "tree/transfer/node_transfer.h"
#include "tree/view/decorations.h"
#include "tree/view/scroller.h"

namespace reelpost::tree {

TBaseLazyTree* TreeOfNode(PLazyNode node) {
    TreeModel* model = NodeStore::OwnerOf(node);
    return model != nullptr ? static_cast<TBaseLazyTree*>(&model->host) : nullptr;
}

TBaseLazyTree::TBaseLazyTree(QWidget* parent, TreeClasses classes)
    : TCustomControl(parent),
      options_(classes.OptionsClass ? classes.OptionsClass(*this) : std::make_unique<TCustomLazyTreeOptions>(*this)),
      canvas_bitmap_(1, 1) {
    SetUpSharedTreeResources();
    cache_wake_.setSingleShot(true);
    connect(&cache_wake_, &QTimer::timeout, this, [this] { Guarded([this] { model_->cache.Proceed(); }); });
    const auto wake = [timer = &cache_wake_] { QMetaObject::invokeMethod(timer, "start", Qt::QueuedConnection); };
    model_ = std::make_unique<TreeModel>(static_cast<TreeHost&>(*this), wake);
    scroller_ = std::make_unique<Scroller>(*this);
    decorations_ = std::make_unique<Decorations>(*this);
    transfer_ = std::make_unique<NodeTransfer>(*this, *model_);
    drag_source_ = std::make_unique<DragSource>(*this);
    drop_site_ = std::make_unique<DropSite>(*this);
    accessibility_ = std::make_unique<AccessibilityBridge>(*this);
    column_class_ = std::move(classes.ColumnClass);
    header_ = classes.HeaderClass ? classes.HeaderClass(*this) : std::make_unique<TTreeHeader>(*this);
    input_ = std::make_unique<TreeInput>(*this);

    setFocusPolicy(Qt::StrongFocus);
    // The scroller decides when the bars show, and counts the horizontal one from the left in either direction.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setLayoutDirection(Qt::LeftToRight);
    resize(kInitialSize);
}

TBaseLazyTree::~TBaseLazyTree() { BeginDestruction(); }

void TBaseLazyTree::BeginDestruction() {
    if (std::exchange(destroying_, true)) return;
    Guarded([this] {
        SetOption(toReadOnly, false);
        EndWheelPanning();
        AbandonEditing();
        StopBackgroundValidation();
        DeleteAllNodes();
    });
}

void TBaseLazyTree::Assign(const TPersistent& source) {
    const auto* tree = dynamic_cast<const TBaseLazyTree*>(&source);
    if (tree == nullptr || HasOption(toReadOnly)) return TCustomControl::Assign(source);

    AssignWidgetSettings(*tree);
    AssignLook(*tree);
    AutoScrollDelay = tree->AutoScrollDelay;
    AutoScrollInterval = tree->AutoScrollInterval;
    DefaultPasteMode = tree->DefaultPasteMode;
    DragImageKind = tree->DragImageKind;
    HintAnimation = tree->HintAnimation;
    HintMode = tree->HintMode;
    ShowHint = tree->ShowHint;
    DragMode = tree->DragMode;
    HotCursor = tree->HotCursor;
    SetChangeDelay(tree->ChangeDelay());
    SetCheckImageKind(tree->CheckImageKind());
    SetColors(tree->Colors());
    SetScrollBarOptions(tree->ScrollBarOptions());
    SetPopupMenu(tree->PopupMenu());
    // The nodes come last, since all of these decide what they are like.
    SetDefaultNodeHeight(tree->DefaultNodeHeight());
    SetNodeDataSize(tree->NodeDataSize());
    SetTreeOptions(tree->TreeOptions());
    SetRootNodeCount(tree->RootNodeCount());
}

void TBaseLazyTree::AssignWidgetSettings(const TBaseLazyTree& source) {
    setSizePolicy(source.sizePolicy());
    setMinimumSize(source.minimumSize());
    setMaximumSize(source.maximumSize());
    setFocusPolicy(source.focusPolicy());
    setInputMethodHints(source.inputMethodHints());
    setEnabled(!source.testAttribute(Qt::WA_ForceDisabled));
    SetColor(source.Color());
    SetFont(source.Font());
    // A font that the source inherits is inherited here too.
    if (!source.testAttribute(Qt::WA_SetFont)) setFont({});
    // A tree without a parent would open a window of its own.
    if (!isWindow() && source.testAttribute(Qt::WA_WState_ExplicitShowHide)) setHidden(source.isHidden());
}

void TBaseLazyTree::DefineProperties(TFiler& filer) {
    TCustomControl::DefineProperties(filer);
    const auto* ancestor = dynamic_cast<const TBaseLazyTree*>(filer.Ancestor);
    Header().DefineColumnsProperty(filer, ancestor != nullptr ? &ancestor->Header() : nullptr);
    filer.DefineProperty("Options", [this](TReader& reader) {
        if (reader.NextValue() == vaSet) options_->SetSets(ConvertOldOptions(reader.ReadSet()));
    });
}

void TBaseLazyTree::Loaded() {
    loading_ = false;
    if (States().Has(tsNeedRootCountUpdate)) {
        const ScopeExit restore([this, read_only = HasOption(toReadOnly)] { SetOption(toReadOnly, read_only); });
        SetOption(toReadOnly, false);
        model_->expander.ApplyLoadedRootNodeCount();
    }
    Header().Columns().RebuildPositionArray();
    OrderColumnsForBiDiMode();
    Header().Loaded();
    if (has_window_) CreateWnd();
}

bool TBaseLazyTree::event(QEvent* event) {
    if (event->type() == QEvent::Polish && !has_window_) Guarded([this] { CreateWnd(); });
    if (event->type() == QEvent::LayoutDirectionChange && isRightToLeft() != UseRightToLeftAlignment()) {
        // Not through the setter, which would stop the widget from following its parent.
        bidi_mode_ = isRightToLeft() ? bdRightToLeft : bdLeftToRight;
        Guarded([this] { BiDiModeChanged(); });
    }
    if (event->type() == QEvent::WindowBlocked) Guarded([this] { CancelMode(); });
    const bool handled = TCustomControl::event(event);
    // The control's own paint event covers what surrounds the client area.
    if (event->type() == QEvent::Paint) {
        GuardedPaint([this] {
            QPainter painter(this);
            TCanvas canvas(painter);
            PaintBevelBorder(canvas);
        });
    }
    return handled;
}

void TBaseLazyTree::CreateWnd() {
    {
        const auto creating = model_->notifier.StateScope(tsWindowCreating);
        has_window_ = true;
    }
    UpdateThemeState();
    BuildButtonAndLineBitmaps(/*buttons=*/true, /*lines=*/true);
    Header().RecomputeHeaderFrame();
    if (Header().Has(hoAutoResize)) Header().Columns().FitAutoSizeColumn();
    RecreateWnd();
}

void TBaseLazyTree::RecreateWnd() {
    viewport()->setAttribute(Qt::WA_StaticContents, !HasOption(toFullRepaintOnResize));
    viewport()->setAcceptDrops(HasOption(toAcceptOLEDrop));
    UpdateFrame();
    UpdateBothScrollBars(true);
    Invalidate();
}

void TBaseLazyTree::UpdateThemeState() {
    HasOption(toThemeAware) ? DoStateChange({tsUseThemes}) : DoStateChange({}, {tsUseThemes});
}

bool TBaseLazyTree::CanFocus() const { return isVisible() && isEnabled(); }

void TBaseLazyTree::ChangeScale(int multiplier, int divisor) {
    if (multiplier == divisor || multiplier <= 0 || divisor <= 0) return;
    if (!HasOption(toAutoChangeScale) || (loading_ && !States().Has(tsNeedScale))) return;
    model_->store.StoreDefaultNodeHeight(std::max(1, MulDiv(DefaultNodeHeight(), multiplier, divisor)));
    Header().ScaleHeaderFont(multiplier, divisor);
    if (UpdateCount() == 0) RequestCacheValidation();
}

void TBaseLazyTree::TimerFired(int id) {
    if (id == kEditTimer) BeginNodeEdit();
    if (id == kScrollTimer) input_->scroller.Tick();
    if (id == kSearchTimer) input_->search.End();
    if (id == kExpandTimer) ExpandDropTargetNode();
    if (id == kChangeTimer) model_->notifier.DeliverChange();
    if (id == kStructureChangeTimer) model_->notifier.DeliverStructureChange();
}

TCanvas& TBaseLazyTree::Canvas() {
    TCanvas& canvas = canvas_bitmap_.Canvas();
    canvas.Font = Font();
    return canvas;
}

QMenu* TBaseLazyTree::PopupMenu() const { return static_cast<QMenu*>(popup_menu_.data()); }

void TBaseLazyTree::SetPopupMenu(QMenu* menu) { popup_menu_ = menu; }

TImageList* TBaseLazyTree::CheckImages() const {
    return check_image_kind_ == ckCustom ? custom_check_images_ : CheckImageListFor(check_image_kind_);
}

void TBaseLazyTree::SetCheckImageKind(TCheckImageKind kind) {
    if (std::exchange(check_image_kind_, kind) != kind && !loading_ && UpdateCount() == 0) Invalidate();
}

void TBaseLazyTree::SetCustomCheckImages(TImageList* images) { ReplaceImageList(custom_check_images_, images); }

void TBaseLazyTree::ReplaceImageList(TImageList*& slot, TImageList* list) {
    if (slot == list) return;
    if (TImageList* old = std::exchange(slot, list)) {
        watched_images_.erase(std::ranges::find(watched_images_, old));
        if (std::ranges::count(watched_images_, old) == 0) old->UnregisterChanges(*this);
    }
    if (list != nullptr) {
        watched_images_.push_back(list);
        list->RegisterChanges(*this, [this] { HandleImageListChange(); });
    }
    if (!loading_) Invalidate();
}

void TBaseLazyTree::HandleImageListChange() {
    if (!destroying_) Invalidate();
}

void TBaseLazyTree::Notification(TComponent& component, TOperation operation) {
    if (operation == opRemove) {
        if (&component == custom_check_images_) {
            custom_check_images_ = nullptr;
            check_image_kind_ = ckLightCheck;
        }
        if (&component == images_) images_ = nullptr;
        if (&component == state_images_) state_images_ = nullptr;
        if (std::erase(watched_images_, &component) > 0) HandleImageListChange();
    }
    TCustomControl::Notification(component, operation);
}

}  // namespace reelpost::tree
