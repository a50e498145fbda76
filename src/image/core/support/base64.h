#pragma once

#include "platform/base/stream.h"

namespace reelpost::image {

/// One to three bytes as four characters.
std::string Base64EncodeGroup(ByteSpan group);

/// Encodes the rest of `source`. A line ends, with CR LF, after the group that brings it to `line_length`.
void WriteStreamAsBase64Lines(TStream& source, TStream& text, int line_length);

}  // namespace reelpost::image
