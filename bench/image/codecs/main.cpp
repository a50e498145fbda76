#include <random>

#include "image/codecs/bmp/bmp.h"
#include "image/codecs/gif/gif.h"
#include "image/codecs/jpeg/jpeg.h"
#include "image/codecs/png/png.h"
#include "image/core/support/nul_stream.h"
#include "peers.h"
#include "support/comparison.h"

namespace reelpost::image {
namespace {

constexpr int kWidth = 6000, kHeight = 4000;

/// Gradients with some grain, as in a photograph.
TRasterBitmap Scene(TRasterPixelFormat format) {
    TRasterBitmap image(kWidth, kHeight, format);
    for (int i = 0; i < 256; ++i) image.SetPaletteEntry(i, MakeRGB(i, 255 - i, 80));
    std::minstd_rand random;
    const int channels = image.ChannelCount();
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = image.RowPointer(y);
        for (int i = 0; i < kWidth * channels; ++i) row[i] = i / 70 + y / 20 * (i % channels + 1) + random() % 4;
    }
    return image;
}

using Read = void (*)(TStream&, TRasterBitmap&, TIOParamsVals&, TProgressRecord&);
using Write = void (*)(TStream&, const TRasterBitmap&, TIOParamsVals&, TProgressRecord&);

struct Format {
    std::string name;
    TRasterPixelFormat pixels;
    Read read;
    Write write;
    std::string peer;
    double at_most = 0;
    void (*peer_read)(ByteSpan) = nullptr;
    void (*peer_write)(const TRasterBitmap&, TStream&) = nullptr;

    void Save(const TRasterBitmap& image, TStream& out) const {
        TIOParamsVals params;
        // giflib stumbles over a comment extension that is empty.
        params.GIFComments = {"Scene"};
        TProgressRecord progress;
        write(out, image, params, progress);
        if (progress.Aborted()) throw Exception("Writing failed");
    }

    void Load(ByteSpan file, bool native) const {
        ViewStream in(file);
        TRasterBitmap image;
        TIOParamsVals params;
        params.NativePixelFormat = native;
        TProgressRecord progress;
        read(in, image, params, progress);
        if (progress.Aborted()) throw Exception("Reading failed");
    }

    Bytes SceneFile() const {
        TMemoryStream out;
        Save(Scene(pixels), out);
        return out.Take();
    }
};

double ReadTime(const Format& format) {
    const Bytes file = format.SceneFile();
    return bench::TimeRatio([&] { format.Load(file, /*native=*/true); }, [&] { format.peer_read(file); });
}

double WriteTime(const Format& format) {
    const TRasterBitmap image = Scene(format.pixels);
    TNulStream out;
    return bench::TimeRatio([&] { format.Save(image, out); }, [&] { format.peer_write(image, out); }, 3);
}

double ReadMemory(const Format& format) {
    const Bytes file = format.SceneFile();
    return bench::PeakMemoryOf([&] { format.Load(file, /*native=*/false); }) / (3.0 * kWidth * kHeight);
}

double WriteMemory(const Format& format) {
    TNulStream out;
    const double bytes = bench::PeakMemoryOf([&] { format.Save(Scene(format.pixels), out); });
    return bytes / (CalcRowLen(kWidth, BitCountOf(format.pixels)) * kHeight);
}

std::vector<bench::Comparison> Comparisons() {
    const Format formats[] = {
        {"JPEG", ra24RGB, [](auto&... all) { ReadJpegStream(all...); }, [](auto&... all) { WriteJpegStream(all...); },
         "libjpeg-turbo", 1.1, peer::ReadJpeg, peer::WriteJpeg},
        {"PNG", ra24RGB, [](auto&... all) { ReadPNGStream(all...); }, [](auto&... all) { WritePNGStream(all...); },
         "libpng", 1.1, peer::ReadPng, peer::WritePng},
        {"GIF", ra8p, [](auto&... all) { ReadGIFStream(all...); }, WriteGIFStream, "giflib", 1, peer::ReadGif,
         peer::WriteGif},
        {"BMP", ra24RGB, [](auto&... all) { ReadBMPStream(all...); }, [](auto&... all) { WriteBMPStream(all...); }},
    };
    std::vector<bench::Comparison> list;
    for (const Format& format : formats) {
        const auto add = [&](const std::string& what, double at_most, double (*measure)(const Format&)) {
            list.push_back({format.name + ", 24 megapixels, " + what, at_most, std::bind_front(measure, format)});
        };
        if (!format.peer.empty()) {
            add("read: time / " + format.peer, format.at_most, ReadTime);
            add("write: time / " + format.peer, format.at_most, WriteTime);
        }
        add("read: peak memory / pixels", 1.25, ReadMemory);
        add("write: peak memory / pixels", 1.25, WriteMemory);
    }
    return list;
}

}  // namespace
}  // namespace reelpost::image

int main(int argc, char** argv) { return reelpost::bench::RunComparisons(argc, argv, reelpost::image::Comparisons()); }
