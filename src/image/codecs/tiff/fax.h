#pragma once

#include "image/codecs/params/lzw_hooks.h"

namespace reelpost::image {

/// The codings of ITU-T T.4 and T.6.
enum class FaxCoding {
    /// One-dimensional, without EOL codes, each row starting on a byte.
    ModifiedHuffman,
    Group3OneDimensional,
    Group3TwoDimensional,
    Group4,
};

/// Delivers rows in which 1 is white. Bits that are no code are skipped; a row fails only when no data is left for it.
/// `codes` has the most significant bit first, and must outlive the decoder.
std::unique_ptr<TStripDecoder> MakeFaxDecoder(ByteSpan codes, FaxCoding coding, int width);

/// Takes rows in which 1 is black. A short write throws `EWriteError`.
std::unique_ptr<TStripEncoder> MakeFaxEncoder(TStream& stream, FaxCoding coding, int width, bool low_bit_first = false);

}  // namespace reelpost::image
