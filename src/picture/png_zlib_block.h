#pragma once

#include <string>

#include "platform/base/bytes.h"

namespace reelpost::picture {

struct ZlibBlock {
    bool ok = false;
    Bytes data;
    /// zlib's words for what went wrong.
    std::string error;
};

/// Inflates a whole zlib stream; fails on damaged or cut data, and on more than `limit` bytes of output.
ZlibBlock InflateBlock(ByteSpan data, size_t limit);
/// Deflates `data` into one zlib stream.
ZlibBlock DeflateBlock(ByteSpan data, int level);

}  // namespace reelpost::picture
