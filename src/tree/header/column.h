#pragma once

#include "platform/base/persistent.h"
#include "platform/graphics/canvas.h"
#include "tree/header/button_layout.h"
#include "tree/model/column_index.h"

namespace reelpost::inline platform {
class TStream;
}

namespace reelpost::tree {

class TBaseLazyTree;
class TLazyTreeColumns;

/// A column's place on the screen, 0 for the leftmost.
using TColumnPosition = uint32_t;

enum TLazyTreeColumnStyle { vsText, vsOwnerDraw };

enum TTreeColumnOption {
    coAllowClick,
    coDraggable,
    coEnabled,
    coParentBidiMode,
    coParentColor,
    coResizable,
    coShowDropMark,
    coVisible,
    coAutoSpring,
    /// Does not scroll. Fixed columns come before the others.
    coFixed,
    /// Fitting the column to its content measures only the nodes in view.
    coSmartResize,
    coAllowFocus,
    coDisableAnimatedResize
};
using TTreeColumnOptions = FlagSet<TTreeColumnOption, uint16_t>;

constexpr TTreeColumnOptions kDefaultColumnOptions{coAllowClick,     coDraggable,   coEnabled,
                                                   coParentBidiMode, coParentColor, coResizable,
                                                   coShowDropMark,   coVisible,     coAllowFocus};

/// One column of a tree. `TLazyTreeColumns::Add` makes it.
class TLazyTreeColumn : public TPersistent {
public:
    explicit TLazyTreeColumn(TLazyTreeColumns& owner);
    TLazyTreeColumn(const TLazyTreeColumn&) = delete;

    void Assign(const TPersistent& source) override;
    void DefineProperties(TFiler& filer) override;
    bool SameColumn(const TLazyTreeColumn& other) const;
    virtual std::u16string GetDisplayName() const;

    /// What events call the column by. Changing it leaves the order on the screen alone.
    TColumnIndex Index() const { return index_; }
    void SetIndex(TColumnIndex index);
    /// A column that is moved becomes fixed, or stops being so, as its new neighbour is.
    TColumnPosition Position() const { return position_; }
    void SetPosition(TColumnPosition position);

    /// Stays within the two limits. The header's auto-size column ignores it.
    int Width() const { return width_; }
    void SetWidth(int width);
    int MinWidth() const { return min_width_; }
    void SetMinWidth(int width);
    int MaxWidth() const { return max_width_; }
    void SetMaxWidth(int width);
    void ReturnToLastWidth();

    const std::u16string& Text() const { return text_; }
    void SetText(std::u16string text) { Change(text_, std::move(text)); }
    TLazyTreeColumnStyle Style() const { return style_; }
    void SetStyle(TLazyTreeColumnStyle style) { Change(style_, style); }
    int ImageIndex() const { return image_index_; }
    void SetImageIndex(int index) { Change(image_index_, index); }
    TTreeHeaderColumnLayout Layout() const { return layout_; }
    void SetLayout(TTreeHeaderColumnLayout layout) { Change(layout_, layout); }
    int Margin() const { return margin_; }
    void SetMargin(int margin) { Change(margin_, margin < 0 ? kDefaultGap : margin); }
    int Spacing() const { return spacing_; }
    void SetSpacing(int spacing) { Change(spacing_, spacing); }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    /// These two follow the tree's until they are set.
    TBiDiMode BiDiMode() const { return bidi_mode_; }
    void SetBiDiMode(TBiDiMode mode);
    TColor Color() const { return color_; }
    void SetColor(TColor color);

    TTreeColumnOptions Options() const { return options_; }
    void SetOptions(TTreeColumnOptions options);
    bool Has(TTreeColumnOption option) const { return options_.Has(option); }
    bool ReadsRightToLeft() const { return bidi_mode_ != bdLeftToRight; }

    std::u16string Hint;
    int Tag = 0;

    /// The left edge before scrolling, and after.
    int Left() const { return left_; }
    int ScrolledLeft() const;
    /// The column's button, unscrolled.
    virtual TRect HeaderRect() const;
    virtual ButtonLayout LayoutButtonContent(const TCanvas& canvas, const TRect& client, bool show_sort_glyph,
                                             bool show_image) const;

    /// The column's part of the header's binary stream.
    void WriteRecord(TStream& stream) const;
    void ReadRecord(TStream& stream, int version);

private:
    friend class TLazyTreeColumns;

    static constexpr int kDefaultWidth = 50;
    static constexpr int kDefaultMinWidth = 10;
    static constexpr int kDefaultMaxWidth = 10000;
    static constexpr int kDefaultGap = 4;

    template <typename T>
    bool Change(T& field, T value) {
        if (field == value) return false;
        field = std::move(value);
        Changed();
        return true;
    }
    void Changed();
    void FollowTree();
    void FollowNeighbour();
    TBaseLazyTree& Tree() const;

    TLazyTreeColumns& owner_;
    TColumnIndex index_ = 0;
    TColumnPosition position_ = 0;
    std::u16string text_;
    int left_ = 0;
    int width_ = kDefaultWidth;
    int last_width_ = kDefaultWidth;
    int min_width_ = kDefaultMinWidth;
    int max_width_ = kDefaultMaxWidth;
    /// The fraction of a pixel that spring sizing still owes the column.
    float spring_rest_ = 0;
    TLazyTreeColumnStyle style_ = vsText;
    int image_index_ = -1;
    TTreeHeaderColumnLayout layout_ = blGlyphLeft;
    int margin_ = kDefaultGap;
    int spacing_ = kDefaultGap;
    TAlignment alignment_ = taLeftJustify;
    TBiDiMode bidi_mode_ = bdLeftToRight;
    TColor color_ = clWindow;
    TTreeColumnOptions options_ = kDefaultColumnOptions;
};

}  // namespace reelpost::tree
