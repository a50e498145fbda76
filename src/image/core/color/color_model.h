#pragma once

#include <cstdint>

namespace reelpost::image {

/// How the pixels of a row are laid out, as the codecs exchange them.
enum TColorModel : uint8_t {
    cmRGB,             ///< Three bytes, red first.
    cmBGR,             ///< `TRGB`, the rows of `ra24RGB`.
    cmCMYK,            ///< `TCMYK`: each byte is 255 minus the ink.
    cmInkCMYK,         ///< Four bytes, each the ink itself.
    cmCIELab,          ///< `TCIELab`.
    cmGray,            ///< One byte.
    cmRGB48,           ///< Three little-endian words, red first.
    cmRGB48BigEndian,  ///< The same, with the high bytes first.
    cmYCbCr,           ///< Three bytes.
};

}  // namespace reelpost::image
