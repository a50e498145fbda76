#pragma once

#include <array>
#include <functional>
#include <string>

#include "image/codecs/params/io_params.h"
#include "image/core/progress.h"

// Camera files built from their layouts, with colour patches whose values the tests know.

namespace reelpost::image::test {

/// A camera colour of each of the four quadrants of a sensor, top left, top right, bottom left, bottom right.
using Patches = std::array<std::array<int, 4>, 4>;

/// The sensor samples of a colour filter mosaic, row by row.
std::vector<int> Mosaic(int width, int height, uint32_t pattern, const Patches& patches);

/// A little-endian TIFF structure built entry by entry; values that do not fit in four bytes follow the directory.
class TiffBuilder {
public:
    void Short(uint16_t tag, uint16_t value) { entries_.push_back({tag, 3, 1, value, {}}); }
    void Long(uint16_t tag, uint32_t value, uint32_t count = 1) { entries_.push_back({tag, 4, count, value, {}}); }
    void Text(uint16_t tag, std::string text) {
        text.push_back('\0');
        entries_.push_back({tag, 2, static_cast<uint32_t>(text.size()), 0, text});
    }
    /// The directory at offset `at`, its data after it; answers the whole file's bytes up to there.
    std::string Build(size_t at, std::string file = {}) const;

private:
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
        std::string data;
    };
    std::vector<Entry> entries_;
};

std::string Little16(uint32_t value);
std::string Little32(uint32_t value);
std::string Big16(uint32_t value);

/// One read, as the image I/O component does it.
struct RawRead {
    TIOParamsVals params;
    TRasterBitmap bitmap;
    TProgressRecord progress;

    bool Read(const std::string& file, bool params_only = false);
    /// Red, green and blue of a pixel, 8 or 16 bits as decoded.
    std::array<int, 3> Pixel(int x, int y) const;
};

/// What exiftool says of a file: one line per tag asked for.
std::string Exiftool(const std::string& file, const std::vector<std::string>& tags);

}  // namespace reelpost::image::test
