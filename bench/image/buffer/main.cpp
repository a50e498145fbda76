#include <numeric>
#include <random>

#include "image/core/resample/methods.h"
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

/// What a photograph holds: broad smooth light, sharp edges between objects, fine texture and a little grain.
TRasterBitmap Photograph(int width, int height) {
    TRasterBitmap image(width, height, ra24RGB);
    std::minstd_rand random;
    std::uniform_real_distribution<double> unit(0, 1);
    struct Disc {
        double x, y, radius;
        TRGB color;
    };
    std::vector<Disc> discs(12);
    for (Disc& disc : discs) {
        disc = {unit(random) * width, unit(random) * height, (0.05 + 0.2 * unit(random)) * height,
                MakeRGB(random() % 256, random() % 256, random() % 256)};
    }
    for (int y = 0; y < height; ++y) {
        TRGB* row = image.Row<TRGB>(y);
        for (int x = 0; x < width; ++x) {
            const double light = 0.5 + 0.25 * std::sin(x * 0.0011 + y * 0.0007) +
                                 0.1 * std::sin(x * 0.013) * std::cos(y * 0.017) + 0.05 * std::sin((x + 3 * y) * 0.21);
            TRGB color = MakeRGB(120, 140, 170);
            for (const Disc& disc : discs) {
                if ((x - disc.x) * (x - disc.x) + (y - disc.y) * (y - disc.y) < disc.radius * disc.radius)
                    color = disc.color;
            }
            const auto level = [&](uint8_t channel) {
                return static_cast<uint8_t>(std::clamp<int>(channel * light * 1.4 + random() % 9 - 4, 0, 255));
            };
            row[x] = MakeRGB(level(color.R), level(color.G), level(color.B));
        }
    }
    return image;
}

std::string PpmOf(const TRasterBitmap& image) {
    std::string file = "P6 " + std::to_string(image.Width()) + " " + std::to_string(image.Height()) + " 255\n";
    for (int y = 0; y < image.Height(); ++y) file.append(image.Row<char>(y), 3 * image.Width());
    return file;
}

/// A 24-megapixel image to a quarter, on as many threads as are given, or on all the cores.
void OurLanczos(const TRasterBitmap& source, unsigned threads = DefaultThreadCount()) {
    TRasterBitmap target(source.Width() / 4, source.Height() / 4, ra24RGB);
    ResampleWithKernel(source, target, rfLanczos3, {}, threads);
}

/// The same image for a peer, in a file of its own format, and a tiny one whose cost is not held against it.
struct PeerImages {
    PeerImages(const TRasterBitmap& image, const std::string& extension, Command (*import)(std::string, std::string))
        : large(folder / ("large" + extension)),
          tiny(folder / ("tiny" + extension)),
          output(folder / ("out" + extension)) {
        test::OutputOf(import(folder.Write("large.ppm", PpmOf(image)), large));
        test::OutputOf(import(folder.Write("tiny.ppm", PpmOf(Noise(16, 16))), tiny));
    }

    const test::TempFolder folder;
    const std::string large, tiny, output;
};

/// The peer reads its own memory-mapped format; the time that it takes for a tiny image is not held against it.
double LanczosRatio(const TRasterBitmap& source, const std::function<void()>& ours, const std::string& extension,
                    Command (*import)(std::string, std::string), Command (*reduce)(std::string, std::string)) {
    const PeerImages images(source, extension, import);
    const auto peer_per_ours = [&](const std::string& input) {
        return 1 / bench::TimeRatio(ours, [&] { test::OutputOf(reduce(input, images.output)); });
    };
    return 1 / (peer_per_ours(images.large) - peer_per_ours(images.tiny));
}

Command ImportToImageMagick(std::string in, std::string out) { return {"convert-im6", in, out}; }

Command ReduceWithImageMagick(std::string in, std::string out) {
    return {"convert-im6", "-limit", "thread", "1", in, "-filter", "Lanczos", "-resize", "25%", out};
}

Command ImportToVips(std::string in, std::string out) { return {"vips", "copy", in, out}; }

// A gap of 0 keeps libvips from shrinking by whole blocks first, which would give a different picture.
Command ReduceWithVips(std::string in, std::string out) {
    return {"vips", "resize", in, out, "0.25", "--kernel", "lanczos3", "--gap", "0"};
}

Command ReduceWithVipsAlone(std::string in, std::string out) {
    Command command = ReduceWithVips(in, out);
    command.push_back("--vips-concurrency=1");
    return command;
}

const TRasterBitmap& NoiseImage() {
    static const TRasterBitmap image = Noise(6000, 4000);
    return image;
}

const TRasterBitmap& PhotographImage() {
    static const TRasterBitmap image = Photograph(6000, 4000);
    return image;
}

double LanczosAgainstImageMagick() {
    return LanczosRatio(
        NoiseImage(), [] { OurLanczos(NoiseImage()); }, ".mpc", ImportToImageMagick, ReduceWithImageMagick);
}

double LanczosAgainstVips(const TRasterBitmap& image, unsigned threads, Command (*reduce)(std::string, std::string)) {
    return LanczosRatio(
        image, [&] { OurLanczos(image, threads); }, ".v", ImportToVips, reduce);
}

/// What the work adds to a program that holds the source: ours in memory, the peer in its mapped file. The peer's
/// peak with a tiny image is what its program needs for itself.
double LanczosMemoryAgainstVips() {
    const TRasterBitmap& source = PhotographImage();
    const double ours = bench::PeakMemoryOf([&] { OurLanczos(source); });
    const PeerImages images(PhotographImage(), ".v", ImportToVips);
    const double peer = bench::PeakMemoryOfCommand(ReduceWithVips(images.large, images.output)) -
                        bench::PeakMemoryOfCommand(ReduceWithVips(images.tiny, images.output));
    return ours / peer;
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
            {"Lanczos3, 6000 x 4000 to a quarter: time / libvips", 1.25,
             [] { return LanczosAgainstVips(NoiseImage(), DefaultThreadCount(), ReduceWithVipsAlone); }},
            {"Lanczos3, noise to a quarter: time / libvips at its default threads", 0.8,
             [] { return LanczosAgainstVips(NoiseImage(), DefaultThreadCount(), ReduceWithVips); }},
            {"Lanczos3, photograph to a quarter: time / libvips at its default threads", 0.8,
             [] { return LanczosAgainstVips(PhotographImage(), DefaultThreadCount(), ReduceWithVips); }},
            {"Lanczos3, noise to a quarter, one thread each: time / libvips", 0.8,
             [] { return LanczosAgainstVips(NoiseImage(), 1, ReduceWithVipsAlone); }},
            {"Lanczos3, photograph to a quarter, one thread each: time / libvips", 0.8,
             [] { return LanczosAgainstVips(PhotographImage(), 1, ReduceWithVipsAlone); }},
            {"Lanczos3, photograph to a quarter: peak memory / libvips", 1.2, LanczosMemoryAgainstVips},
        });
}
