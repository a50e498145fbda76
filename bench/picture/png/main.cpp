#include <png.h>
#include <zlib.h>

#include <cstring>
#include <random>

#include "picture/png_picture.h"
#include "platform/base/memory_stream.h"
#include "support/comparison.h"

namespace reelpost::picture {
namespace {

constexpr int kWidth = 6000, kHeight = 4000;
constexpr double kPixelBytes = 3.0 * kWidth * kHeight;

/// Counts what is written and keeps none of it.
class CountingStream : public TStream {
public:
    size_t Read(void*, size_t) override { return 0; }
    size_t Write(const void*, size_t count) override {
        written_ += count;
        return count;
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override { return SeekTarget(offset, origin, written_, written_); }

private:
    int64_t written_ = 0;
};

/// Reads bytes that someone else keeps.
class SpanStream : public TStream {
public:
    explicit SpanStream(ByteSpan bytes) : bytes_(bytes) {}
    size_t Read(void* buffer, size_t count) override {
        count = std::min<size_t>(count, std::max<int64_t>(0, int64_t(bytes_.size()) - at_));
        std::memcpy(buffer, bytes_.data() + at_, count);
        at_ += count;
        return count;
    }
    size_t Write(const void*, size_t) override { return 0; }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        return at_ = SeekTarget(offset, origin, at_, bytes_.size());
    }

private:
    ByteSpan bytes_;
    int64_t at_ = 0;
};

/// Gradients with some grain, as in a photograph.
TBitmap Scene() {
    TBitmap image(kWidth, kHeight, pf24bit);
    std::minstd_rand random;
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = image.ScanLine(y);
        for (int i = 0; i < 3 * kWidth; ++i) row[i] = i / 70 + y / 20 * (i % 3 + 1) + random() % 4;
    }
    return image;
}

Bytes SceneFile() {
    TPNGPicture picture;
    picture.Assign(Scene());
    TMemoryStream out;
    picture.SaveToStream(out);
    return out.Take();
}

void ReadOurs(ByteSpan file) {
    SpanStream in(file);
    TPNGPicture picture;
    picture.LoadFromStream(in);
}

/// libpng at its best for this work: one read of every row straight into the pixels.
Bytes ReadRowsWithLibpng(ByteSpan file, bool bgr) {
    struct Source {
        ByteSpan bytes;
        size_t at = 0;
    } source{file};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &source, [](png_structp self, png_bytep data, size_t count) {
        auto& from = *static_cast<Source*>(png_get_io_ptr(self));
        if (count > from.bytes.size() - from.at) png_error(self, "cut");
        std::memcpy(data, from.bytes.data() + from.at, count);
        from.at += count;
    });
    png_read_info(png, info);
    if (bgr) png_set_bgr(png);
    const size_t row_length = png_get_rowbytes(png, info), height = png_get_image_height(png, info);
    Bytes pixels(row_length * height);
    for (size_t y = 0; y < height; ++y) png_read_row(png, pixels.data() + row_length * y, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels;
}

void ReadPeer(ByteSpan file) { ReadRowsWithLibpng(file, /*bgr=*/true); }

/// A libpng writer into `out`, of the scene's size, with the same filter, level and strategy as the picture's
/// defaults, and with a gamma chunk when `gamma` is set.
png_structp NewWriter(TStream& out, png_infop& info, int depth, bool gamma = false) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp self, png_bytep data, size_t count) {
            static_cast<TStream*>(png_get_io_ptr(self))->WriteBuffer(data, count);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, kWidth, kHeight, depth, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, 0, 0);
    // The gamma that turns samples into levels that several of them share.
    if (gamma) png_set_gAMA_fixed(png, info, 100000);
    png_set_filter(png, 0, PNG_FILTER_SUB);
    png_set_compression_level(png, 7);
    png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
    png_set_compression_buffer_size(png, 65535);
    png_write_info(png, info);
    return png;
}

void WritePeer(const TBitmap& image, TStream& out) {
    png_infop info = nullptr;
    png_structp png = NewWriter(out, info, 8);
    png_set_bgr(png);
    for (int y = 0; y < image.Height(); ++y) png_write_row(png, image.ScanLine(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

/// The scene with a gamma chunk, at 16 or 8 bits a sample, which the picture cannot hold as the file does.
Bytes GammaSceneFile(int depth) {
    const TBitmap scene = Scene();
    TMemoryStream out;
    png_infop info = nullptr;
    png_structp png = NewWriter(out, info, depth, /*gamma=*/true);
    // Samples in the order of this machine.
    if (depth == 16) png_set_swap(png);
    std::vector<uint16_t> row(3 * kWidth);
    for (int y = 0; y < kHeight; ++y) {
        const uint8_t* pixels = scene.ScanLine(y);
        if (depth == 8) {
            png_write_row(png, pixels);
            continue;
        }
        for (int i = 0; i < 3 * kWidth; ++i) row[i] = uint16_t(pixels[i] << 8 | (i * 7 + y) % 256);
        png_write_row(png, reinterpret_cast<png_bytep>(row.data()));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out.Take();
}

/// libpng reads every row and writes it again.
void CopyPeer(ByteSpan file, TStream& out, int depth) {
    const Bytes pixels = ReadRowsWithLibpng(file, /*bgr=*/false);
    png_infop info = nullptr;
    png_structp png = NewWriter(out, info, depth, /*gamma=*/true);
    const size_t row_length = pixels.size() / kHeight;
    for (int y = 0; y < kHeight; ++y) png_write_row(png, pixels.data() + row_length * y);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

void CopyOurs(ByteSpan file, TStream& out) {
    SpanStream in(file);
    TPNGPicture picture;
    picture.LoadFromStream(in);
    picture.SaveToStream(out);
}

double GammaCopyTime(int depth) {
    const Bytes file = GammaSceneFile(depth);
    CountingStream out;
    return bench::TimeRatio([&] { CopyOurs(file, out); }, [&] { CopyPeer(file, out, depth); }, 3);
}

double GammaCopyMemory(int depth) {
    const Bytes file = GammaSceneFile(depth);
    CountingStream out;
    return bench::PeakMemoryOf([&] { CopyOurs(file, out); }) / bench::PeakMemoryOf([&] { CopyPeer(file, out, depth); });
}

double ReadTime() {
    const Bytes file = SceneFile();
    return bench::TimeRatio([&] { ReadOurs(file); }, [&] { ReadPeer(file); });
}

double WriteTime() {
    const TBitmap scene = Scene();
    TPNGPicture picture;
    picture.Assign(scene);
    CountingStream out;
    return bench::TimeRatio([&] { picture.SaveToStream(out); }, [&] { WritePeer(scene, out); }, 3);
}

double ReadMemory() {
    const Bytes file = SceneFile();
    return bench::PeakMemoryOf([&] { ReadOurs(file); }) / kPixelBytes;
}

double WriteMemory() {
    const Bytes file = SceneFile();
    return bench::PeakMemoryOf([&] {
               SpanStream in(file);
               TPNGPicture picture;
               picture.LoadFromStream(in);
               CountingStream out;
               picture.SaveToStream(out);
           }) /
           kPixelBytes;
}

std::vector<bench::Comparison> Comparisons() {
    return {
        {"PNG picture, 24 megapixels, read: time / libpng", 1.2, ReadTime},
        {"PNG picture, 24 megapixels, write: time / libpng", 1.2, WriteTime},
        {"PNG picture, 24 megapixels, read: peak memory / pixels", 1.25, ReadMemory},
        {"PNG picture, 24 megapixels, write: peak memory / pixels", 1.25, WriteMemory},
        {"PNG picture, 24 megapixels of 16-bit RGB with a gamma, load and save: time / libpng", 1.2,
         [] { return GammaCopyTime(16); }},
        {"PNG picture, 24 megapixels of 16-bit RGB with a gamma, load and save: peak memory / libpng", 1.6,
         [] { return GammaCopyMemory(16); }},
        {"PNG picture, 24 megapixels of 8-bit RGB with a gamma, load and save: time / libpng", 1.2,
         [] { return GammaCopyTime(8); }},
        {"PNG picture, 24 megapixels of 8-bit RGB with a gamma, load and save: peak memory / libpng", 1.6,
         [] { return GammaCopyMemory(8); }},
    };
}

}  // namespace
}  // namespace reelpost::picture

int main(int argc, char** argv) {
    return reelpost::bench::RunComparisons(argc, argv, reelpost::picture::Comparisons());
}
