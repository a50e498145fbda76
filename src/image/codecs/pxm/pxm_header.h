#pragma once

#include <optional>

#include "image/codecs/pxm/pxm.h"

namespace reelpost::image::pxm {

enum class Magic { kBitmapText = 1, kGreymapText, kPixmapText, kBitmap, kGreymap, kPixmap };

constexpr bool IsBitmap(Magic magic) { return magic == Magic::kBitmapText || magic == Magic::kBitmap; }

/// "P1" to "P6".
std::optional<Magic> MagicOf(std::string_view token);

/// A decimal token; -1 when it is not a number or too large.
int64_t NumberOf(std::string_view token);

bool IsComment(std::string_view token);

}  // namespace reelpost::image::pxm
