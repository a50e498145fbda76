#pragma once

#include <span>
#include <vector>

#include "image/core/pixels/pixel_types.h"
#include "platform/graphics/bitmap.h"

namespace reelpost::image {

class TRasterBitmap;

/// Cuts a histogram of five bits a channel into boxes, always the one with the largest variance.
class BoxQuantizer {
public:
    /// Fills an entry of `palette` for each box. There are fewer boxes when none can be cut any more.
    BoxQuantizer(const TRasterBitmap& source, std::span<TRGB> palette);
    BoxQuantizer(const TBitmap& source, std::span<TRGB> palette);

    /// 0 for a colour that lies in no box.
    int IndexOf(TRGB color) const;

private:
    std::vector<uint16_t> box_of_cell_;
};

}  // namespace reelpost::image
