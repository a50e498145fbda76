#pragma once

#include <cstdint>

namespace reelpost::tree {

using TColumnIndex = int32_t;

/// The whole row, or the one cell of a tree without columns.
constexpr TColumnIndex kNoColumn = -1;
constexpr TColumnIndex kInvalidColumn = -2;

}  // namespace reelpost::tree
