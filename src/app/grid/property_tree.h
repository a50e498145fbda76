#pragma once

#include "app/grid/field.h"
#include "tree/lazy_string_tree.h"

namespace reelpost::app {

class PropertyEditor;

/// How a grid tells the user about a number that it rejects.
struct TPropertyTreeOptions {
    bool ShowRangeError = true, ShowValidityError = true;
    std::u16string RangeErrorText = u"Value must be in range of %d - %d!";
    std::u16string ValidityErrorText = u"\"%s\" is not a valid number!";
    std::u16string ErrorTitle = u"Error...";
};

/// A property grid: a bold row for each category, and below it a row with caption and value for each field.
/// Selecting a field lays an editor over its value. `OnNewText` fires after an edit has been stored.
class TLazyPropertyTree : public tree::TLazyStringTree {
public:
    static constexpr tree::TColumnIndex kCaptionColumn = 0, kValueColumn = 1;

    explicit TLazyPropertyTree(QWidget* parent = nullptr);
    ~TLazyPropertyTree() override;

    /// Must follow every change of `Fields`.
    void BuildCategories();
    const TCategories& Categories() const { return categories_; }
    /// Case counts; -1 for none.
    int IndexOfCategory(std::u16string_view name) const;
    /// Null for a category.
    TField* NodeField(tree::PLazyNode node);
    /// -2 for a category, 0 for a field whose editor has a button, -1 for any other.
    int NodeButtonKind(tree::PLazyNode node);

    /// Answers false for a rejected number.
    bool StoreFieldText(tree::PLazyNode node, const std::u16string& text);
    void ShowFieldEditor(tree::PLazyNode node);

    void Loaded() override;

    std::vector<TField> Fields;
    TPropertyTreeOptions PropertyTreeOptions;

protected:
    void DoInitNode(tree::PLazyNode parent, tree::PLazyNode node, tree::TLazyNodeInitStates& states) override;
    void DoInitChildren(tree::PLazyNode node, uint32_t& count) override;
    void DoGetText(tree::PLazyNode node, tree::TColumnIndex column, tree::TStringTreeTextType type,
                   std::u16string& text) override;
    void DoNewText(tree::PLazyNode node, tree::TColumnIndex column, const std::u16string& text) override;
    void DoChange(tree::PLazyNode node) override;

    void DoPaintText(tree::PLazyNode node, TCanvas& canvas, tree::TColumnIndex column,
                     tree::TStringTreeTextType type) override;
    void PaintNodeContent(tree::TTreePaintRecord& record) override;
    void DoAfterItemPaint(TCanvas& canvas, tree::PLazyNode node, const TRect& row) override;
    bool DoPaintBackground(TCanvas& canvas, const TRect& rect) override;

    void HitTestCellLeftToRight(tree::TTreeHitInfo& hit, int x, TAlignment alignment, int cell_width) override;
    void MouseDown(TMouseButton button, TShiftState shift, TPoint point) override;

    // Whatever moves the selected row must move its editor.
    void Resize() override;
    void DoScroll(int delta_x, int delta_y) override;
    void DoExpanded(tree::PLazyNode node) override;
    void DoCollapsed(tree::PLazyNode node) override;

private:
    friend class PropertyEditor;

    void ShowFieldError(const TField& field, FieldError error, const std::u16string& text) const;
    PropertyEditor* EditorFor(TFieldType type) const;
    void HideEditor();
    void PlaceEditor();
    void DrawGutterLine(TCanvas& canvas, int top, int bottom) const;

    TCategories categories_;
    /// By field type. They are child widgets, and integers and floats share one.
    std::vector<PropertyEditor*> editors_;
    PropertyEditor* shown_editor_ = nullptr;
};

}  // namespace reelpost::app
