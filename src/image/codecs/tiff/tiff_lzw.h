#pragma once

#include "image/codecs/params/lzw_hooks.h"

namespace reelpost::image {

/// The strip's bytes must outlive the decoder.
std::unique_ptr<TStripDecoder> TIFFLZWDecompress(ByteSpan strip);
/// A short write throws `EWriteError`.
std::unique_ptr<TStripEncoder> TIFFLZWCompress(TStream& stream);

}  // namespace reelpost::image
