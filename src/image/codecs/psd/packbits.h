#pragma once

#include "platform/base/bytes.h"

namespace reelpost::image::psd {

/// Appends the packed form of `row` to `out`: repeats of four bytes or more become runs, the rest literals.
void PackBits(ByteSpan row, Bytes& out);

}  // namespace reelpost::image::psd
