#include "tree/header/header_painter.h"

#include "tree/base_lazy_tree.h"
#include "tree/view/artwork.h"
#include "tree/view/back_buffer.h"
#include "tree/view/shared_images.h"
#include "tree/view/wide_text.h"

namespace reelpost::tree {

HeaderPainter::HeaderPainter(TTreeHeader& header)
    : header_(header),
      tree_(header.Tree()),
      themed_(tree_.States().Has(tsUseThemes)),
      advanced_owner_draw_(header.Has(hoOwnerDraw) && tree_.OnAdvancedHeaderDraw && tree_.OnHeaderDrawQueryElements),
      plain_owner_draw_(header.Has(hoOwnerDraw) && tree_.OnHeaderDraw && !advanced_owner_draw_) {}

void HeaderPainter::Paint(TCanvas& target, const TRect& rect, int offset) {
    if (rect.IsEmpty()) return;
    TBitmap buffer = MakeBackBuffer(rect.Size(), target.Scale());
    TCanvas canvas(buffer);
    canvas.WindowOrigin = rect.TopLeft();
    canvas.Font = header_.Font();
    // The whole height, since a background may be shaded from top to bottom.
    PaintBackground(canvas, {rect.Left, 0, rect.Right, header_.Height()});

    const TLazyTreeColumns& columns = header_.Columns();
    const int origin = tree_.ColumnsOrigin();
    const TRect scrolling_part = rect.Intersected({origin + columns.FixedAreaWidth(), 0, rect.Right, rect.Bottom});
    for (TColumnIndex index = columns.FirstVisibleColumn(); index >= 0; index = columns.VisibleColumnAfter(index)) {
        TLazyTreeColumn& column = columns[index];
        const bool fixed = column.Has(coFixed);
        const TRect button = column.HeaderRect().Moved(origin + (fixed ? 0 : offset), 0);
        const TRect shown = button.Intersected(fixed ? rect : scrolling_part);
        if (shown.IsEmpty()) continue;
        const CanvasState state = canvas.State();
        canvas.IntersectClipRect(shown);
        PaintColumn(canvas, column, button);
        canvas.State() = state;
    }
    target.CopyRect(rect, buffer, TRect::At({}, rect.Size()));
}

THeaderPaintElements HeaderPainter::TakenByApplication(THeaderPaintInfo& info) {
    THeaderPaintElements elements;
    if (advanced_owner_draw_) tree_.DoHeaderDrawQueryElements(info, elements);
    return elements;
}

void HeaderPainter::LetApplicationPaint(THeaderPaintInfo& info, THeaderPaintElements elements) {
    TCanvas& canvas = *info.TargetCanvas;
    const CanvasState state = canvas.State();
    tree_.DoAdvancedHeaderDraw(info, elements);
    canvas.State() = state;
}

void HeaderPainter::PaintBackground(TCanvas& canvas, const TRect& rect) {
    canvas.Brush = {header_.Background()};
    canvas.FillRect(rect);
    THeaderPaintInfo info{.TargetCanvas = &canvas, .PaintRectangle = rect};
    if (TakenByApplication(info).Has(hpeBackground)) return LetApplicationPaint(info, {hpeBackground});
    if (themed_) return DrawThemedHeaderBackground(canvas, rect, tree_);
    if (header_.Style() == hsXPStyle) DrawXPStyleButton(canvas, rect, {});
}

THeaderPaintInfo HeaderPainter::Describe(TCanvas& canvas, TLazyTreeColumn& column, const TRect& button) const {
    const ColumnMouseState& mouse = header_.Columns().Mouse;
    const TColumnIndex index = column.Index();
    // The last edge would double the bevel that it always touches.
    const bool meets_bevel = index == header_.Columns().LastVisibleColumn() && header_.Style() != hsThickButtons &&
                             header_.Has(hoAutoResize) && tree_.Bevel().Kind != bkNone;
    const bool drop_target = column.Has(coShowDropMark) && index == mouse.DropTarget && index != mouse.Drag;
    return {.TargetCanvas = &canvas,
            .Column = &column,
            .PaintRectangle = button,
            .TextRectangle = button,
            .IsHover = index == mouse.Hover && header_.Has(hoHotTrack) && column.Has(coEnabled),
            .IsPressed = index == mouse.Down,
            .IsEnabled = column.Has(coEnabled) && tree_.isEnabled(),
            .ShowImage = header_.Has(hoShowImages) && header_.Images() != nullptr && column.ImageIndex() >= 0,
            .ShowSortGlyph = index == header_.SortColumn() && header_.Has(hoShowSortGlyphs),
            .ShowRightBorder = !meets_bevel,
            .DropMark = drop_target ? (mouse.DropBefore ? dmmLeft : dmmRight) : dmmNone};
}

void HeaderPainter::PaintColumn(TCanvas& canvas, TLazyTreeColumn& column, const TRect& button) {
    THeaderPaintInfo info = Describe(canvas, column, button);
    if (plain_owner_draw_ && column.Style() == vsOwnerDraw) {
        return tree_.DoHeaderDraw(canvas, column, button, info.IsHover, info.IsPressed, info.DropMark);
    }
    const THeaderPaintElements taken = TakenByApplication(info);
    taken.Has(hpeBackground) ? LetApplicationPaint(info, {hpeBackground}) : PaintFace(info);
    LayOut(info);

    if (info.ShowImage && !taken.Has(hpeHeaderGlyph)) PaintImage(info);
    if (!taken.Has(hpeText)) DrawHeaderText(info);
    if (info.ShowSortGlyph && !taken.Has(hpeSortGlyph)) PaintSortGlyph(info);
    if (info.DropMark != dmmNone && !taken.Has(hpeDropMark)) PaintDropMark(info);
    if (const auto rest = taken - THeaderPaintElements{hpeBackground}; !rest.Empty()) LetApplicationPaint(info, rest);
}

void HeaderPainter::PaintFace(THeaderPaintInfo& info) {
    TCanvas& canvas = *info.TargetCanvas;
    ButtonFace face{.hot = info.IsHover, .pressed = info.IsPressed, .divider = info.ShowRightBorder};
    if (themed_) return DrawThemedButton(canvas, info.PaintRectangle, tree_, face);
    if (header_.Style() == hsXPStyle) return DrawXPStyleButton(canvas, info.PaintRectangle, face);
    face.hot = info.Column->Index() == header_.Columns().Mouse.Hover &&
               info.Column->Options().HasAll({coAllowClick, coEnabled});
    info.PaintRectangle = DrawEdgedButton(canvas, info.PaintRectangle, header_.Style(), face);
}

void HeaderPainter::LayOut(THeaderPaintInfo& info) const {
    info.PaintRectangle = info.PaintRectangle.Inflated(-2, -2);
    const int sunk = info.IsPressed ? 1 : 0;
    const ButtonLayout layout = info.Column->LayoutButtonContent(
        *info.TargetCanvas, info.PaintRectangle.Moved(sunk, sunk), info.ShowSortGlyph, info.ShowImage);
    info.TextRectangle = layout.TextRect;
    info.ImagePos = layout.ImagePos;
    info.SortGlyphPos = layout.SortGlyphPos;
}

void HeaderPainter::PaintImage(const THeaderPaintInfo& info) {
    const TImageList* images = header_.Images();
    if (images == nullptr) return;
    const auto [x, y] = info.ImagePos;
    if (info.ShowSortGlyph && !info.Column->ReadsRightToLeft() && x + images->Width() > info.SortGlyphPos.X) return;
    info.IsEnabled ? images->Draw(*info.TargetCanvas, x, y, info.Column->ImageIndex())
                   : images->DrawDisabled(*info.TargetCanvas, x, y, info.Column->ImageIndex());
}

void HeaderPainter::DrawHeaderText(const THeaderPaintInfo& info) {
    TCanvas& canvas = *info.TargetCanvas;
    const TRect& rect = info.TextRectangle;
    std::u16string text = info.Column->Text();
    if (canvas.TextWidth(text) > rect.Width()) text = ShortenWideText(canvas, text, rect.Width());
    TTextFlags flags;
    flags.Set(dtRtlReading, info.Column->ReadsRightToLeft());

    const CanvasState state = canvas.State();
    canvas.Brush.Style = bsClear;
    if (!info.IsEnabled) {
        canvas.Font.Color = clBtnHighlight;
        DrawWideText(canvas, text, rect.Moved(1, 1), flags);
        canvas.Font.Color = clBtnShadow;
    } else if (info.IsHover && !themed_) {
        canvas.Font.Color = tree_.Colors().HeaderHotColor();
    }
    DrawWideText(canvas, text, rect, flags);
    canvas.State() = state;
}

void HeaderPainter::PaintSortGlyph(const THeaderPaintInfo& info) {
    const bool ascending = header_.SortDirection() == sdAscending;
    const UtilityImage glyph = themed_ ? (ascending ? kThemedSortAscending : kThemedSortDescending)
                                       : (ascending ? kSortAscending : kSortDescending);
    SharedImages::Get().Utilities().Draw(*info.TargetCanvas, info.SortGlyphPos.X, info.SortGlyphPos.Y, glyph);
}

void HeaderPainter::PaintDropMark(const THeaderPaintInfo& info) {
    const TImageList& images = SharedImages::Get().Utilities();
    const TRect& r = info.PaintRectangle;
    const bool left = info.DropMark == dmmLeft;
    images.Draw(*info.TargetCanvas, left ? r.Left : r.Right - images.Width(), (r.Top + r.Bottom - images.Height()) / 2,
                left ? kDropMarkLeft : kDropMarkRight);
}

}  // namespace reelpost::tree
