#pragma once

#include <optional>

#include "platform/base/geometry.h"
#include "platform/graphics/alignment.h"

namespace reelpost::tree {

/// On which side of its caption a column's image goes.
enum TTreeHeaderColumnLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

/// What a header button shows, and how its column wants that arranged.
struct ButtonContent {
    std::optional<TSize> text;
    std::optional<TSize> image;
    std::optional<TSize> sort_glyph;
    TTreeHeaderColumnLayout layout = blGlyphLeft;
    TAlignment alignment = taLeftJustify;
    TBiDiMode bidi_mode = bdLeftToRight;
    int margin = 0;
    int spacing = 0;
};

struct ButtonLayout {
    TRect TextRect;
    TPoint ImagePos;
    TPoint SortGlyphPos;
};

/// Arranges `content` within `client`. When room is short the sort glyph wins over the image, and that over the text.
ButtonLayout LayOutButton(const ButtonContent& content, const TRect& client);

}  // namespace reelpost::tree
