#pragma once

#include <cstdint>

namespace reelpost::tree {

enum TSortDirection : uint8_t { sdAscending, sdDescending };

}  // namespace reelpost::tree
