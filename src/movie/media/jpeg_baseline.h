#pragma once

#include "platform/base/bytes.h"
#include "platform/base/exception.h"

namespace reelpost::movie {

struct EJPEGError : Exception {
    using Exception::Exception;
};

struct JpegDescription {
    int Width = 0, Height = 0;
    bool Progressive = false;
};

/// Reads the frame header of a JPEG. Throws for damaged data and for CMYK pictures, which players cannot show.
JpegDescription DescribeJpeg(ByteSpan data);

/// The same picture as a baseline JPEG. The coefficients are carried over, so nothing is lost to a second encoding.
Bytes ToBaseline(ByteSpan data);

}  // namespace reelpost::movie
