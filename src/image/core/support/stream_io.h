#pragma once

#include "platform/base/stream.h"

namespace reelpost::image {

/// A 32-bit length, then the bytes.
void WriteStringToStream(TStream& stream, std::string_view text);
/// Throws `EReadError` for a negative length, or one beyond the end of the stream.
std::string ReadStringFromStream(TStream& stream);

void WriteLineCRLF(TStream& stream, std::string_view text);

/// Appends up to `count` bytes, and answers how many the stream still had.
size_t AppendFromStream(Bytes& bytes, TStream& stream, size_t count);

}  // namespace reelpost::image
