#include "tree/header/column.h"

#include "platform/base/text.h"
#include "tree/base_lazy_tree.h"
#include "tree/header/header.h"
#include "tree/view/shared_images.h"

namespace reelpost::tree {

TLazyTreeColumn::TLazyTreeColumn(TLazyTreeColumns& owner)
    : owner_(owner), bidi_mode_(Tree().BiDiMode()), color_(Tree().Color()) {}

TBaseLazyTree& TLazyTreeColumn::Tree() const { return owner_.Header().Tree(); }

void TLazyTreeColumn::Changed() { owner_.Changed(this); }

void TLazyTreeColumn::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TLazyTreeColumn*>(&source);
    if (other == nullptr) return TPersistent::Assign(source);
    if (other == this) return;
    const TTreeColumnOptions own_options = std::exchange(options_, {});
    SetBiDiMode(other->bidi_mode_);
    SetImageIndex(other->image_index_);
    SetLayout(other->layout_);
    SetMargin(other->margin_);
    // The column's own lower limit must not hold up an upper one that lies below it.
    min_width_ = std::min(min_width_, other->min_width_);
    SetMaxWidth(other->max_width_);
    SetMinWidth(other->min_width_);
    SetPosition(other->position_);
    SetSpacing(other->spacing_);
    SetStyle(other->style_);
    SetText(other->text_);
    Hint = other->Hint;
    SetWidth(other->width_);
    SetAlignment(other->alignment_);
    SetColor(other->color_);
    Tag = other->Tag;
    options_ = own_options;
    SetOptions(other->options_);
}

bool TLazyTreeColumn::SameColumn(const TLazyTreeColumn& other) const {
    const auto values = [](const TLazyTreeColumn& c) {
        return std::tie(c.bidi_mode_, c.image_index_, c.layout_, c.margin_, c.max_width_, c.min_width_, c.position_,
                        c.spacing_, c.style_, c.text_, c.Hint, c.width_, c.alignment_, c.color_, c.Tag, c.options_);
    };
    return values(*this) == values(other);
}

std::u16string TLazyTreeColumn::GetDisplayName() const {
    if (std::ranges::all_of(text_, [](char16_t unit) { return unit <= 0xFF; })) return text_;
    return ToUtf16("Column " + std::to_string(index_));
}

void TLazyTreeColumn::SetIndex(TColumnIndex index) { owner_.MoveIndex(*this, index); }

void TLazyTreeColumn::SetPosition(TColumnPosition position) {
    if (Tree().IsLoading()) {
        position_ = position;
        return;
    }
    position = std::min<TColumnPosition>(position, owner_.Count() - 1);
    if (position == position_) return;
    Tree().AbortEditing();
    owner_.MovePosition(*this, position);
    FollowNeighbour();
}

void TLazyTreeColumn::FollowNeighbour() {
    const TColumnIndex neighbour =
        owner_.ColumnAtPosition(Has(coFixed) && position_ > 0 ? position_ - 1 : position_ + 1);
    if (neighbour < 0) return;
    TTreeColumnOptions options = options_;
    options.Set(coFixed, owner_[neighbour].Has(coFixed));
    SetOptions(options);
}

void TLazyTreeColumn::SetWidth(int width) {
    width = std::clamp(width, min_width_, max_width_);
    if (width == width_) return;
    last_width_ = width_;
    const TTreeHeader& header = owner_.Header();
    if (!header.Has(hoAutoResize) || header.AutoSizeIndex() != index_) owner_.ApplyWidth(*this, width);
    if (Tree().IsLoading() || owner_.IsUpdating()) return;
    if (header.Has(hoAutoResize)) owner_.FitAutoSizeColumn();
    Tree().DoColumnResize(index_);
}

void TLazyTreeColumn::SetMinWidth(int width) {
    min_width_ = std::clamp(width, 0, max_width_);
    SetWidth(width_);
}

void TLazyTreeColumn::SetMaxWidth(int width) {
    max_width_ = std::max(width, min_width_);
    SetWidth(width_);
}

void TLazyTreeColumn::ReturnToLastWidth() { owner_.ResizeColumnAnimated(index_, last_width_); }

void TLazyTreeColumn::SetAlignment(TAlignment alignment) {
    if (Change(alignment_, alignment)) Tree().Invalidate();
}

void TLazyTreeColumn::SetBiDiMode(TBiDiMode mode) {
    if (!Change(bidi_mode_, mode)) return;
    options_.Exclude(coParentBidiMode);
    Tree().Invalidate();
}

void TLazyTreeColumn::SetColor(TColor color) {
    if (!Change(color_, color)) return;
    options_.Exclude(coParentColor);
    Tree().Invalidate();
}

void TLazyTreeColumn::FollowTree() {
    if (Has(coParentBidiMode)) bidi_mode_ = Tree().BiDiMode();
    if (Has(coParentColor)) color_ = Tree().Color();
}

void TLazyTreeColumn::SetOptions(TTreeColumnOptions options) {
    const TTreeColumnOptions changed = std::exchange(options_, options) ^ options;
    if (changed.Empty()) return;
    FollowTree();
    if (changed.Has(coAutoSpring)) spring_rest_ = 0;
    // These reach into the cells, and some move the columns beside this one.
    changed.HasAny({coVisible, coFixed, coParentColor, coParentBidiMode}) ? owner_.Changed(nullptr) : Changed();
}

int TLazyTreeColumn::ScrolledLeft() const {
    return options_.HasAll({coVisible, coFixed}) ? left_ : left_ - Tree().EffectiveHorizontalOffset();
}

TRect TLazyTreeColumn::HeaderRect() const { return TRect::At({left_, 0}, {width_, owner_.Header().ShownHeight()}); }

ButtonLayout TLazyTreeColumn::LayoutButtonContent(const TCanvas& canvas, const TRect& client, bool show_sort_glyph,
                                                  bool show_image) const {
    constexpr int kTextSlack = 2;
    const auto size_of = [](const TImageList& images) { return TSize{images.Width(), images.Height()}; };
    ButtonContent content{
        .layout = layout_, .alignment = alignment_, .bidi_mode = bidi_mode_, .margin = margin_, .spacing = spacing_};
    if (!text_.empty()) {
        content.text = canvas.TextExtent(text_);
        content.text->Width += kTextSlack;
    }
    if (const TImageList* images = owner_.Header().Images(); show_image && images) content.image = size_of(*images);
    if (show_sort_glyph) content.sort_glyph = size_of(SharedImages::Get().Utilities());
    return LayOutButton(content, client);
}

}  // namespace reelpost::tree
