#include "tree/transfer/export_table.h"

#include "platform/graphics/qt_bridge.h"
#include "tree/header/header.h"

namespace reelpost::tree {

namespace {

ExportColumn Describe(const TLazyTreeColumn& column, TColumnIndex main_column) {
    return {.index = column.Index(),
            .is_main = column.Index() == main_column,
            .right_to_left = column.ReadsRightToLeft(),
            .alignment = MirroredFor(column.BiDiMode(), column.Alignment()),
            .caption = column.Text(),
            .width = column.Width(),
            .color = column.Has(coParentColor) ? std::nullopt : std::optional(column.Color())};
}

}  // namespace

ExportTable::ExportTable(TCustomLazyStringTree& tree, TExportSource source)
    : tree_(tree), source_(source), font_(tree.Font()), has_columns_(tree.Header().HasColumns()) {
    for (const TLazyTreeColumn* column : tree.Header().Columns().VisibleColumns()) {
        columns_.push_back(Describe(*column, tree.Header().MainColumn()));
    }
    if (!has_columns_) {
        columns_.push_back({.right_to_left = tree.BiDiMode() != bdLeftToRight,
                            .alignment = MirroredFor(tree.BiDiMode(), tree.Alignment()),
                            .width = tree.ClientWidth()});
    }
    ForEachRow([this](PLazyNode, int level) { deepest_level_ = std::max(deepest_level_, level); });
}

PLazyNode ExportTable::NodeAfter(PLazyNode node) const {
    switch (source_) {
        case esInitialized: return node ? tree_.GetNextInitializedNode(node) : tree_.GetFirstInitializedNode();
        case esSelected: return tree_.GetNextSelectedNode(node);
        case esCutCopySet: return tree_.GetNextCutCopyNode(node);
        case esVisible: return node ? tree_.GetNextVisibleNode(node) : tree_.GetFirstVisibleNode();
        default: return node ? tree_.GetNextNode(node) : tree_.GetFirstNode();
    }
}

void ExportTable::ForEachRow(const std::function<void(PLazyNode, int)>& visit) const {
    for (PLazyNode node = NodeAfter(nullptr); node != nullptr; node = NodeAfter(node)) {
        visit(node, TBaseLazyTree::GetNodeLevel(node));
    }
}

TFont ExportTable::CellFont(PLazyNode node, TColumnIndex column) const {
    TCanvas canvas;
    canvas.Font = font_;
    tree_.DoPaintText(node, canvas, column, ttNormal);
    return canvas.Font;
}

std::u16string ExportTable::FamilyOf(const TFont& font) {
    return font.Name.empty() ? ToWide(ToQFont(font).family()) : font.Name;
}

}  // namespace reelpost::tree
