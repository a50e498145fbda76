#pragma once

#include "platform/base/bytes.h"

// The encoding filters that PostScript and PDF share.

namespace reelpost::image {

/// One to four bytes as that many characters and one more; four zeros as "z".
std::string Ascii85EncodeGroup(ByteSpan group);

/// Lines of 75 characters or a few more, then "~>"; each ends with CR LF. `characters` grows by the characters of
/// the groups alone.
std::string Ascii85EncodeBuffer(ByteSpan bytes, size_t* characters = nullptr);

/// With the closing end-of-data byte.
Bytes RunLengthEncode(ByteSpan bytes);

}  // namespace reelpost::image
