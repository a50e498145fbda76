#pragma once

#include <cstdint>
#include <string_view>

namespace reelpost::image::bmp {

constexpr std::string_view kSignature = "BM";
constexpr size_t kFileHeaderSize = 14;

// An info header starts with its own length.
constexpr uint32_t kOS2ShortHeaderSize = 12;
constexpr uint32_t kWindowsHeaderSize = 40;
constexpr uint32_t kOS2LongHeaderSize = 64;

enum Compression : uint32_t { kUncompressed, kRLE8, kRLE4, kBitFields };

}  // namespace reelpost::image::bmp
