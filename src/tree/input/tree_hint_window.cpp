#include "tree/input/tree_hint_window.h"

#include <QCoreApplication>
#include <QToolTip>

#include "platform/graphics/qt_bridge.h"
#include "tree/header/header.h"
#include "tree/lazy_draw_tree.h"
#include "tree/view/cell_layout.h"

namespace reelpost::tree {

namespace {

TCustomLazyDrawTree* DrawTreeOf(const TTreeHintData& data) {
    return data.Node != nullptr ? dynamic_cast<TCustomLazyDrawTree*>(data.Tree) : nullptr;
}

}  // namespace

bool TLazyTreeHintWindow::IsTooltip() const { return data_.Node != nullptr && data_.Tree->HintMode == hmTooltip; }

void TLazyTreeHintWindow::FetchText() {
    TBaseLazyTree& tree = *data_.Tree;
    const CellLayout::Flow flow = CellLayout(tree).FlowOf(data_.Column);
    data_.BidiMode = flow.bidi_mode;
    data_.Alignment = flow.alignment;
    font_ = IsTooltip() ? tree.GetCellTextInfo(data_.Node, data_.Column).Font : ToFont(QToolTip::font());
    data_.HintText = data_.DefaultHint;
    if (!data_.HintText.empty()) return;
    data_.HintText = IsTooltip() ? tree.GetNodeTooltipText(data_.Node, data_.Column, data_.LineBreakStyle)
                                 : tree.GetNodeHintText(data_.Node, data_.Column, data_.LineBreakStyle);
}

TRect TLazyTreeHintWindow::CalcHintRect(int max_width, const std::u16string&) {
    if (data_.Tree == nullptr) return {};
    if (DrawTreeOf(data_) != nullptr) return data_.HintRect;
    FetchText();
    if (data_.HintText.empty()) return {};
    TCanvas canvas;
    canvas.Font = font_;
    if (IsTooltip()) return TooltipRect(canvas);
    const TSize text = canvas.MeasureText(data_.HintText, max_width, {dtNoPrefix});
    return {0, 0, text.Width + 2 * data_.Tree->TextMargin() + 2, text.Height + 6};
}

TRect TLazyTreeHintWindow::TooltipRect(const TCanvas& canvas) {
    if (data_.LineBreakStyle == hlbDefault) {
        data_.LineBreakStyle = data_.Node->States.Has(nsMultiline) ? hlbForceMultiLine : hlbForceSingleLine;
    }
    TRect text = data_.CursorRect;
    text.Bottom -= data_.Tree->HasOption(toShowHorzGridLines);
    if (data_.LineBreakStyle == hlbForceMultiLine) text = WrappedTextRect(canvas);
    // The frame lies around the text, which stays where the cell has it.
    return text.IsEmpty() ? TRect{} : TRect::At({}, text.Size()).Inflated(1, 1);
}

TRect TLazyTreeHintWindow::WrappedTextRect(const TCanvas& canvas) const {
    TBaseLazyTree& tree = *data_.Tree;
    const TRect cell = tree.GetCellRect(data_.Node, data_.Column, /*text_only=*/true);
    const int margins = 2 * tree.TextMargin();
    const TSize size = canvas.MeasureText(data_.HintText, cell.Width() - margins, {dtNoPrefix, dtWordBreak});
    const TRect text = TRect::At(cell.TopLeft(), {size.Width + margins + 1, size.Height});
    const bool fits = text.Height() <= static_cast<int>(tree.NodeHeightOf(data_.Node)) + 2 &&
                      text.Width() <= tree.Header().Columns().ColumnBounds(data_.Column).Width() + 2 &&
                      text.Left >= 0 && text.Top >= 0 && text.Right <= tree.ClientWidth() + 3 &&
                      text.Bottom <= tree.ClientHeight() + 3;
    return fits ? TRect{} : text;
}

void TLazyTreeHintWindow::Render(TSize size) {
    const double scale = data_.Tree->devicePixelRatio();
    picture_ = TBitmap(std::ceil(size.Width * scale), std::ceil(size.Height * scale));
    picture_.SetScale(scale);
    TCanvas& canvas = picture_.Canvas();
    const TRect bounds = TRect::At({}, size);
    canvas.Brush.Color = clInfoBk;
    canvas.FillRect(bounds);
    if (TCustomLazyDrawTree* tree = DrawTreeOf(data_)) {
        canvas.Font = ToFont(QToolTip::font());
        if (tree->OnDrawHintContent) tree->OnDrawHintContent(*tree, canvas, data_.Node, bounds, data_.Column);
        return;
    }
    canvas.Font = font_;
    canvas.Font.Color = clInfoText;
    canvas.Pen.Color = clBlack;
    canvas.Rectangle(bounds);

    const bool wraps = data_.Node != nullptr && data_.LineBreakStyle == hlbForceMultiLine;
    TRect text = bounds.Inflated(-1 - data_.Tree->TextMargin(), -1);
    if (!IsTooltip()) text.Top = 2;
    if (IsTooltip() && !wraps) text.Top = (size.Height - canvas.TextMetrics().Height) / 2;
    TTextFlags flags{dtNoPrefix};
    flags.Set(dtWordBreak, wraps);
    if (data_.BidiMode != bdLeftToRight) flags += {dtRight, dtRtlReading};
    canvas.Brush.Style = bsClear;
    canvas.DrawText(data_.HintText, text, flags);
}

void TLazyTreeHintWindow::ActivateHint(const TRect& screen_rect, const std::u16string&) {
    if (screen_rect.IsEmpty()) return CancelHint();
    Render(screen_rect.Size());
    const THintAnimationType animation = data_.Tree->GetHintAnimationType();
    if (animation == hatFade) setWindowOpacity(0);
    if (animation == hatSlide) setMask(QRect(0, 0, screen_rect.Width(), 1));
    THintWindow::ActivateHint(screen_rect, data_.HintText);
    if (animation != hatNone) Animate(animation == hatFade);
}

void TLazyTreeHintWindow::Animate(bool fades) {
    TBaseLazyTree& tree = *data_.Tree;
    const QPointer<QObject> alive(this);
    // An earlier hint's animation, whose events led here, stands back and is then told to stop.
    const bool nested = tree.States().Has(tsInAnimation);
    tree.DoStateChange({}, {tsInAnimation});
    const auto step_on = [&](int step, int step_size) {
        if (!alive || !isVisible() || step_size == 0 || tree.States().Has(tsCancelHintAnimation)) return false;
        fades ? setWindowOpacity(static_cast<double>(step) / kFadeSteps) : Uncover(step);
        QCoreApplication::processEvents();
        return true;
    };
    tree.RunAnimation(fades ? kFadeSteps : height(), tree.AnimationDuration() * (fades ? 2 : 1), step_on);
    if (!alive) return;
    fades ? setWindowOpacity(1) : Uncover(height());
    if (nested) tree.DoStateChange({tsCancelHintAnimation});
}

void TLazyTreeHintWindow::Uncover(int rows) {
    hidden_rows_ = height() - rows;
    hidden_rows_ > 0 ? setMask(QRect(0, 0, width(), std::max(rows, 1))) : clearMask();
    update();
}

void TLazyTreeHintWindow::Paint(TCanvas& canvas) { canvas.Draw(0, -hidden_rows_, picture_); }

}  // namespace reelpost::tree
