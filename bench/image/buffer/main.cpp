#include <numeric>
#include <random>

#include "image/core/resample/resample.h"
#include "support/command.h"
#include "support/comparison.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

using Command = std::vector<std::string>;

/// Resident memory as a share of 100 MB.
double GigabyteInTemporaryFile() {
    const double bytes = bench::PeakMemoryOf([] {
        TRasterBitmap image;
        image.MemoryThreshold = 0;
        image.Reallocate(20000, 18000, ra24RGB);
        if (image.Location() != raFile) throw Exception("No temporary file could be made");
        image.FillWithValue(RGB(1, 2, 3));
        int64_t sum = 0;
        for (int y = 0; y < image.Height(); ++y) {
            const uint8_t* row = std::as_const(image).RowPointer(y);
            sum += std::accumulate(row, row + image.RowLength(), 0);
        }
        if (sum != int64_t{6} * image.Width() * image.Height()) throw Exception("The pixels read back differently");
    });
    return bytes / 100e6;
}

TRasterBitmap Noise(int width, int height) {
    TRasterBitmap image(width, height, ra24RGB);
    std::minstd_rand random;
    for (int y = 0; y < height; ++y) std::generate_n(image.RowPointer(y), 3 * width, std::ref(random));
    return image;
}

std::string PpmOf(const TRasterBitmap& image) {
    std::string file = "P6 " + std::to_string(image.Width()) + " " + std::to_string(image.Height()) + " 255\n";
    for (int y = 0; y < image.Height(); ++y) file.append(image.Row<char>(y), 3 * image.Width());
    return file;
}

/// The peer reads its own memory-mapped format, and the time that it takes for a tiny image is not held against it.
double LanczosRatio(const std::string& extension, Command (*import)(std::string, std::string),
                    Command (*reduce)(std::string, std::string)) {
    const test::TempFolder folder;
    const TRasterBitmap source = Noise(6000, 4000);
    const auto ours = [&] {
        TRasterBitmap target(1500, 1000, ra24RGB);
        ResampleFiltered(source, target, rfLanczos3);
    };
    const auto peer_per_ours = [&](const TRasterBitmap& image) {
        const std::string input = folder / ("in" + extension), output = folder / ("out" + extension);
        test::OutputOf(import(folder.Write("in.ppm", PpmOf(image)), input));
        return 1 / bench::TimeRatio(ours, [&] { test::OutputOf(reduce(input, output)); });
    };
    return 1 / (peer_per_ours(source) - peer_per_ours(Noise(16, 16)));
}

double LanczosAgainstImageMagick() {
    return LanczosRatio(
        ".mpc",
        [](std::string in, std::string out) {
            return Command{"convert-im6", in, out};
        },
        [](std::string in, std::string out) {
            return Command{"convert-im6", "-limit", "thread", "1", in, "-filter", "Lanczos", "-resize", "25%", out};
        });
}

double LanczosAgainstVips() {
    return LanczosRatio(
        ".v",
        [](std::string in, std::string out) {
            return Command{"vips", "copy", in, out};
        },
        [](std::string in, std::string out) {
            return Command{"vips",     "resize",   in,      out, "0.25",
                           "--kernel", "lanczos3", "--gap", "0", "--vips-concurrency=1"};
        });
}

}  // namespace
}  // namespace reelpost::image

int main(int argc, char** argv) {
    using namespace reelpost::image;
    return reelpost::bench::RunComparisons(
        argc, argv,
        {
            {"1 GB image in a temporary file: resident memory / 100 MB", 1, GigabyteInTemporaryFile},
            {"Lanczos3, 6000 x 4000 to a quarter: time / ImageMagick", 1.0 / 3, LanczosAgainstImageMagick},
            {"Lanczos3, 6000 x 4000 to a quarter: time / libvips", 1.25, LanczosAgainstVips},
        });
}
