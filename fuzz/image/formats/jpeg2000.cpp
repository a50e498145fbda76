#include "image/codecs/jpeg2000/jpeg2000.h"

#include <cstring>
#include <random>

#include "../codecs/read_params_and_pixels.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

uint64_t BigEndian(const uint8_t* bytes, size_t count) {
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return value;
}

void PutBigEndian(uint8_t* bytes, size_t count, uint64_t value) {
    for (size_t i = count; i-- > 0; value >>= 8) bytes[i] = uint8_t(value);
}

/// Where the boxes at the top of a file start, as far as their lengths lead.
std::vector<size_t> TopBoxes(const uint8_t* data, size_t size) {
    std::vector<size_t> boxes;
    for (size_t at = 0; at + 8 <= size && boxes.size() < 64;) {
        boxes.push_back(at);
        uint64_t length = BigEndian(data + at, 4);
        if (length == 1 && at + 16 <= size) length = BigEndian(data + at + 8, 8);
        if (length < 8 || length > size - at) break;
        at += length;
    }
    return boxes;
}

/// A length for the box at `at`: 0, one that runs past the file, one shorter than a header, or the rest of the file.
uint64_t AnotherLength(std::minstd_rand& random, size_t at, size_t size) {
    switch (random() % 5) {
        case 0: return 0;
        case 1: return size - at + 1 + random() % 4096;
        case 2: return 0x7FFFFFF0;
        case 3: return 2 + random() % 6;
        default: return size - at;
    }
}

}  // namespace

/// Half of the changes give a box of the file another length, or an XL length of any value, so that the reader
/// meets every way of sizing the code stream's box and those before it.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned seed) {
    std::minstd_rand random(seed);
    const bool file_format = size >= 12 && std::memcmp(data + 4, "jP  ", 4) == 0;
    const std::vector<size_t> boxes = file_format ? TopBoxes(data, size) : std::vector<size_t>{};
    if (boxes.size() < 2 || random() % 2 == 0) return LLVMFuzzerMutate(data, size, max_size);
    const size_t at = boxes[1 + random() % (boxes.size() - 1)];
    const bool extended = BigEndian(data + at, 4) == 1 && at + 16 <= size;
    if (random() % 3 != 0) {
        const uint64_t length = AnotherLength(random, at, size);
        PutBigEndian(data + at, 4, length);
        return size;
    }
    if (!extended) {
        if (size + 8 > max_size) return size;
        std::memmove(data + at + 16, data + at + 8, size - at - 8);
        size += 8;
        PutBigEndian(data + at, 4, 1);
    }
    const uint64_t large =
        random() % 2 == 0 ? AnotherLength(random, at, size) : uint64_t(random()) << 32 | uint64_t(random());
    PutBigEndian(data + at + 8, 8, large);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost::image;
    return ReadParamsAndPixels({data, size},
                               [](auto& stream, auto& bitmap, auto& params, auto& progress, bool params_only) {
                                   ReadJ2000Stream(stream, bitmap, params, progress, params_only);
                               });
}
