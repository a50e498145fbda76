#pragma once

#include "image/core/progress.h"
#include "platform/graphics/bitmap.h"

namespace reelpost::image {

/// Copies size, format, palette and pixels. An empty source gives a bitmap of 1 x 1.
void CopyTBitmap(const TBitmap& source, TBitmap& target);
TBitmap CloneTBitmap(const TBitmap& source);

/// Makes `target` a 24-bit copy of a 1-bit bitmap, black and white whatever its palette says.
void ConvertTBitmap1To24(const TBitmap& source, TBitmap& target, const ProgressCallback& progress = {});

}  // namespace reelpost::image
