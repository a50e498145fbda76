#pragma once

#include "image/codecs/camera_raw/raw_state.h"

namespace reelpost::image {

/// Turns the three stacked layer responses of a Foveon sensor into balanced RGB, in place. It takes the place of
/// colour scaling for these cameras.
void FoveonInterpolate(TRawDecoderState& state);

}  // namespace reelpost::image
