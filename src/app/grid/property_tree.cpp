#include "app/grid/property_tree.h"

#include "app/grid/property_editors.h"
#include "platform/graphics/qt_bridge.h"
#include "platform/gui/message_box.h"
#include "tree/header/header.h"

namespace reelpost::app {

using namespace tree;

namespace {

constexpr int kGutterWidth = 15;

/// Puts the values in the place of the first placeholders, whose case does not count.
std::u16string Filled(const std::u16string& pattern, const QString& placeholder, const QStringList& values) {
    QString text = ToQString(pattern);
    qsizetype from = 0;
    for (const QString& value : values) {
        from = text.indexOf(placeholder, from, Qt::CaseInsensitive);
        if (from < 0) break;
        text.replace(from, placeholder.size(), value);
        from += value.size();
    }
    return ToWide(text);
}

}  // namespace

TLazyPropertyTree::TLazyPropertyTree(QWidget* parent) : TLazyStringTree(parent) {
    auto* number_edit = new TTreePropertyEdit(*this, viewport());
    editors_ = {
        number_edit, new TTreePropertyString(*this), new TTreePropertyCombo(*this),     new TTreePropertyColor(*this),
        number_edit, new TTreePropertyFile(*this),   new TTreePropertyFormatText(*this)};
    for (PropertyEditor* editor : editors_) editor->EditorWidget().hide();
    BeginLoading();
    TLazyPropertyTree::Loaded();
}

TLazyPropertyTree::~TLazyPropertyTree() {
    if (shown_editor_ != nullptr) shown_editor_->Bind(nullptr);
}

void TLazyPropertyTree::Loaded() {
    TLazyStringTree::Loaded();
    Colors().SetGridLineColor(clSilver);
    SetDefaultNodeHeight(std::max(16, fontMetrics().height() + 4));
    EditDelay = 0;

    TLazyTreeColumns& columns = Header().Columns();
    columns.Clear();
    columns.Add().SetMaxWidth(std::numeric_limits<int32_t>::max());
    columns[kCaptionColumn].SetWidth(80);
    columns.Add().SetOptions(
        {coAllowClick, coDraggable, coEnabled, coParentBidiMode, coResizable, coShowDropMark, coVisible});
    columns[kValueColumn].SetWidth(229);
    Header().SetAutoSizeIndex(kValueColumn);
    Header().SetOptions({hoAutoResize, hoColumnResize, hoDblClickResize, hoDrag});

    SetIndent(0);
    SetLineStyle(lsSolid);
    SetMargin(kGutterWidth + 1);
    SetTextMargin(0);
    SetRootNodeCount(0);
    TreeOptions().SetMiscOptions(
        {toAcceptOLEDrop, toFullRepaintOnResize, toInitOnSave, toReportMode, toToggleOnDblClick, toWheelPanning});
    TreeOptions().SetPaintOptions({toHideFocusRect, toHideSelection, toPopupMode, toShowDropmark, toShowHorzGridLines,
                                   toShowRoot, toShowVertGridLines, toThemeAware, toUseBlendedImages});
    TreeOptions().SetSelectionOptions({toFullRowSelect});
}

int TLazyPropertyTree::IndexOfCategory(std::u16string_view name) const {
    const auto found = std::ranges::find(categories_, name, &TCategory::Name);
    return found == categories_.end() ? -1 : found - categories_.begin();
}

void TLazyPropertyTree::BuildCategories() {
    // The editor's field is gone, so hiding it must not commit.
    if (shown_editor_ != nullptr) shown_editor_->Bind(nullptr);
    HideEditor();
    UnselectAll();
    SetRootNodeCount(0);

    categories_.clear();
    for (size_t i = 0; i < Fields.size(); ++i) {
        const int index = IndexOfCategory(Fields[i].Category);
        (index < 0 ? categories_.emplace_back(TCategory{Fields[i].Category}) : categories_[index]).Items.push_back(i);
    }
    SetRootNodeCount(categories_.size());
    EnsureNodeInitialized(nullptr, /*recursive=*/true);
    Header().Columns()[kCaptionColumn].SetWidth(GetMaxColumnWidth(kCaptionColumn) + 2 * PropertyEditor::kTextInset);
}

TField* TLazyPropertyTree::NodeField(PLazyNode node) {
    if (node == nullptr || node->Parent == RootNode()) return nullptr;
    return &Fields.at(categories_.at(node->Parent->Index).Items.at(node->Index));
}

int TLazyPropertyTree::NodeButtonKind(PLazyNode node) {
    const TField* field = NodeField(node);
    if (field == nullptr) return -2;
    const PropertyEditor* editor = EditorFor(field->FieldType);
    return editor == nullptr || editor == EditorFor(TFieldType::kInteger) ? -1 : 0;
}

void TLazyPropertyTree::DoInitNode(PLazyNode parent, PLazyNode node, TLazyNodeInitStates& states) {
    states.Include(ivsExpanded);
    if (node->Parent == RootNode()) states.Include(ivsHasChildren);
    TLazyStringTree::DoInitNode(parent, node, states);
}

void TLazyPropertyTree::DoInitChildren(PLazyNode node, uint32_t& count) {
    if (node->Parent == RootNode()) count = categories_.at(node->Index).Items.size();
    TLazyStringTree::DoInitChildren(node, count);
}

void TLazyPropertyTree::DoGetText(PLazyNode node, TColumnIndex column, TStringTreeTextType type, std::u16string& text) {
    if (const TField* field = NodeField(node); field == nullptr) {
        text = column == kCaptionColumn ? categories_.at(node->Index).Name : std::u16string();
    } else if (column >= kCaptionColumn) {
        text = column == kCaptionColumn ? field->Caption : FieldDisplayText(*field);
    }
    TLazyStringTree::DoGetText(node, column, type, text);
}

void TLazyPropertyTree::DoNewText(PLazyNode node, TColumnIndex column, const std::u16string& text) {
    if (StoreFieldText(node, text)) TLazyStringTree::DoNewText(node, column, text);
}

bool TLazyPropertyTree::StoreFieldText(PLazyNode node, const std::u16string& text) {
    TField* field = NodeField(node);
    if (field == nullptr) return true;
    const std::optional<FieldError> error = ParseIntoField(*field, text);
    if (error) ShowFieldError(*field, *error, text);
    return !error;
}

void TLazyPropertyTree::ShowFieldError(const TField& field, FieldError error, const std::u16string& text) const {
    const TPropertyTreeOptions& options = PropertyTreeOptions;
    const bool invalid = error == FieldError::kNotANumber;
    if (!(invalid ? options.ShowValidityError : options.ShowRangeError)) return;
    const auto bound = [&](int32_t integer, double real) {
        return QString::number(field.FieldType == TFieldType::kFloat ? real : integer, 'g', 15);
    };
    MessageDlg({.text = invalid ? Filled(options.ValidityErrorText, "%s", {ToQString(text)})
                                : Filled(options.RangeErrorText, "%d",
                                         {bound(field.MinInt, field.MinFloat), bound(field.MaxInt, field.MaxFloat)}),
                .type = mtWarning,
                .title = options.ErrorTitle});
}

PropertyEditor* TLazyPropertyTree::EditorFor(TFieldType type) const {
    return size_t(type) < editors_.size() ? editors_[size_t(type)] : nullptr;
}

void TLazyPropertyTree::DoChange(PLazyNode node) {
    TLazyStringTree::DoChange(node);
    if (node != nullptr && node->States.Has(nsSelected)) ShowFieldEditor(node);
}

void TLazyPropertyTree::ShowFieldEditor(PLazyNode node) {
    const TField* field = NodeField(node);
    if (field == nullptr) return HideEditor();
    PropertyEditor* editor = EditorFor(field->FieldType);
    if (editor == nullptr) return;
    HideEditor();
    shown_editor_ = editor;
    editor->Bind(node);
    PlaceEditor();
    editor->EditorWidget().show();
}

void TLazyPropertyTree::HideEditor() {
    PropertyEditor* editor = std::exchange(shown_editor_, nullptr);
    if (editor == nullptr) return;
    if (editor->EditorWidget().isAncestorOf(focusWidget()) && focusWidget()->hasFocus()) setFocus();
    editor->EditorWidget().hide();
}

void TLazyPropertyTree::PlaceEditor() {
    if (shown_editor_ != nullptr) shown_editor_->PlaceEditor();
}

void TLazyPropertyTree::Resize() {
    TLazyStringTree::Resize();
    PlaceEditor();
}

void TLazyPropertyTree::DoScroll(int delta_x, int delta_y) {
    TLazyStringTree::DoScroll(delta_x, delta_y);
    PlaceEditor();
}

void TLazyPropertyTree::DoExpanded(PLazyNode node) {
    TLazyStringTree::DoExpanded(node);
    PlaceEditor();
}

void TLazyPropertyTree::DoCollapsed(PLazyNode node) {
    TLazyStringTree::DoCollapsed(node);
    PlaceEditor();
}

void TLazyPropertyTree::DoPaintText(PLazyNode node, TCanvas& canvas, TColumnIndex column, TStringTreeTextType type) {
    if (NodeField(node) == nullptr) canvas.Font.Style.Include(fsBold);
    canvas.Font.Color = column == kCaptionColumn && node->States.Has(nsSelected) ? clHighlightText : Font().Color;
    TLazyStringTree::DoPaintText(node, canvas, column, type);
}

void TLazyPropertyTree::PaintNodeContent(TTreePaintRecord& record) {
    TCanvas& canvas = *record.Canvas;
    if (record.Column == kValueColumn) {
        record.ContentRect.Left -= Margin() - PropertyEditor::kTextInset;
        if (const TField* field = NodeField(record.Node); field != nullptr && field->FieldType == TFieldType::kColor) {
            DrawSwatch(canvas, record.CellRect, std::get<int32_t>(field->Value));
            record.ContentRect.Left += PropertyEditor::kButtonWidth;
        }
    }
    if (record.Node->States.Has(nsSelected)) {
        canvas.Brush = {.Color = record.Column == kCaptionColumn ? clHighlight : Color()};
        canvas.FillRect(record.CellRect);
    }
    TLazyStringTree::PaintNodeContent(record);
}

void TLazyPropertyTree::DrawGutterLine(TCanvas& canvas, int top, int bottom) const {
    canvas.Pen = {.Color = Colors().GridLineColor()};
    canvas.MoveTo(kGutterWidth, top);
    canvas.LineTo(kGutterWidth, bottom);
}

void TLazyPropertyTree::DoAfterItemPaint(TCanvas& canvas, PLazyNode node, const TRect& row) {
    canvas.Brush = {.Color = clWindow};
    canvas.FillRect({0, row.Top, kGutterWidth, row.Bottom});
    DrawGutterLine(canvas, row.Top, row.Bottom);
    if (node->States.Has(nsHasChildren) && !node->States.Has(nsAllChildrenHidden)) {
        DrawExpandButton(canvas, node, bdLeftToRight, 3 + (row.Height() - 16) / 2, 3, row);
    }
    TLazyStringTree::DoAfterItemPaint(canvas, node, row);
}

bool TLazyPropertyTree::DoPaintBackground(TCanvas& canvas, const TRect& rect) {
    DrawGutterLine(canvas, 0, FullAreaRect().Bottom);
    return TLazyStringTree::DoPaintBackground(canvas, rect);
}

void TLazyPropertyTree::HitTestCellLeftToRight(TTreeHitInfo& hit, int x, TAlignment alignment, int cell_width) {
    TLazyStringTree::HitTestCellLeftToRight(hit, x, alignment, cell_width);
    if (hit.HitColumn == kCaptionColumn && x < kGutterWidth) hit.HitParts.Include(hpOnButton);
    // The grid has no check boxes, so their part stands for the editor's button.
    if (hit.HitColumn == kValueColumn && x >= cell_width - PropertyEditor::kButtonWidth + 2 &&
        hit.HitNode->States.Has(nsSelected) && NodeButtonKind(hit.HitNode) >= 0) {
        hit.HitParts = {hpOnCheckBox};
    }
}

void TLazyPropertyTree::MouseDown(TMouseButton button, TShiftState shift, TPoint point) {
    // Before the base handler, which may scroll another row under the mouse.
    const TTreeHitInfo hit = HitTestAt(point);
    TLazyStringTree::MouseDown(button, shift, point);
    if (button != mbLeft || hit.HitNode == nullptr) return;
    if (hit.HitParts == TTreeHitParts{hpOnCheckBox}) {
        MoveFocusTo(hit.HitNode);
    } else if (hit.HitParts.Has(hpOnButton)) {
        SetNodeSelected(FocusedNode(), false);
        MoveFocusTo(hit.HitNode);
        SetNodeSelected(FocusedNode(), true);
    } else if (hit.HitColumn == kValueColumn && shown_editor_ != nullptr) {
        shown_editor_->EditorWidget().setFocus(Qt::TabFocusReason);
    }
}

}  // namespace reelpost::app
