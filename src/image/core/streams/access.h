#pragma once

#include "platform/base/flag_set.h"

namespace reelpost::image {

/// How a piece of a temporary file is mapped: filled from the file first, written back afterwards, or both.
enum TRasterAccessFlag { acRead, acWrite };
using TRasterAccess = FlagSet<TRasterAccessFlag, uint8_t>;

constexpr TRasterAccess kReadOnly{acRead};
constexpr TRasterAccess kWriteOnly{acWrite};
constexpr TRasterAccess kReadWrite{acRead, acWrite};

}  // namespace reelpost::image
