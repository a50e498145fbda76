#pragma once

#include <cstdint>

namespace reelpost::image {

/// Identifies a file format. The values appear in stored records; other numbers belong to registered formats.
enum TIOFileType : int32_t {
    ioUnknown = 0,
    ioTIFF = 1,
    ioGIF = 2,
    ioJPEG = 3,
    ioPCX = 4,
    ioBMP = 5,
    ioICO = 6,
    ioCUR = 7,
    ioPNG = 8,
    ioWMF = 9,
    ioEMF = 10,
    ioTGA = 11,
    ioPXM = 12,
    ioJP2 = 13,
    ioJ2K = 14,
    ioAVI = 15,
    ioWBMP = 16,
    ioPS = 17,
    ioPDF = 18,
    ioDCX = 19,
    ioCameraRAW = 20,
    ioHeaderlessRAW = 21,
    ioPSD = 24,
    ioIEV = 25,
    ioLayers = 26,
    ioLayersAndObjects = 27,
    ioDICOM = 28,
};

}  // namespace reelpost::image
