#pragma once

#include "image/core/pixels/bits.h"

namespace reelpost::image {

constexpr uint16_t ByteSwap16If(uint16_t value, bool swap) { return swap ? ByteSwap16(value) : value; }
constexpr uint32_t ByteSwap32If(uint32_t value, bool swap) { return swap ? ByteSwap32(value) : value; }

}  // namespace reelpost::image
