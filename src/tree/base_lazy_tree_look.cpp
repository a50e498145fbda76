#include "tree/base_lazy_tree.h"
#include "tree/header/header.h"
#include "tree/view/bevel.h"
#include "tree/view/decorations.h"
#include "tree/view/shared_images.h"

namespace reelpost::tree {

void TBaseLazyTree::LookChanged() {
    if (!IsLive()) return;
    BuildButtonAndLineBitmaps(/*buttons=*/true, /*lines=*/true);
    UpdateFrame();
    UpdateBothScrollBars(true);
    Invalidate();
}

void TBaseLazyTree::AssignLook(const TBaseLazyTree& source) {
    SetBackground(source.Background());
    SetBevel(source.Bevel());
    SetBiDiMode(source.BiDiMode());
    SetBorderStyle(source.BorderStyle());
    SetCtl3D(source.Ctl3D());
    SetHeader(source.Header());
    SetImages(source.Images());
    SetIndent(source.Indent());
    SetMargin(source.Margin());
    SetNodeAlignment(source.NodeAlignment());
    SetStateImages(source.StateImages());
    SetSelectionCurveRadius(source.SelectionCurveRadius());
    SelectionBlendFactor = source.SelectionBlendFactor;
}

void TBaseLazyTree::SetBackground(const TPersistent& picture_or_graphic) {
    if (&picture_or_graphic != &background_) background_.Assign(picture_or_graphic);
    Invalidate();
}

void TBaseLazyTree::SetImages(TImageList* images) {
    ReplaceImageList(images_, images);
    LookChanged();
}

void TBaseLazyTree::SetStateImages(TImageList* images) {
    ReplaceImageList(state_images_, images);
    LookChanged();
}

void TBaseLazyTree::SetBiDiMode(TBiDiMode mode) {
    const bool changed = std::exchange(bidi_mode_, mode) != mode;
    setLayoutDirection(UseRightToLeftAlignment() ? Qt::RightToLeft : Qt::LeftToRight);
    if (changed) BiDiModeChanged();
}

void TBaseLazyTree::BiDiModeChanged() {
    if (!IsLoading()) OrderColumnsForBiDiMode();
    Header().HandleHeaderMessage({HeaderMessage::kBiDiModeChanged});
    LookChanged();
}

void TBaseLazyTree::OrderColumnsForBiDiMode() {
    if (HasOption(toAutoBidiColumnOrdering)) Header().Columns().ResetPositionOrder(UseRightToLeftAlignment());
}

void TBaseLazyTree::UpdateFrame() {
    const int bordered = Ctl3D() ? +QFrame::StyledPanel | QFrame::Sunken : +QFrame::Box | QFrame::Plain;
    const int frame = BorderStyle() == bsSingle ? bordered : +QFrame::NoFrame | QFrame::Plain;
    if (frame != frameStyle()) setFrameStyle(frame);

    FrameInsets insets = InsetsOf(Bevel());
    // Qt mirrors the margins along with the layout.
    if (isRightToLeft()) std::swap(insets.left, insets.right);
    setViewportMargins(insets.left, insets.top + Header().ShownHeight(), insets.right, insets.bottom);
    update();
}

void TBaseLazyTree::BuildButtonAndLineBitmaps(bool buttons, bool lines) {
    if (buttons) decorations_->BuildButtons();
    if (lines) decorations_->BuildLinePattern();
}

TImageList* TBaseLazyTree::CheckImageListFor(TCheckImageKind kind) const {
    return kind == ckCustom ? nullptr : SharedImages::Get().CheckImages(kind);
}

void TBaseLazyTree::DoGetLineStyle(BrushPattern& pattern) { Fire(OnGetLineStyle, pattern); }

void TBaseLazyTree::ColorChanged() {
    Header().Columns().FollowTree();
    LookChanged();
}

void TBaseLazyTree::FontChanged() {
    Header().HandleHeaderMessage({HeaderMessage::kFontChanged});
    LookChanged();
}

void TBaseLazyTree::EnabledChanged() {
    Header().InvalidateHeader();
    Invalidate();
}

void TBaseLazyTree::ThemeChanged() {
    SharedImages::Get().Refresh();
    Header().InvalidateHeader();
    LookChanged();
}

}  // namespace reelpost::tree
