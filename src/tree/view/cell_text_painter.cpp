#include "tree/view/cell_text_painter.h"

namespace reelpost::tree {

namespace {

constexpr TTextFlags kSingleLine{dtNoPrefix, dtVCenter, dtSingleLine};
constexpr TTextFlags kWrapped{dtNoPrefix, dtWordBreak, dtEndEllipsis, dtEditControl};

TTextFlags FlagsOf(TAlignment alignment) {
    if (alignment == taLeftJustify) return {};
    return {alignment == taCenter ? dtCenter : dtRight};
}

}  // namespace

void CellTextPainter::Paint() {
    const TBrush brush = canvas_.Brush;
    if (const std::u16string text = tree_.CellText(cell_.Node, cell_.Column); !text.empty()) PaintCellText(text);
    if (tree_.HasOption(toShowStaticText) && tree_.Alignment() != taCenter && !cell_.Node->States.Has(nsMultiline)) {
        std::u16string text;
        tree_.DoGetText(cell_.Node, cell_.Column, ttStatic, text);
        if (!text.empty()) PaintCellStaticText(text);
    }
    canvas_.Brush = brush;
}

bool CellTextPainter::IsHighlighted() const {
    if (!cell_.PaintPasses.Has(ppSelection)) return false;
    const bool selected = cell_.Node->States.Has(nsSelected);
    const InteractionState& interaction = tree_.Interaction();
    if (cell_.Node == interaction.DropTargetNode) return selected || interaction.LastDropMode == dmOnNode;
    return selected && tree_.LooksFocused();
}

void CellTextPainter::PrepareTextFont() {
    canvas_.Font = tree_.font_;
    if (tree_.HasOption(toHotTrack) && cell_.Node == tree_.Interaction().HotNode) {
        canvas_.Font.Style.Include(fsUnderline);
        canvas_.Font.Color = tree_.Colors().HotColor();
    }
    if ((cell_.Column == tree_.FocusedColumn() || tree_.HasOption(toFullRowSelect)) && IsHighlighted()) {
        canvas_.Font.Color = clHighlightText;
    }
}

/// Answers whether the application changed the font.
bool CellTextPainter::LetApplicationStyle(TStringTreeTextType type) {
    const TFont offered = canvas_.Font;
    canvas_.Brush.Style = bsClear;
    tree_.DoPaintText(cell_.Node, canvas_, cell_.Column, type);
    const bool changed = canvas_.Font != offered;
    if (cell_.Node->States.Has(nsDisabled) || !tree_.isEnabled()) canvas_.Font.Color = tree_.Colors().DisabledColor();
    return changed;
}

void CellTextPainter::PaintCellText(const std::u16string& text) {
    PrepareTextFont();
    const bool own_font = LetApplicationStyle(ttNormal);
    const TRect rect = cell_.ContentRect.Inflated(-tree_.TextMargin(), 0);
    TTextFlags flags;
    flags.Set(dtRtlReading, cell_.RightToLeft());
    if (!cell_.Node->States.Has(nsMultiline)) return PaintSingleLine(text, rect, flags + kSingleLine, own_font);
    tree_.DrawCellText(cell_, text, rect, flags + kWrapped + FlagsOf(cell_.Alignment));
}

void CellTextPainter::PaintSingleLine(const std::u16string& text, const TRect& rect, TTextFlags flags, bool own_font) {
    const int margins = 2 * tree_.TextMargin();
    if (own_font) cell_.NodeWidth = margins + tree_.MeasureTextWidth(canvas_, cell_.Node, text, cell_.Column);
    if (cell_.Column == kNoColumn || cell_.NodeWidth - margins <= rect.Width()) {
        return tree_.DrawCellText(cell_, text, rect, flags + FlagsOf(cell_.Alignment));
    }
    const std::u16string shortened = tree_.DoShortenString(canvas_, cell_.Node, cell_.Column, text, rect.Width(),
                                                           own_font ? 0 : tree_.ellipsis_width_);
    flags.Set(dtRight, cell_.Alignment == taRightJustify);
    tree_.DrawCellText(cell_, shortened, rect, flags);
}

void CellTextPainter::PaintCellStaticText(const std::u16string& text) {
    canvas_.Font = tree_.font_;
    if (tree_.HasOption(toFullRowSelect) && IsHighlighted()) canvas_.Font.Color = clHighlightText;
    LetApplicationStyle(ttStatic);
    TRect rect = cell_.ContentRect;
    const int taken = cell_.NodeWidth + tree_.TextMargin();
    cell_.Alignment == taRightJustify ? rect.Right -= taken : rect.Left += taken;
    canvas_.DrawText(text, rect, kSingleLine);
}

}  // namespace reelpost::tree
