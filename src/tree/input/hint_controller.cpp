#include "tree/input/hint_controller.h"

#include <QApplication>
#include <QHelpEvent>

#include "platform/graphics/qt_bridge.h"
#include "tree/input/tree_input.h"
#include "tree/lazy_draw_tree.h"

namespace reelpost::tree {

namespace {

constexpr int kGapBelowRow = 2;

void AskForHintNow(QWidget& widget, QPoint point) {
    QHelpEvent request(QEvent::ToolTip, point, widget.mapToGlobal(point));
    QCoreApplication::sendEvent(&widget, &request);
}

/// Shows the hints of columns without a pause.
class HeaderWatcher : public QObject {
    bool eventFilter(QObject* header, QEvent* event) override {
        if (event->type() != QEvent::MouseMove) return false;
        const auto& move = static_cast<const QMouseEvent&>(*event);
        if (move.buttons() == Qt::NoButton) AskForHintNow(static_cast<QWidget&>(*header), move.position().toPoint());
        return false;
    }
};

/// What follows a bar is meant for a status line.
std::u16string ShortHint(const std::u16string& hint) { return hint.substr(0, hint.find(u'|')); }

}  // namespace

HintController::HintController(TreeInput& input, TBaseLazyTree& tree)
    : InputPart(input, tree), header_watcher_(std::make_unique<HeaderWatcher>()) {
    tree.Header().Window().installEventFilter(header_watcher_.get());
}

void HintController::MouseMoved(TShiftState shift, TPoint point) {
    if (tree_.HintMode == hmTooltip && !shift.HasAny({ssLeft, ssRight, ssMiddle})) {
        AskForHintNow(*tree_.viewport(), ToQPoint(point));
    }
}

bool HintController::MayShow(const TTreeHitInfo& hit) const {
    const bool busy = InAny(kBandStates + TLazyTreeStates{tsScrolling, tsOLEDragging, tsLocalDragging}) || HeaderBusy();
    if (busy || !tree_.ShowHint || tree_.MouseCapture()) return false;
    return tree_.IsEditingNode() ? hit.HitNode != tree_.FocusedNode() : QApplication::activeWindow() != nullptr;
}

bool HintController::Describe(THintInfo& info) {
    const TTreeHitInfo hit = tree_.HitTestAt(info.CursorPos);
    if (!MayShow(hit)) return false;
    data_ = {.Tree = &tree_, .Node = hit.HitNode, .Column = hit.HitColumn};
    info.HintStr = ShortHint(info.HintStr);

    bool shows = false, own_window = true;
    if (tree_.Header().HasColumns() && tree_.Header().Has(hoShowHint) && tree_.Header().PointInHeader(info.CursorPos)) {
        shows = DescribeColumn(info);
    } else if (tree_.HintMode == hmDefault) {
        shows = !info.HintStr.empty();
        own_window = false;
    } else if (hit.HitNode != nullptr && hit.HitColumn >= kNoColumn) {
        shows = DescribeNode(info, hit);
    } else if (tree_.HintMode == hmHintAndDefault) {
        data_.Node = nullptr;
        data_.DefaultHint = info.HintStr;
        // Up to the rows, which have hints of their own.
        const int rows_end = tree_.ScrollRange().Height + tree_.VerticalOffset();
        if (info.CursorPos.Y >= rows_end) info.CursorRect.Top = rows_end;
        shows = !info.HintStr.empty();
    }

    shows ? Enter({tsHint}) : Leave({tsHint});
    if (shows && own_window) {
        data_.CursorRect = info.CursorRect;
        // The window finds the text; this one only says that there is a hint.
        info.HintStr = std::u16string(1, u' ');
        info.HintWindowClass = [this] { return tree_.HintWindowClass(data_); };
    }
    return shows;
}

bool HintController::DescribeColumn(THintInfo& info) {
    const TColumnIndex column = Columns().ColumnAtPoint(tree_.Header().ClientToHeader(info.CursorPos));
    if (column < 0 || InState(tsLeftButtonDown)) return false;
    const ColumnSpan bounds = Columns().ColumnBounds(column);
    info.CursorRect = {bounds.Left, -tree_.Header().Height(), bounds.Right, 0};
    info.HintPos.Y = std::max(info.HintPos.Y, tree_.ClientToScreen({}).Y);
    data_.Column = column;
    data_.DefaultHint = Columns()[column].Hint;
    return !data_.DefaultHint.empty();
}

bool HintController::DescribeNode(THintInfo& info, const TTreeHitInfo& hit) {
    if (auto* draw_tree = dynamic_cast<TCustomLazyDrawTree*>(&tree_)) {
        data_.HintRect = draw_tree->DoGetNodeHintRect(hit.HitNode, hit.HitColumn);
        if (data_.HintRect.IsEmpty()) return false;
    }
    const ColumnSpan cell = SpannedBounds(hit.HitNode, hit.HitColumn);
    if (tree_.HintMode == hmTooltip) {
        info.CursorRect = ClippedTextRect(hit, cell, info.CursorPos);
        info.HintPos = tree_.ClientToScreen(info.CursorRect.TopLeft());
        return !info.CursorRect.IsEmpty();
    }
    const TRect row = tree_.GetCellRect(hit.HitNode, hit.HitColumn, /*text_only=*/false);
    info.CursorRect = {cell.Left, row.Top, cell.Right, row.Bottom};
    info.HintPos.Y = std::max(info.HintPos.Y, tree_.ClientToScreen(row.BottomRight()).Y) + kGapBelowRow;
    return true;
}

TRect HintController::ClippedTextRect(const TTreeHitInfo& hit, ColumnSpan cell, TPoint point) const {
    // Whether wrapped text fits is known only once the window has measured it.
    if (hit.HitNode->States.Has(nsMultiline)) {
        return hit.HitParts.Has(hpOnLabel) ? tree_.GetCellRect(hit.HitNode, hit.HitColumn, /*text_only=*/true)
                                           : TRect{};
    }
    const TRect text = tree_.GetCellRect(hit.HitNode, hit.HitColumn, /*text_only=*/true, /*unclipped=*/true,
                                         /*with_content_margin=*/true);
    if (!text.Contains(point) || point.X < cell.Left || point.X > cell.Right) return {};
    const TPoint margin = tree_.GetCellContentMargin(hit.HitNode, hit.HitColumn, cmkBottomRight, nullptr);
    const bool clipped = text.Right + margin.X > std::min(cell.Right - 1, tree_.ClientWidth()) ||
                         text.Left < std::max(cell.Left, 0) || text.Bottom + margin.Y > tree_.ClientHeight() ||
                         text.Top < 0;
    return clipped ? text : TRect{};
}

THintAnimationType HintController::AnimationType() const {
    if (tree_.HintAnimation != hatSystemDefault) return tree_.HintAnimation;
    if (QApplication::isEffectEnabled(Qt::UI_FadeTooltip)) return hatFade;
    return QApplication::isEffectEnabled(Qt::UI_AnimateTooltip) ? hatSlide : hatNone;
}

void HintController::ForgetNode(PLazyNode node) {
    if (data_.Node != node) return;
    data_ = {};
    if (InState(tsHint)) CancelHint();
}

}  // namespace reelpost::tree
