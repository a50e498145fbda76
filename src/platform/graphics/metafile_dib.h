#pragma once

#include <QImage>

#include "platform/base/bytes.h"

namespace reelpost::inline platform {

/// The device-independent bitmap that a record carries: its header and colours at `info_offset` and at most
/// `bits_size` bytes of pixels at `bits_offset`, both counted from the record's start. Compressed pixels are
/// decoded. A null image when the fields point outside the record or describe no bitmap that they can hold.
/// `keep_alpha` keeps the fourth byte of 32-bit pixels as alpha. `rows`, when above zero and below the header's
/// height, is how many rows the pixels hold: a band of the picture, its rows in the header's order.
QImage ReadRecordDib(ByteSpan record, uint32_t info_offset, uint32_t info_size, uint32_t bits_offset,
                     uint32_t bits_size, bool keep_alpha = false, int rows = 0);
/// Whether the bitmap info at `info_offset` stores its rows from the bottom up, as all but those of a negative
/// height do.
bool BottomUpDib(ByteSpan record, uint32_t info_offset);

}  // namespace reelpost::inline platform
