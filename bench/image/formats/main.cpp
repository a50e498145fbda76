// The formats whose peers are programs: ImageMagick's convert and dcmtk's dcm2pnm, their start-up subtracted.
#include <chrono>
#include <random>

#include "image/codecs/dicom/dicom.h"
#include "image/codecs/jpeg2000/jpeg2000.h"
#include "image/codecs/pcx/pcx.h"
#include "image/codecs/psd/psd.h"
#include "image/codecs/pxm/pxm.h"
#include "image/codecs/targa/targa.h"
#include "image/core/settings.h"
#include "image/core/support/nul_stream.h"
#include "openjpeg_peer.h"
#include "platform/base/byte_writer.h"
#include "platform/base/memory_stream.h"
#include "support/command.h"
#include "support/comparison.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

using namespace std::literals;

constexpr int kWidth = 6000, kHeight = 4000;
constexpr int kRounds = 5;

/// Gradients with some grain, as in a photograph.
TRasterBitmap Scene() {
    TRasterBitmap image(kWidth, kHeight, ra24RGB);
    std::minstd_rand random;
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = image.RowPointer(y);
        for (int i = 0; i < kWidth * 3; ++i) row[i] = i / 70 + y / 20 * (i % 3 + 1) + random() % 4;
    }
    return image;
}

double SecondsOfCommand(const std::vector<std::string>& arguments) {
    const auto start = std::chrono::steady_clock::now();
    const test::CommandResult result = test::RunCommand(arguments);
    if (result.status != 0) throw std::runtime_error(arguments.front() + " failed: " + result.errors);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double BestSecondsOfCommand(const std::vector<std::string>& arguments) {
    double best = INFINITY;
    for (int round = 0; round < kRounds; ++round) best = std::min(best, SecondsOfCommand(arguments));
    return best;
}

template <typename Work>
double BestSeconds(Work work) {
    double best = INFINITY;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

using Read = void (*)(TStream&, TRasterBitmap&, TIOParamsVals&, TProgressRecord&);
using Write = void (*)(TStream&, const TRasterBitmap&, TIOParamsVals&, TProgressRecord&);

struct Format {
    std::string name, magick;
    Read read;
    Write write;

    Bytes Encode(const TRasterBitmap& image) const {
        TMemoryStream out;
        TIOParamsVals params;
        TProgressRecord progress;
        write(out, image, params, progress);
        if (progress.Aborted()) throw Exception("Writing failed");
        return out.Take();
    }

    void Decode(ByteSpan file) const {
        ViewStream in(file);
        TRasterBitmap image;
        TIOParamsVals params;
        TProgressRecord progress;
        read(in, image, params, progress);
        if (progress.Aborted()) throw Exception("Reading failed");
    }
};

struct Files {
    test::TempFolder folder;
    TRasterBitmap scene = Scene();
    Path scene_ppm, tiny_ppm;

    Files() {
        std::string ppm = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
        for (int y = 0; y < kHeight; ++y) {
            const uint8_t* row = scene.RowPointer(y);
            for (int x = 0; x < kWidth; ++x) ppm += {char(row[3 * x + 2]), char(row[3 * x + 1]), char(row[3 * x])};
        }
        scene_ppm = folder.Write("scene.ppm", ppm);
        tiny_ppm = folder.Write("tiny.ppm", "P6\n1 1\n255\n\0\0\0"s);
    }
};

Files& SharedFiles() {
    static Files files;
    return files;
}

/// What convert takes to start and end, reading a one-pixel file and writing nothing.
double MagickStartUp() {
    static const double seconds = BestSecondsOfCommand({"convert-im6", SharedFiles().tiny_ppm, "null:"});
    return seconds;
}

double ReadRatio(const Format& format) {
    Files& files = SharedFiles();
    const Bytes file = format.Encode(files.scene);
    const Path path = files.folder.Write("scene." + format.magick, AsText(file));
    const double peer =
        BestSecondsOfCommand({"convert-im6", format.magick + ":" + path.string(), "null:"}) - MagickStartUp();
    return BestSeconds([&] { format.Decode(file); }) / peer;
}

double WriteRatio(const Format& format) {
    Files& files = SharedFiles();
    const Path out = files.folder / ("out." + format.magick);
    // Reading the scene is part of both commands, and so drops out with the start-up.
    const double peer = BestSecondsOfCommand({"convert-im6", files.scene_ppm, format.magick + ":" + out.string()}) -
                        BestSecondsOfCommand({"convert-im6", files.scene_ppm, "null:"});
    TNulStream sink;
    return BestSeconds([&] {
               TIOParamsVals params;
               TProgressRecord progress;
               format.write(sink, files.scene, params, progress);
           }) /
           peer;
}

double ReadMemory(const Format& format) {
    const Bytes file = format.Encode(SharedFiles().scene);
    return bench::PeakMemoryOf([&] { format.Decode(file); }) / (3.0 * kWidth * kHeight);
}

double WriteMemory(const Format& format) {
    TNulStream sink;
    return bench::PeakMemoryOf([&] {
               TIOParamsVals params;
               TProgressRecord progress;
               format.write(sink, SharedFiles().scene, params, progress);
           }) /
           (3.0 * kWidth * kHeight);
}

/// A 16-bit grey CT slice of 24 megapixels, uncompressed in explicit little-endian form.
Bytes DicomScene() {
    ByteWriter out;
    out.WriteZeros(128);
    out.WriteText("DICM");
    const auto element = [&](uint16_t group, uint16_t number, std::string_view vr, ByteSpan value) {
        out.Write<uint16_t>(group);
        out.Write<uint16_t>(number);
        out.WriteText(vr);
        if (vr == "OW") {
            out.Write<uint16_t>(0);
            out.Write<uint32_t>(value.size());
        } else {
            out.Write<uint16_t>(value.size());
        }
        out.WriteBytes(value);
    };
    const auto text = [&](uint16_t group, uint16_t number, std::string_view vr, std::string value) {
        if (value.size() % 2 != 0) value += vr == "UI" ? '\0' : ' ';
        element(group, number, vr, AsBytes(value));
    };
    const auto word = [&](uint16_t number, uint16_t value) {
        const uint8_t bytes[] = {uint8_t(value), uint8_t(value >> 8)};
        element(0x0028, number, "US", bytes);
    };
    text(0x0002, 0x0010, "UI", "1.2.840.10008.1.2.1");
    text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7");
    text(0x0008, 0x0018, "UI", "1.2.3.4.5");
    word(0x0002, 1);
    text(0x0028, 0x0004, "CS", "MONOCHROME2");
    word(0x0010, kHeight);
    word(0x0011, kWidth);
    word(0x0100, 16);
    word(0x0101, 12);
    word(0x0102, 11);
    word(0x0103, 0);
    text(0x0028, 0x1052, "DS", "-1024");
    text(0x0028, 0x1053, "DS", "1");
    Bytes pixels(size_t{2} * kWidth * kHeight);
    std::minstd_rand random;
    for (size_t i = 0; i < pixels.size(); i += 2) {
        const uint16_t value = (i / 2 % kWidth + i / 2 / kWidth) % 4000 + random() % 64;
        pixels[i] = uint8_t(value);
        pixels[i + 1] = uint8_t(value >> 8);
    }
    element(0x7FE0, 0x0010, "OW", pixels);
    return out.Take();
}

void DecodeDicom(ByteSpan file) {
    const Format dicom{
        "DICOM", "dcm",
        [](auto& in, auto& image, auto& params, auto& progress) { ReadDICOMStream(in, params, image, progress); },
        nullptr};
    dicom.Decode(file);
}

double DicomReadRatio() {
    Files& files = SharedFiles();
    const Bytes file = DicomScene();
    const Path path = files.folder.Write("scene.dcm", AsText(file));
    const double peer = BestSecondsOfCommand({"dcm2pnm", "+Wm", path, files.folder / "scene.pgm"});
    return BestSeconds([&] { DecodeDicom(file); }) / peer;
}

double DicomReadMemory() {
    const Bytes file = DicomScene();
    return bench::PeakMemoryOf([&] { DecodeDicom(file); }) / (2.0 * kWidth * kHeight);
}

/// Lets images keep in memory four bytes a pixel of the scene, which holds its pixels but not the library's planes
/// for all of them at once.
struct LittleMemory {
    LittleMemory() { MemoryThresholdOverride = int64_t{4} * kWidth * kHeight; }
    ~LittleMemory() { MemoryThresholdOverride = -1; }
};

/// Lossless, as OpenJPEG's own defaults have it.
Bytes J2000Scene() {
    TMemoryStream out;
    TIOParamsVals params;
    TProgressRecord progress;
    WriteJ2000Stream(out, SharedFiles().scene, params, progress, j2FileFormat);
    if (progress.Aborted()) throw Exception("Writing failed");
    return out.Take();
}

void DecodeJ2000(ByteSpan file) {
    const Format j2000{"JPEG 2000", "jp2", [](auto&... all) { ReadJ2000Stream(all...); }, nullptr};
    j2000.Decode(file);
}

// Both use every core, so they take turns, each going first as often, on a machine whose load changes.
double J2000WriteRatio() {
    return bench::AlternatingTimeRatio([] { J2000Scene(); }, [] { peer::WriteJ2000(SharedFiles().scene); }, 6, [] {});
}

std::vector<bench::Comparison> Comparisons() {
    const Format formats[] = {
        {"PCX", "pcx",
         [](auto& in, auto& image, auto& params, auto& progress) {
             ReadPCXStream(in, image, params, in.Size(), progress);
         },
         WritePCXStream},
        {"Targa", "tga", [](auto&... all) { ReadTGAStream(all...); }, WriteTGAStream},
        {"PSD", "psd",
         [](auto& in, auto& image, auto& params, auto& progress) { ReadPSDStream(in, &image, params, progress); },
         [](auto& out, auto& image, auto& params, auto& progress) {
             WritePSDStream(out, params, progress, {}, image);
         }},
        {"PXM", "ppm", [](auto&... all) { ReadPXMStream(all...); }, WritePXMStream},
    };
    std::vector<bench::Comparison> list;
    for (const Format& format : formats) {
        const auto add = [&](const std::string& what, double at_most, double (*measure)(const Format&)) {
            list.push_back({format.name + ", 24 megapixels, " + what, at_most, std::bind_front(measure, format)});
        };
        add("read: time / ImageMagick", 0.5, ReadRatio);
        add("write: time / ImageMagick", 0.5, WriteRatio);
        add("read: peak memory / pixels", 1.25, ReadMemory);
        add("write: peak memory / pixels", 1.25, WriteMemory);
    }
    list.push_back({"JPEG 2000, 24 megapixels, write: time / OpenJPEG", 1.1, J2000WriteRatio});
    // What no reader through OpenJPEG can go below: the pixels, and what the library holds to decode the first row
    // of a single tile, its own copy of the code stream among it, or the whole tile at once.
    const auto add_floor = [&](const std::string& what, int band_rows, int bands) {
        list.push_back(
            {"JPEG 2000, 24 megapixels, read: pixels and OpenJPEG's peak memory for " + what + " / pixels", 1.25, [=] {
                 const Bytes file = J2000Scene();
                 return 1 + bench::PeakMemoryOf([&] { peer::ReadJ2000(file, band_rows, bands); }) /
                                (3.0 * kWidth * kHeight);
             }});
    };
    add_floor("one row", 1, 1);
    add_floor("the whole", 0, 0);
    // A single tile is decoded at once where memory allows, as OpenJPEG alone does; tiles a few at a time.
    const auto add_file = [&](const std::string& name, int tile, float ratio) {
        const auto file = [=] {
            return tile == 0 && ratio == 0 ? J2000Scene() : peer::WriteJ2000(SharedFiles().scene, tile, ratio);
        };
        list.push_back({"JPEG 2000 " + name + ", 24 megapixels, read: time / OpenJPEG", tile == 0 ? 1.2 : 1.1, [=] {
                            const Bytes bytes = file();
                            return bench::AlternatingTimeRatio([&] { DecodeJ2000(bytes); },
                                                               [&] { peer::ReadJ2000(bytes); }, 6, [] {});
                        }});
        if (tile == 0) {
            list.push_back({"JPEG 2000 " + name + ", 24 megapixels, read: peak memory / OpenJPEG's", 1.25, [=] {
                                const Bytes bytes = file();
                                return bench::PeakMemoryOf([&] { DecodeJ2000(bytes); }) /
                                       bench::PeakMemoryOf([&] { peer::ReadJ2000(bytes); });
                            }});
        } else {
            list.push_back({"JPEG 2000 " + name + ", 24 megapixels, read: peak memory / pixels", 1.25, [=] {
                                const Bytes bytes = file();
                                return bench::PeakMemoryOf([&] { DecodeJ2000(bytes); }) / (3.0 * kWidth * kHeight);
                            }});
        }
    };
    add_file("lossless", 0, 0);
    add_file("compressed 20 times", 0, 20);
    add_file("in tiles of 1024 pixels", 1024, 0);
    // Where images may keep little memory, a single tile is decoded a band of about a million samples at a time.
    const auto add_banded = [&](const std::string& name, float ratio) {
        const auto file = [=] { return ratio == 0 ? J2000Scene() : peer::WriteJ2000(SharedFiles().scene, 0, ratio); };
        list.push_back(
            {"JPEG 2000 " + name + " in little memory, 24 megapixels, read: time / OpenJPEG in bands of 192 rows", 1.1,
             [=] {
                 const Bytes bytes = file();
                 const LittleMemory little;
                 return bench::AlternatingTimeRatio([&] { DecodeJ2000(bytes); }, [&] { peer::ReadJ2000(bytes, 192); },
                                                    6, [] {});
             }});
        list.push_back(
            {"JPEG 2000 " + name + " in little memory, 24 megapixels, read: peak memory / pixels", 1.25, [=] {
                 const Bytes bytes = file();
                 const LittleMemory little;
                 return bench::PeakMemoryOf([&] { DecodeJ2000(bytes); }) / (3.0 * kWidth * kHeight);
             }});
    };
    add_banded("lossless", 0);
    add_banded("compressed 20 times", 20);
    list.push_back({"DICOM, 24 megapixels of 16 bits, read: time / dcm2pnm", 1.0, DicomReadRatio});
    list.push_back({"DICOM, 24 megapixels of 16 bits, read: peak memory / pixels", 1.25, DicomReadMemory});
    return list;
}

}  // namespace
}  // namespace reelpost::image

int main(int argc, char** argv) { return reelpost::bench::RunComparisons(argc, argv, reelpost::image::Comparisons()); }
