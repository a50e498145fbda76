#pragma once

#include <cstdint>
#include <functional>

#include "platform/base/bytes.h"

namespace reelpost::movie::test {

/// A 24-bit BMP file of the picture that `color` paints, 0xRRGGBB for each pixel from the top left.
inline Bytes BmpPicture(int width, int height, const std::function<uint32_t(int x, int y)>& color) {
    const int row = (width * 3 + 3) / 4 * 4;
    Bytes file;
    const auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) file.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    put('B' | ('M' << 8), 2);
    put(54 + row * height, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(width, 4);
    put(height, 4);
    put(1, 2);
    put(24, 2);
    for (int i = 0; i < 6; ++i) put(0, 4);
    // Rows are stored from the bottom up.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) put(color(x, y), 3);
        for (int pad = width * 3; pad < row; ++pad) put(0, 1);
    }
    return file;
}

}  // namespace reelpost::movie::test
