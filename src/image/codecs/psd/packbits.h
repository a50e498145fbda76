#pragma once

#include "platform/base/bytes.h"

namespace reelpost::image::psd {

/// Unpacks one row into `row`, which is filled up to its size at most; the rest stays. Answers whether the packets
/// filled it exactly.
bool UnpackBits(ByteSpan packed, std::span<uint8_t> row);

/// Appends the packed form of `row` to `out`.
void PackBits(ByteSpan row, Bytes& out);

}  // namespace reelpost::image::psd
