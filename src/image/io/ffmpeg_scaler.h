#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace reelpost::image {

struct ScalerDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using ScalerPtr = std::unique_ptr<SwsContext, ScalerDeleter>;

/// Makes `scaler` convert between two formats of one size, kept from the last call where it can be. The full-range
/// twins of the planar formats are taken as the plain ones with a full range, as the scaler wants them.
/// False when there is no such conversion.
bool PrepareScaler(ScalerPtr& scaler, int width, int height, AVPixelFormat from, bool from_full_range,
                   AVPixelFormat to);

}  // namespace reelpost::image
