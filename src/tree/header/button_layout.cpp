#include "tree/header/button_layout.h"

#include <utility>

namespace reelpost::tree {

namespace {

/// One arrangement in the making. Positions count from the client rectangle's corner.
class Arrangement {
public:
    Arrangement(const ButtonContent& content, TSize room)
        : content_(content),
          room_(room),
          text_(content.text.value_or(TSize{})),
          image_(content.image.value_or(TSize{})),
          sort_(content.sort_glyph.value_or(TSize{})),
          text_gap_(content.text ? content.spacing : 0),
          image_span_(content.image ? image_.Width + content.spacing : 0),
          sort_span_(content.sort_glyph ? sort_.Width + content.spacing : 0),
          stacked_(content.image && content.layout >= blGlyphTop),
          sort_leads_(content.bidi_mode != bdLeftToRight) {}

    ButtonLayout Arrange() {
        sort_at_.Y = (room_.Height - sort_.Height) / 2;
        if (!content_.text && !content_.image) {
            sort_at_.X = (room_.Width - sort_.Width) / 2;
        } else {
            PlaceVertically();
            switch (MirroredFor(content_.bidi_mode, content_.alignment)) {
                case taLeftJustify: PlaceFromLeft(); break;
                case taRightJustify: PlaceFromRight(); break;
                case taCenter: PlaceCentred(); break;
            }
        }
        const int text_limit = KeepWithinMargins();
        const TRect text_rect{text_at_.X, text_at_.Y, std::min(text_at_.X + text_.Width, text_limit),
                              text_at_.Y + text_.Height};
        return {text_rect, image_at_, sort_at_};
    }

private:
    void PlaceVertically() {
        const int stack_top = (room_.Height - image_.Height - text_.Height - text_gap_) / 2;
        if (!stacked_) {
            image_at_.Y = (room_.Height - image_.Height) / 2;
            text_at_.Y = (room_.Height - text_.Height) / 2;
        } else if (content_.layout == blGlyphTop) {
            image_at_.Y = stack_top;
            text_at_.Y = stack_top + image_.Height + text_gap_;
        } else {
            text_at_.Y = stack_top;
            image_at_.Y = stack_top + text_.Height + text_gap_;
        }
    }

    /// Image and text in a row from `x`.
    void PlaceSideBySide(int x, int gap) {
        if (content_.layout == blGlyphRight) {
            text_at_.X = x;
            image_at_.X = x + text_.Width + gap;
        } else {
            image_at_.X = x;
            text_at_.X = x + image_.Width + (content_.image ? gap : 0);
        }
    }

    int SideBySideWidth() const { return text_.Width + text_gap_ + image_span_; }
    int CentredX(TSize size) const { return (room_.Width - size.Width) / 2; }

    void PlaceFromLeft() {
        int x = content_.margin;
        if (sort_leads_) sort_at_.X = std::exchange(x, x + sort_span_);
        if (stacked_) {
            text_at_.X = x;
            image_at_.X = std::max(CentredX(image_), content_.margin);
            x = std::max(x + text_.Width + text_gap_, image_at_.X + image_span_);
        } else {
            PlaceSideBySide(x, text_gap_);
            x += SideBySideWidth();
        }
        if (!sort_leads_) sort_at_.X = x;
    }

    void PlaceFromRight() {
        int limit = room_.Width - content_.margin;
        if (!sort_leads_) sort_at_.X = std::exchange(limit, limit - sort_span_) - sort_.Width;
        if (stacked_) {
            text_at_.X = limit - text_.Width;
            image_at_.X = std::min(CentredX(image_), limit - image_span_);
            limit = std::min(text_at_.X - text_gap_, image_at_.X - content_.spacing);
        } else {
            limit -= SideBySideWidth();
            PlaceSideBySide(limit + content_.spacing, text_gap_);
        }
        if (sort_leads_) sort_at_.X = limit - sort_.Width;
    }

    void PlaceCentred() {
        if (stacked_) {
            image_at_.X = CentredX(image_);
            text_at_.X = CentredX(text_) - sort_.Width / 2;
        } else {
            PlaceSideBySide((room_.Width - image_.Width - text_gap_ - text_.Width) / 2, text_gap_);
        }
        const auto extent = [](const std::optional<TSize>& size, int x) {
            return size ? TRect{x, 0, x + size->Width, 1} : TRect{};
        };
        const TRect both = extent(content_.text, text_at_.X).United(extent(content_.image, image_at_.X));
        sort_at_.X = sort_leads_ ? both.Left - sort_span_ : both.Right + content_.spacing;
    }

    /// Answers where the text must end.
    int KeepWithinMargins() {
        int left = content_.margin;
        int limit = room_.Width - content_.margin;
        if (content_.sort_glyph) {
            if (!sort_leads_) {
                sort_at_.X = std::min(sort_at_.X, limit - sort_.Width);
                limit = sort_at_.X - content_.spacing;
            }
            sort_at_.X = std::max(sort_at_.X, left);
            if (sort_leads_) left = sort_at_.X + sort_span_;
        }
        if (content_.image) {
            image_at_.X = std::min(image_at_.X, limit - image_.Width);
            if (content_.layout == blGlyphRight) limit = image_at_.X - content_.spacing;
            image_at_.X = std::max(image_at_.X, left);
            if (content_.layout == blGlyphLeft) left = image_at_.X + image_span_;
        }
        text_at_.X = std::max(text_at_.X, left);
        return limit;
    }

    const ButtonContent& content_;
    const TSize room_;
    // What is not shown has no size and needs no spacing.
    const TSize text_, image_, sort_;
    const int text_gap_, image_span_, sort_span_;
    const bool stacked_;
    const bool sort_leads_;
    TPoint text_at_, image_at_, sort_at_;
};

}  // namespace

ButtonLayout LayOutButton(const ButtonContent& content, const TRect& client) {
    if (!content.text && !content.image && !content.sort_glyph) return {};
    const ButtonLayout layout = Arrangement(content, client.Size()).Arrange();
    return {layout.TextRect.Moved(client.Left, client.Top), layout.ImagePos + client.TopLeft(),
            layout.SortGlyphPos + client.TopLeft()};
}

}  // namespace reelpost::tree
