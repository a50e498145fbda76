#pragma once

#include "platform/base/bytes.h"

namespace reelpost::inline platform {

/// Whether the bytes begin an old-style metafile, placeable or not.
bool IsWmfData(ByteSpan bytes);
/// Whether the bytes begin an enhanced metafile.
bool IsEmfData(ByteSpan bytes);

/// Rewrites an old-style metafile, placeable or not, as enhanced records, header and end record included.
/// A placeable header's box and units give the frame; otherwise the window that the metafile sets does, at one
/// pixel a unit. Throws `EInvalidGraphic` on damaged input.
Bytes ConvertWmfToEmf(ByteSpan wmf);

}  // namespace reelpost::inline platform
