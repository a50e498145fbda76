#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace reelpost::test {

/// The colour of entry `index` in the table of `GifOfCodeSize`.
inline std::array<uint8_t, 3> GifTableColor(int index) {
    return {uint8_t(index * 53), uint8_t(index * 97 + 20), uint8_t(index * 181 + 40)};
}

/// A GIF of one frame whose codes start at `code_size` + 1 bits, whatever its 256 colours need. Its codes grow to
/// 12 bits, and a clear code starts again whenever the table is full.
inline std::string GifOfCodeSize(int code_size, int width, int height, const std::vector<uint8_t>& indexes) {
    std::string file = "GIF89a";
    const auto put16 = [&](int value) { file += {char(value & 0xFF), char(value >> 8)}; };
    put16(width);
    put16(height);
    file += {char(0xF7), 0, 0};
    for (int i = 0; i < 256; ++i)
        for (uint8_t part : GifTableColor(i)) file += char(part);
    file += ',';
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    file += {0, char(code_size)};

    const int clear = 1 << code_size, end = clear + 1;
    std::string packed;
    uint32_t bits = 0;
    int count = 0, bit_width = code_size + 1, next = end + 1, emitted = 0;
    std::map<std::pair<int, int>, int> table;
    const auto emit = [&](int code) {
        bits |= uint32_t(code) << count;
        for (count += bit_width; count >= 8; count -= 8, bits >>= 8) packed += char(bits);
        // A reader adds its entry for each code but the first after a clear, and widens the codes when it is full.
        if (code == clear) {
            table.clear();
            next = end + 1;
            bit_width = code_size + 1;
            emitted = 0;
        } else if (++emitted > 1 && next < 4096 && ++next == 1 << bit_width && bit_width < 12) {
            ++bit_width;
        }
    };
    emit(clear);
    int prefix = indexes.at(0);
    for (size_t i = 1; i < indexes.size(); ++i) {
        if (const auto known = table.find({prefix, indexes[i]}); known != table.end()) {
            prefix = known->second;
            continue;
        }
        emit(prefix);
        const int code = int(table.size()) + end + 1;
        table[{prefix, indexes[i]}] = code;
        if (code == 4095) emit(clear);
        prefix = indexes[i];
    }
    emit(prefix);
    emit(end);
    if (count > 0) packed += char(bits);
    for (size_t at = 0; at < packed.size(); at += 255) {
        const std::string block = packed.substr(at, 255);
        file += char(block.size()) + block;
    }
    file += {0, ';'};
    return file;
}

}  // namespace reelpost::test
