#pragma once

#include "image/codecs/camera_raw/raw_state.h"

namespace reelpost::image {

/// Whether the stream is a camera file that the decoder knows. If so, the state is set up for it and the stream
/// stands at the sensor data.
bool RecognizeCamera(TRawDecoderState& state);

}  // namespace reelpost::image
