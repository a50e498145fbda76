#pragma once

#include <QPointer>

#include "platform/graphics/image_list.h"
#include "tree/header/button_faces.h"
#include "tree/header/columns.h"
#include "tree/header/header_types.h"
#include "tree/model/sort_direction.h"

class QMenu;

namespace reelpost::tree {

class HeaderMouse;
class HeaderWindow;

enum TTreeHeaderOption {
    /// The auto-size column takes the width that the others leave.
    hoAutoResize,
    hoColumnResize,
    hoDblClickResize,
    hoDrag,
    hoHotTrack,
    hoOwnerDraw,
    /// The picture of a dragged column moves only sideways.
    hoRestrictDrag,
    hoShowHint,
    hoShowImages,
    hoShowSortGlyphs,
    hoVisible,
    hoAutoSpring,
    hoFullRepaintOnResize,
    hoDisableAnimatedResize
};
using TTreeHeaderOptions = FlagSet<TTreeHeaderOption, uint16_t>;

/// What happens to the tree or its header row, as the header hears of it before the tree does.
struct HeaderMessage {
    enum Kind {
        kResize,
        /// Escape, or the loss of the focus.
        kCancel,
        kMouseMove,
        kMouseLeave,
        kButtonDown,
        kButtonUp,
        kDoubleClick,
        kHoverTimer,
        kFontChanged,
        kBiDiModeChanged
    };

    Kind kind;
    /// In client coordinates, where the header lies above zero.
    TPoint point;
    TMouseButton button = mbLeft;
    TShiftState shift;
};

/// A tree's columns and the row of buttons above them. Header coordinates are client coordinates with Y counted
/// from the row's top.
class TTreeHeader : public TComponent {
public:
    using ColumnsClass = std::function<std::unique_ptr<TLazyTreeColumns>(TTreeHeader&)>;

    explicit TTreeHeader(TBaseLazyTree& tree, const ColumnsClass& columns_class = {});
    ~TTreeHeader() override;

    TBaseLazyTree& Tree() const { return tree_; }
    TLazyTreeColumns& Columns() const { return *columns_; }
    void SetColumns(const TLazyTreeColumns& columns) { columns_->Assign(columns); }
    bool HasColumns() const { return columns_->Count() > 0; }
    bool ColumnAllowsFocus(TColumnIndex index) const;

    TTreeHeaderOptions Options() const { return options_; }
    void SetOptions(TTreeHeaderOptions options);
    bool Has(TTreeHeaderOption option) const { return options_.Has(option); }

    /// The column that shows the tree's structure.
    TColumnIndex MainColumn() const { return HasColumns() ? main_column_ : kNoColumn; }
    void SetMainColumn(TColumnIndex index);
    void ClampMainColumn();
    /// Anything but a column stands for the last one.
    TColumnIndex AutoSizeIndex() const { return auto_size_index_; }
    void SetAutoSizeIndex(TColumnIndex index);
    TColumnIndex SortColumn() const { return sort_column_; }
    void SetSortColumn(TColumnIndex index);
    TSortDirection SortDirection() const { return sort_direction_; }
    void SetSortDirection(TSortDirection direction);

    int Height() const { return height_; }
    void SetHeight(int height);
    /// 0 without `hoVisible`.
    int ShownHeight() const { return Has(hoVisible) ? height_ : 0; }
    TColor Background() const { return background_; }
    void SetBackground(TColor color);
    TTreeHeaderStyle Style() const { return style_; }
    void SetStyle(TTreeHeaderStyle style);
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);
    /// Whether the font follows the tree's.
    bool ParentFont() const { return parent_font_; }
    void SetParentFont(bool follow);
    virtual void ScaleHeaderFont(int multiplier, int divisor);

    /// Neither is owned, and either is forgotten when it is destroyed.
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    QMenu* PopupMenu() const;
    void SetPopupMenu(QMenu* menu);

    /// Sizes the columns from position `first` to `last`, or to the end, to their content.
    void FitColumnsToContent(bool animated = true, TSmartAutoFitType type = smaUseColumnOption, int first = -1,
                             int last = -1);
    void RestoreColumnWidths();
    void DistributeSpringWidth();

    TPoint ClientToHeader(TPoint point) const { return point + TPoint{0, height_}; }
    virtual bool PointInHeader(TPoint client_point) const;
    /// Repaints a column's button, with `to_border` those that it pushes too, or with null the whole row.
    void InvalidateHeader(const TLazyTreeColumn* column = nullptr, bool to_border = false);
    /// Does nothing for an index that names no column.
    void InvalidateButton(TColumnIndex index);
    /// Makes room for the row above the tree's client area.
    virtual void RecomputeHeaderFrame();
    /// The widget that shows the row.
    QWidget& Window() const;
    /// A column's button on its own, as it is shown while being dragged.
    TBitmap ButtonPicture(TColumnIndex index) const;

    /// Answers true when the tree is to do nothing more about it.
    virtual bool HandleHeaderMessage(const HeaderMessage& message);
    /// Makes the column whose divider may be dragged at `client_point` the tracked one.
    virtual bool FindDividerAt(TPoint client_point);
    virtual QMenu* PopupMenuForColumn(TColumnIndex index, TPoint point);
    bool IsTrackingDivider() const;

    void Assign(const TPersistent& source) override;
    void DefineProperties(TFiler& filer) override;
    virtual bool ColumnsStored() const { return true; }
    /// Declares the tree's form entry "Columns".
    void DefineColumnsProperty(TFiler& filer, const TTreeHeader* ancestor);
    /// Throws `EReadError` for a stream that is cut short or makes no sense, and then changes nothing.
    virtual void LoadFromStream(TStream& stream);
    virtual void SaveToStream(TStream& stream) const;
    bool IsLoading() const { return loading_; }
    /// Applies what was only stored while the tree was loading.
    void Loaded();

protected:
    virtual void ApplySortColumn(TColumnIndex index);
    void Notification(TComponent& component, TOperation operation) override;

private:
    friend class TLazyTreeColumns;

    static constexpr int kDefaultHeight = 17;

    void ColumnRemoved(TColumnIndex index);
    void ColumnsCleared();
    void MainColumnChanged();
    void AutoSort();

    TBaseLazyTree& tree_;
    std::unique_ptr<TLazyTreeColumns> columns_;
    std::unique_ptr<HeaderMouse> mouse_;
    std::unique_ptr<HeaderWindow> window_;
    TTreeHeaderOptions options_{hoColumnResize, hoDrag};
    TColumnIndex main_column_ = kNoColumn;
    TColumnIndex auto_size_index_ = 0;
    TColumnIndex sort_column_ = kNoColumn;
    TSortDirection sort_direction_ = sdAscending;
    int height_ = kDefaultHeight;
    TColor background_ = clBtnFace;
    TTreeHeaderStyle style_ = hsThickButtons;
    TFont font_;
    /// Fonts here have no pitch; a stream's is kept to be written back.
    int font_pitch_ = 0;
    bool parent_font_ = false;
    TImageList* images_ = nullptr;
    QPointer<QObject> popup_menu_;
    /// The row's width when the springs were last sized.
    int spring_width_ = 0;
    bool loading_ = false;
};

}  // namespace reelpost::tree
