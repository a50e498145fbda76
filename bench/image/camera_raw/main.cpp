#include <random>

#include "image/codecs/camera_raw/camera_raw.h"
#include "image/codecs/jpeg/jpeg.h"
#include "platform/base/memory_stream.h"
#include "support/comparison.h"

namespace reelpost::image {
namespace {

constexpr int kWidth = 6000, kHeight = 4000;

void Put16(Bytes& out, uint32_t value, std::endian order) {
    const uint8_t a = value & 0xFF, b = value >> 8 & 0xFF;
    order == std::endian::little ? out.insert(out.end(), {a, b}) : out.insert(out.end(), {b, a});
}
void Put32(Bytes& out, uint32_t value) {
    Put16(out, value, std::endian::little);
    Put16(out, value >> 16, std::endian::little);
}

/// A Leaf back's TIFF of a Bayer mosaic: gradients with some grain, as a sensor sees a scene.
Bytes BayerFile(int width, int height) {
    constexpr uint32_t kData = 256;
    Bytes file{'I', 'I', 42, 0, 8, 0, 0, 0};
    // The tag of a Leaf back's data names the make by itself.
    const std::pair<uint16_t, uint32_t> entries[] = {{256, width}, {257, height}, {324, kData}};
    Put16(file, std::size(entries), std::endian::little);
    for (auto [tag, value] : entries) {
        Put16(file, tag, std::endian::little);
        Put16(file, 4, std::endian::little);
        Put32(file, 1);
        Put32(file, value);
    }
    Put32(file, 0);
    file.resize(kData);
    file.reserve(kData + size_t{2} * width * height);
    std::minstd_rand random;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            Put16(file, 4000 + x * 5 + y * 3 * ((x + y) % 3) + random() % 256, std::endian::big);
    return file;
}

Bytes JpegFile(int width, int height) {
    TRasterBitmap image(width, height, ra24RGB);
    std::minstd_rand random;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image.RowPointer(y);
        for (int i = 0; i < width * 3; ++i) row[i] = i / 70 + y / 20 * (i % 3 + 1) + random() % 4;
    }
    TMemoryStream out;
    TIOParamsVals params;
    TProgressRecord progress;
    WriteJpegStream(out, image, params, progress);
    return out.Take();
}

void DecodeRaw(ByteSpan file) {
    ViewStream in(file);
    TRasterBitmap image;
    TIOParamsVals params;
    TProgressRecord progress;
    ReadCameraRAWStream(in, image, params, progress, /*params_only=*/false);
    if (progress.Aborted()) throw Exception("Decoding failed");
}

void DecodeJpeg(ByteSpan file) {
    ViewStream in(file);
    TRasterBitmap image;
    TIOParamsVals params;
    TProgressRecord progress;
    ReadJpegStream(in, image, params, progress);
    if (progress.Aborted()) throw Exception("Decoding failed");
}

std::vector<bench::Comparison> Comparisons() {
    return {
        // No more is asked than to report it; the bound only catches a regression.
        {"camera raw, 24 MP Bayer to 24 bits: time / our JPEG reader on 24 MP", 15,
         [] {
             const Bytes raw = BayerFile(kWidth, kHeight), jpeg = JpegFile(kWidth, kHeight);
             return bench::TimeRatio([&] { DecodeRaw(raw); }, [&] { DecodeJpeg(jpeg); }, 3);
         }},
        {"camera raw, time of 24 MP / time of 6 MP (4x the pixels)", 4.4,
         [] {
             const Bytes large = BayerFile(kWidth, kHeight), small = BayerFile(kWidth / 2, kHeight / 2);
             // Five rounds: on a loaded machine three best times still wander.
             return bench::TimeRatio([&] { DecodeRaw(large); }, [&] { DecodeRaw(small); });
         }},
        {"camera raw, peak memory of a 24 MP decode / its 16-bit working image", 2.5,
         [] {
             const Bytes raw = BayerFile(kWidth, kHeight);
             return bench::PeakMemoryOf([&] { DecodeRaw(raw); }) / (8.0 * kWidth * kHeight);
         }},
    };
}

}  // namespace
}  // namespace reelpost::image

int main(int argc, char** argv) { return reelpost::bench::RunComparisons(argc, argv, reelpost::image::Comparisons()); }
