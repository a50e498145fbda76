#include "image/core/pixels/channels.h"

#include <cstring>

#include "image/core/buffer/raster_bitmap.h"
#include "platform/base/bytes.h"
#include "platform/base/text.h"

namespace reelpost::image {
namespace {

#if defined(__x86_64__) || defined(__i386__)
/// Five pixels at a time by a byte shuffle, which the processor may lack. Leaves at least one pixel to the caller, and
/// returns how many it did. Each step loads before it stores, so the rows may be the same.
[[gnu::target("ssse3")]] size_t ShuffleSwapRB24(uint8_t* target, const uint8_t* source, size_t count) {
    using Vector = uint8_t __attribute__((vector_size(16)));
    size_t done = 0;
    // The sixteenth byte is the next pixel's first, put right by the next step. Six pixels keep the load in the row.
    for (; done + 6 <= count; done += 5) {
        Vector vector;
        std::memcpy(&vector, source + 3 * done, sizeof vector);
        vector = __builtin_shufflevector(vector, vector, 2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
        std::memcpy(target + 3 * done, &vector, sizeof vector);
    }
    return done;
}

/// Four pixels at a time by a byte shuffle that fills each fourth byte from an opaque vector. Leaves at least two
/// pixels to the caller, and returns how many it did.
[[gnu::target("ssse3")]] size_t ShuffleWidenToOpaque32(uint32_t* target, const uint8_t* source, size_t count) {
    using Vector = uint8_t __attribute__((vector_size(16)));
    constexpr Vector kOpaque = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    size_t done = 0;
    // The load takes four bytes past the four pixels; six pixels keep it in the row.
    for (; done + 6 <= count; done += 4) {
        Vector vector;
        std::memcpy(&vector, source + 3 * done, sizeof vector);
        vector = __builtin_shufflevector(vector, kOpaque, 0, 1, 2, 16, 3, 4, 5, 16, 6, 7, 8, 16, 9, 10, 11, 16);
        std::memcpy(target + done, &vector, sizeof vector);
    }
    return done;
}
#endif

}  // namespace

// Storing single bytes would be the slowest part of reading a large picture, so the pixels go in groups.
void CopySwapRB24(uint8_t* target, const uint8_t* source, size_t count) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool can_shuffle = __builtin_cpu_supports("ssse3");
    if (can_shuffle) {
        const size_t done = ShuffleSwapRB24(target, source, count);
        source += 3 * done;
        target += 3 * done;
        count -= done;
    }
#endif
    // Byte i of a group takes byte i + 2, i or i - 2 as it is the first, middle or last of its pixel.
    // The masks are of the first word; the second and third start one and two bytes later in the pattern.
    constexpr uint64_t kFirsts = 0x00FF0000FF0000FF, kMiddles = 0xFF0000FF0000FF00, kLasts = 0x0000FF0000FF0000;
    for (; count >= 8; count -= 8, source += 24, target += 24) {
        const uint64_t a = Load<uint64_t>(source), b = Load<uint64_t>(source + 8), c = Load<uint64_t>(source + 16);
        Store<uint64_t>(target, ((a >> 16 | b << 48) & kFirsts) | (a & kMiddles) | (a << 16 & kLasts));
        Store<uint64_t>(target + 8, ((b >> 16 | c << 48) & kMiddles) | (b & kLasts) | ((b << 16 | a >> 48) & kFirsts));
        Store<uint64_t>(target + 16, (c >> 16 & kLasts) | (c & kFirsts) | ((c << 16 | b >> 48) & kMiddles));
    }
    for (; count > 0; --count, source += 3, target += 3) {
        const uint8_t red = source[0], green = source[1], blue = source[2];
        target[0] = blue;
        target[1] = green;
        target[2] = red;
    }
}

void SwapRB24(uint8_t* pixels, size_t count) { CopySwapRB24(pixels, pixels, count); }

void WidenToOpaque32(uint32_t* target, const uint8_t* source, size_t count) {
    size_t done = 0;
#if defined(__x86_64__) || defined(__i386__)
    static const bool can_shuffle = __builtin_cpu_supports("ssse3");
    if (can_shuffle) done = ShuffleWidenToOpaque32(target, source, count);
#endif
    for (const uint8_t* pixel = source + 3 * done; done < count; ++done, pixel += 3)
        target[done] = 0xFF000000u | uint32_t{pixel[2]} << 16 | uint32_t{pixel[1]} << 8 | pixel[0];
}

void SwapRB48(uint8_t* pixels, size_t count) {
    for (; count > 0; --count, pixels += sizeof(TRGB48)) std::swap_ranges(pixels, pixels + 2, pixels + 4);
}

void ReorderChannels(TRasterBitmap& image, std::string_view order, const ProgressCallback& progress) {
    if (image.PixelFormat() != ra24RGB) return;
    const std::string letters = UpperCase(order);
    size_t from[3];
    for (size_t i = 0; i < 3; ++i) {
        from[i] = i < letters.size() ? std::string_view("BGR").find(letters[i]) : std::string_view::npos;
        if (from[i] == std::string_view::npos) throw EInvalidOperation("Invalid channel order: " + letters);
    }
    for (int y = 0; y < image.Height(); ++y) {
        for (TRGB& pixel : std::span(image.Row<TRGB>(y), image.Width())) {
            const uint8_t old[] = {pixel.B, pixel.G, pixel.R};
            pixel = {old[from[0]], old[from[1]], old[from[2]]};
        }
        if (progress) progress(static_cast<int>(int64_t{y} * 100 / image.Height()));
    }
}

}  // namespace reelpost::image
