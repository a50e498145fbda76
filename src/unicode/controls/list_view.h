#pragma once

#include <QTreeView>

#include "unicode/controls/control.h"
#include "unicode/controls/draw_item_delegate.h"
#include "unicode/text/uni_string_list.h"

namespace reelpost::unicode {

class TUniListView;

class TUniListItem : public TPersistent {
public:
    TUniListItem();
    void Assign(const TPersistent& source) override;

    const std::u16string& Caption() const { return caption_; }
    void SetCaption(std::u16string_view caption);
    /// The texts of the columns after the first.
    TUniStrings& SubItems() { return sub_items_; }
    int ImageIndex() const { return image_index_; }
    void SetImageIndex(int index) { SetPicture(image_index_, index); }
    /// The list's overlay image that is drawn over the item's image; -1 for none.
    int OverlayIndex() const { return overlay_index_; }
    void SetOverlayIndex(int index) { SetPicture(overlay_index_, index); }
    /// The list's state image that is drawn before the item's image; -1 for none.
    int StateIndex() const { return state_index_; }
    void SetStateIndex(int index) { SetPicture(state_index_, index); }
    /// In widths of an image.
    int Indent() const { return indent_; }
    void SetIndent(int indent) { SetPicture(indent_, std::clamp(indent, 0, kMaxIndent)); }
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);

    TUniListView* ListView() const { return view_; }
    int Index() const { return index_; }
    bool Selected() const;
    void SetSelected(bool selected);

    void* Data = nullptr;

private:
    friend class TUniListView;

    static constexpr int kMaxIndent = 255;

    void SetPicture(int& field, int value);

    TUniListView* view_ = nullptr;
    int index_ = -1;
    std::u16string caption_;
    TUniStringList sub_items_;
    int image_index_ = -1, overlay_index_ = -1, state_index_ = -1, indent_ = 0;
    bool checked_ = false;
};

struct TUniListColumn {
    /// As a width: up to the list's right edge for the last column, and as the caption needs for the others.
    static constexpr int kFill = -2;

    std::u16string Caption;
    int Width = 50;
};

enum TItemChange { ctText, ctImage, ctState };

/// Rows of texts under column headings.
class TUniListView : public Control<QTreeView>, public IWideItemTarget {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ HintProperty WRITE SetHintProperty)

public:
    explicit TUniListView(QWidget* parent = nullptr);
    ~TUniListView() override;

    const std::vector<TUniListColumn>& Columns() const { return columns_; }
    /// Without any, it is a plain list.
    void SetColumns(std::vector<TUniListColumn> columns);
    void SetSmallImages(QList<QIcon> images) { SetImages(images_, std::move(images)); }
    void SetOverlayImages(QList<QIcon> images) { SetImages(overlay_images_, std::move(images)); }
    void SetStateImages(QList<QIcon> images) { SetImages(state_images_, std::move(images)); }
    void SetCheckboxes(bool show);
    void SetMultiSelect(bool multiple) { setSelectionMode(multiple ? ExtendedSelection : SingleSelection); }
    /// Otherwise F2, or a click on the selected row, edits its caption.
    void SetReadOnly(bool read_only) { setEditTriggers(read_only ? NoEditTriggers : EditKeyPressed | SelectedClicked); }

    int Count() const { return owner_data_count_.value_or(items_.size()); }
    /// In an owner-data list this is one scratch item, filled by `OnData` at each call.
    TUniListItem& Item(int index);
    TUniListItem& Add() { return Insert(Count()); }
    TUniListItem& Insert(int index);
    void AddItem(std::u16string_view text, void* data) override;
    void Delete(int index);
    void Clear();
    /// Makes it a list of that many rows, whose content `OnData` supplies.
    void SetOwnerDataCount(int count);

    /// In ascending order.
    std::vector<size_t> SelectedRows() const;
    /// The first selected item, if any.
    TUniListItem* Selected();
    /// Selects only that row and scrolls to it; -1 selects none.
    void SetItemIndex(int index);
    void CopySelection(IWideItemTarget& target);

    /// By `OnCompare`, or else by the captions in the user's language.
    void AlphaSort();
    /// Keeps the list sorted as captions are set.
    void SetSorted(bool sorted);

    std::function<void(TUniListItem& item, TItemChange change)> OnChange;
    std::function<int(TUniListItem& a, TUniListItem& b)> OnCompare;
    std::function<void(TUniListItem& item, bool& allow)> OnEditing;
    /// The handler may change the text.
    std::function<void(TUniListItem& item, std::u16string& text)> OnEdited;
    std::function<void(TUniListItem& item)> OnData;
    /// Finds what the user types in an owner-data list, from `start_index` on and round; leave -1 for nothing.
    std::function<void(const std::u16string& text, int start_index, int& index)> OnDataFind;
    std::function<std::unique_ptr<TUniListItem>()> OnCreateItemClass;
    DrawItemEvent OnDrawItem;
    /// Also gets the keys typed into a caption that is being edited. Clear the flag to swallow one.
    std::function<void(const QKeyEvent& key, bool& pass)> OnKeyDown;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyboardSearch(const QString& text) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    friend class TUniListItem;
    class Model;

    bool DoKeyDown(const QKeyEvent& key);
    std::unique_ptr<TUniListItem> CreateListItem();
    void SetImages(QList<QIcon>& list, QList<QIcon> images);
    /// All that stands before the caption: the indent, the state image, and the image with its overlay.
    QVariant PictureOf(const TUniListItem& item) const;
    void Renumber(size_t first);
    void ItemChanged(TUniListItem& item, TItemChange change);

    std::vector<std::unique_ptr<TUniListItem>> items_;
    std::vector<TUniListColumn> columns_;
    QList<QIcon> images_, overlay_images_, state_images_;
    bool checkboxes_ = false, sorted_ = false;
    std::optional<int> owner_data_count_;
    std::unique_ptr<TUniListItem> owner_data_item_;
    std::u16string typed_;
    int64_t last_typed_ = 0;
    std::unique_ptr<Model> model_;
};

}  // namespace reelpost::unicode
