#pragma once

#include "image/codecs/params/lzw_hooks.h"

namespace reelpost::image {

/// A run that passes the end of its row is cut there. The strip's bytes must outlive the decoder.
std::unique_ptr<TStripDecoder> MakePackBitsDecoder(ByteSpan strip);
std::unique_ptr<TStripEncoder> MakePackBitsEncoder(TStream& stream);

}  // namespace reelpost::image
