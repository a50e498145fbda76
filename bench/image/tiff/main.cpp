#include <tiffio.h>

#include <random>

#include "image/codecs/tiff/tiff.h"
#include "image/core/pixels/bits.h"
#include "support/comparison.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

constexpr int kWidth = 6000, kHeight = 4000;

struct Case {
    std::string name;
    TTIFFCompression compression;
    int tag;

    bool Bilevel() const { return compression == tcG4Fax; }
};

/// Gradients with a little noise, and a flat band.
TRasterBitmap Photograph() {
    TRasterBitmap image(kWidth, kHeight, ra24RGB);
    std::minstd_rand random;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth * 7 / 8; ++x)
            image.SetPixelRGB(x, y, MakeRGB(x / 24 + random() % 4, y / 16 + random() % 4, (x + y) / 40 + random() % 4));
    }
    return image;
}

/// Lines of slanted strokes, like text.
TRasterBitmap Document() {
    TRasterBitmap image(kWidth, kHeight, ra1g);
    image.FillWithValue(1);
    std::minstd_rand random;
    for (int top = 0; top + 60 < kHeight; top += 60) {
        for (int x = 100; x < kWidth - 100; x += 8 + random() % 40) {
            const int height = 10 + random() % 30, slant = 2 + random() % 8;
            for (int y = 0; y < height; ++y)
                FillBits(image.RowPointer(top + y), x + y / slant, 4 + random() % 2, false);
        }
    }
    return image;
}

/// Both sides work on a file and on a whole image in memory.
class Trial {
public:
    explicit Trial(const Case& test) : case_(test), image_(test.Bilevel() ? Document() : Photograph()) { Write(); }

    double PixelSize() const { return double(image_.RowLength()) * kHeight; }

    void Write() const {
        TFileStream file(path_, fmCreate);
        TIOParamsVals params;
        TProgressRecord progress;
        params.TIFFCompression = case_.compression;
        if (case_.Bilevel()) params.BitsPerSample = params.SamplesPerPixel = 1;
        WriteTIFFStream(file, &image_, params, progress);
        if (progress.Aborted()) throw Exception("Writing failed");
    }

    void Read() const {
        TFileStream file(path_, fmOpenRead);
        TRasterBitmap image;
        TIOParamsVals params;
        TProgressRecord progress;
        std::optional<TRasterMask> mask;
        ReadTIFFStream(file, image, params, progress, mask);
        if (progress.Aborted()) throw Exception("Reading failed");
    }

    void PeerWrite() const {
        const auto file = Open("w");
        TIFFSetField(file.get(), TIFFTAG_IMAGEWIDTH, kWidth);
        TIFFSetField(file.get(), TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(file.get(), TIFFTAG_BITSPERSAMPLE, case_.Bilevel() ? 1 : 8);
        TIFFSetField(file.get(), TIFFTAG_SAMPLESPERPIXEL, image_.ChannelCount());
        TIFFSetField(file.get(), TIFFTAG_PHOTOMETRIC, case_.Bilevel() ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
        TIFFSetField(file.get(), TIFFTAG_ROWSPERSTRIP, 512 * 1024 / image_.RowLength());
        TIFFSetField(file.get(), TIFFTAG_COMPRESSION, case_.tag);
        if (case_.compression == tcLZW) TIFFSetField(file.get(), TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        Bytes row(image_.RowLength());
        for (int y = 0; y < kHeight; ++y) {
            // The predictor works in place.
            std::copy_n(image_.RowPointer(y), row.size(), row.data());
            if (TIFFWriteScanline(file.get(), row.data(), y, 0) < 0) throw Exception("The peer failed to write");
        }
    }

    void PeerRead() const {
        const auto file = Open("r");
        TRasterBitmap image(kWidth, kHeight, image_.PixelFormat());
        for (int y = 0; y < kHeight; ++y) {
            if (TIFFReadScanline(file.get(), image.RowPointer(y), y, 0) < 0) throw Exception("The peer failed to read");
        }
    }

private:
    std::unique_ptr<TIFF, void (*)(TIFF*)> Open(const char* mode) const {
        TIFF* file = TIFFOpen(path_.c_str(), mode);
        if (!file) throw Exception("The peer failed to open the file");
        return {file, TIFFClose};
    }

    Case case_;
    TRasterBitmap image_;
    test::TempFolder folder_;
    Path path_ = folder_ / "image.tif";
};

std::vector<bench::Comparison> Comparisons() {
    std::vector<bench::Comparison> all;
    for (const Case& test : {Case{"LZW", tcLZW, COMPRESSION_LZW}, Case{"PackBits", tcPackBits, COMPRESSION_PACKBITS},
                             Case{"Group 4", tcG4Fax, COMPRESSION_CCITTFAX4}}) {
        const auto time = [=](auto ours, auto peer) {
            return [=] {
                const Trial trial(test);
                return bench::TimeRatio([&] { (trial.*ours)(); }, [&] { (trial.*peer)(); });
            };
        };
        all.push_back({"TIFF " + test.name + ", reading: time / libtiff", test.compression == tcPackBits ? 1.0 : 1.2,
                       time(&Trial::Read, &Trial::PeerRead)});
        all.push_back({"TIFF " + test.name + ", writing: time / libtiff", 1.2, time(&Trial::Write, &Trial::PeerWrite)});
        all.push_back({"TIFF " + test.name + ", reading: peak memory / pixels", 1.25, [=] {
                           const Trial trial(test);
                           return bench::PeakMemoryOf([&] { trial.Read(); }) / trial.PixelSize();
                       }});
    }
    return all;
}

}  // namespace
}  // namespace reelpost::image

int main(int argc, char** argv) {
    TIFFSetWarningHandler(nullptr);
    return reelpost::bench::RunComparisons(argc, argv, reelpost::image::Comparisons());
}
