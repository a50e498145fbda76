#pragma once

#include "app/grid/property_tree.h"
#include "app/project/style_record.h"

namespace reelpost::app {

/// Shows a style's options, with only the first category open. Throws `EConvertError`, changing nothing.
void FillPropertyTree(const TStyleRecord& style, TLazyPropertyTree& grid);

/// Writes a field's value into the option with its caption and category.
void StoreFieldInStyle(const TField& field, TStyleRecord& style);

}  // namespace reelpost::app
