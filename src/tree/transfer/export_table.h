#pragma once

#include "tree/lazy_string_tree.h"

namespace reelpost::tree {

struct ExportColumn {
    TColumnIndex index = kNoColumn;
    bool is_main = true;
    bool right_to_left = false;
    /// Already mirrored in a right-to-left column.
    TAlignment alignment = taLeftJustify;
    std::u16string caption;
    int width = 0;
    /// None for a column that has the tree's colour.
    std::optional<TColor> color;
};

/// A string tree seen as the rows and columns that every export writes.
class ExportTable {
public:
    ExportTable(TCustomLazyStringTree& tree, TExportSource source);

    TCustomLazyStringTree& Tree() const { return tree_; }
    bool HasColumns() const { return has_columns_; }
    /// The visible columns as they are arranged; without columns, one that stands for the whole row.
    const std::vector<ExportColumn>& Columns() const { return columns_; }
    int DeepestLevel() const { return deepest_level_; }
    void ForEachRow(const std::function<void(PLazyNode, int level)>& visit) const;

    /// The tree's font, as the application changes it for the cell.
    TFont CellFont(PLazyNode node, TColumnIndex column) const;
    /// Names the desktop's font too.
    static std::u16string FamilyOf(const TFont& font);

private:
    PLazyNode NodeAfter(PLazyNode node) const;

    TCustomLazyStringTree& tree_;
    TExportSource source_;
    TFont font_;
    bool has_columns_;
    std::vector<ExportColumn> columns_;
    int deepest_level_ = 0;
};

/// A line for each row. Separators before and after the main column's text show the row's level.
std::string ToSeparatedText(const ExportTable& table, char separator);
std::u16string ToSeparatedText(const ExportTable& table, char16_t separator);
std::string ToHtml(const ExportTable& table, std::u16string_view caption);
std::string ToRtf(const ExportTable& table);

}  // namespace reelpost::tree
