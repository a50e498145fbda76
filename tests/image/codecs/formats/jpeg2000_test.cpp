#include "image/codecs/jpeg2000/jpeg2000.h"

#include <unistd.h>

#include <fstream>

#include "../../core/buffer/images.h"

#include "image/io/image_io.h"
#include "made_by_others.h"
#include "platform/base/memory_stream.h"
#include "support/command.h"
#include "support/locations.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

using namespace std::string_view_literals;

void Read(Job& job) { ReadJ2000Stream(job.stream, job.bitmap, job.params, job.progress); }

void Save(const Path& path, ByteSpan bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

/// What OpenJPEG's own decoder makes of `file`, seen through ImageMagick; nothing when it refuses the file.
Pixels DecodedByOpenJPEG(ByteSpan file, const std::string& extension) {
    const test::TempFolder folder;
    Save(folder / ("in." + extension), file);
    const test::CommandResult result =
        test::RunCommand({"opj_decompress", "-quiet", "-i", (folder / ("in." + extension)).string(), "-o",
                          (folder / "out.png").string()});
    if (result.status != 0) return {};
    return JudgedPixels("png", ReadFile(folder / "out.png"));
}

/// What `opj_compress` makes of `image` with `options`, with its alpha channel when `alpha` is set.
Bytes MadeByOpenJPEG(const TRasterBitmap& image, const std::vector<std::string>& options, const std::string& extension,
                     bool gray = false, int depth = 8, bool alpha = false) {
    const test::TempFolder folder;
    const Path source = folder / (alpha ? "in.png" : gray ? "in.pgm" : "in.ppm");
    std::vector<std::string> conversion{"-depth", std::to_string(depth)};
    if (alpha && gray) conversion.insert(conversion.begin(), {"-colorspace", "Gray"});
    Save(source, alpha ? MadeByMagickWithAlpha(image, conversion, "png")
                       : MadeByMagick(image, conversion, gray ? "pgm" : "ppm"));
    std::vector<std::string> command{"opj_compress", "-i", source.string(), "-o",
                                     (folder / ("out." + extension)).string()};
    command.insert(command.end(), options.begin(), options.end());
    // Its default of six resolutions needs a larger image.
    if (std::ranges::find(options, "-n") == options.end()) command.insert(command.end(), {"-n", "3"});
    test::OutputOf(command);
    return ReadFile(folder / ("out." + extension));
}

/// The offset of the first `bytes` in `file`.
size_t Find(ByteSpan file, std::string_view bytes) {
    const auto found = std::ranges::search(file, AsBytes(bytes));
    EXPECT_FALSE(found.empty()) << bytes;
    return found.begin() - file.begin();
}

/// A file that `opj_compress` makes with these options.
struct MadeFile {
    const char* name;
    std::vector<std::string> options;
    std::string extension;
    bool gray;
    int depth;
};

TEST(Jpeg2000, ReadsWhatOpenJPEGWritesAsItsDecoderDoes) {
    const TRasterBitmap image = Patchwork(37, 11, 60);
    const MadeFile cases[] = {
        {"lossless file", {}, "jp2", false, 8},
        {"lossless code stream", {}, "j2k", false, 8},
        {"lossy, tiles", {"-r", "20", "-t", "16,16"}, "jp2", false, 8},
        {"grey, resolution order", {"-p", "RLCP", "-n", "2"}, "j2k", true, 8},
        {"grey, 12 bits", {}, "jp2", true, 12},
        {"16 bits", {}, "j2k", false, 16},
    };
    for (const MadeFile& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = MadeByOpenJPEG(image, c.options, c.extension, c.gray, c.depth);
        Job job{TMemoryStream(Copy(file))};
        EXPECT_EQ(IsJP2Stream(job.stream), c.extension == "jp2");
        EXPECT_EQ(IsJ2KStream(job.stream), c.extension == "j2k");
        Read(job);
        EXPECT_FALSE(job.Aborted());
        EXPECT_EQ(job.params.BitsPerSample, c.depth);
        EXPECT_EQ(job.params.SamplesPerPixel, c.gray ? 1 : 3);
        // Deeper samples keep their top eight bits, where the judge rounds.
        EXPECT_LE(LargestDifference(job.Result(), DecodedByOpenJPEG(file, c.extension)), c.depth > 8 ? 1 : 0);
    }
}

Bytes Alphas(const Pixels& pixels) {
    Bytes alphas;
    for (size_t i = 3; i < pixels.size(); i += 4) alphas.push_back(pixels[i]);
    return alphas;
}

// Opacity is the component that the file's channel definitions name so, or else the one that follows the colours,
// scaled so that its largest level is opaque.
TEST(Jpeg2000, ReadsTheAlphaComponentAsOpenJPEGDoes) {
    TRasterBitmap image = Patchwork(37, 11, 60);
    AddAlpha(image, true);
    const MadeFile cases[] = {
        {"colour file", {}, "jp2", false, 8},    {"colour code stream", {}, "j2k", false, 8},
        {"grey file", {}, "jp2", true, 8},       {"grey code stream, 16 bits", {}, "j2k", true, 16},
        {"colour, 4 bits", {}, "jp2", false, 4}, {"lossy, tiles", {"-r", "20", "-t", "16,16"}, "jp2", false, 8},
    };
    for (const MadeFile& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = MadeByOpenJPEG(image, c.options, c.extension, c.gray, c.depth, /*alpha=*/true);
        Job job{TMemoryStream(Copy(file))};
        Read(job);
        ASSERT_FALSE(job.Aborted());
        ASSERT_TRUE(job.bitmap.HasAlphaChannel());
        EXPECT_FALSE(job.bitmap.AlphaChannel()->Full);
        const Pixels expected = DecodedByOpenJPEG(file, c.extension);
        ASSERT_NE(Opaque(expected), expected);
        // Four-bit colours keep their bits in the top of a byte, where the judge scales them to full range.
        if (c.depth < 8) {
            EXPECT_EQ(Alphas(job.Result()), Alphas(expected));
        } else {
            EXPECT_LE(LargestDifference(job.Result(), expected), c.depth > 8 ? 1 : 0);
        }
    }

    // Channel definitions that make the third component opaque and the fourth red.
    Bytes shuffled = MadeByOpenJPEG(image, {}, "jp2", false, 8, /*alpha=*/true);
    std::ranges::copy(HexToBytes("000300000001 000000000002 000100000003 000200010000"),
                      shuffled.begin() + Find(shuffled, "cdef") + 6);
    Job job{TMemoryStream(Copy(shuffled))};
    Read(job);
    const Pixels expected = DecodedByOpenJPEG(shuffled, "jp2");
    EXPECT_NE(Opaque(expected), expected);
    EXPECT_EQ(job.Result(), expected);
}

/// Components sampled at every second column and row, spread over the image's pixels; `top` is its first row.
Pixels Replicated(const Pixels& half, int width, int height, int top) {
    const int half_width = (width + 1) / 2, first_row = (top + 1) / 2;
    Pixels pixels;
    for (int y = 0; y < height; ++y) {
        const int row = std::max(0, (top + y) / 2 - first_row);
        for (int x = 0; x < width; ++x) {
            const auto pixel = half.begin() + 4 * (size_t(row) * half_width + x / 2);
            pixels.insert(pixels.end(), pixel, pixel + 4);
        }
    }
    return pixels;
}

// Images are decoded a band of rows at a time where memory is short, which must give the pixels of one whole
// decoding.
TEST(Jpeg2000, ReadsTallImagesBandByBandAsOpenJPEGDoes) {
    const ScopedSetting in_files(MemoryThresholdOverride, 0);
    const TRasterBitmap image = Patchwork(4096, 300, 90);
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool gray;
        int depth;
    };
    const Case cases[] = {
        {"lossless", {}, false, 8},
        {"lossy, subsampled, shifted origin", {"-r", "30", "-s", "2,2", "-d", "0,33"}, false, 8},
        {"grey, 12 bits, shifted origin", {"-d", "5,77"}, true, 12},
        {"rows of tiles, shifted", {"-t", "1000,64", "-T", "0,20", "-d", "0,50"}, false, 8},
        {"tiles side by side, shifted", {"-t", "1000,300", "-T", "10,20", "-d", "30,50"}, true, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = MadeByOpenJPEG(image, c.options, "jp2", c.gray, c.depth);
        Job job{TMemoryStream(Copy(file))};
        Read(job);
        ASSERT_FALSE(job.Aborted());
        // Subsampling spreads the samples over twice the reference grid.
        const bool subsampled = std::ranges::find(c.options, "-s") != c.options.end();
        const int width = subsampled ? 2 * 4096 - 1 : 4096, height = subsampled ? 2 * 300 - 1 : 300;
        EXPECT_EQ(std::pair(job.bitmap.Width(), job.bitmap.Height()), std::pair(width, height));
        EXPECT_EQ(job.stream.Position(), job.stream.Size());
        Pixels expected = DecodedByOpenJPEG(file, "jp2");
        if (subsampled) expected = Replicated(expected, width, height, 33);
        EXPECT_LE(LargestDifference(job.Result(), expected), c.depth > 8 ? 1 : 0);
    }
}

void PutBigEndian32(Bytes& file, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = uint8_t(value >> (24 - 8 * i));
}

/// What may follow an image in a longer stream, beginning as the end of a code stream and the start of another.
const Bytes kAfter = HexToBytes("FFD9 FF4FFF51 0000000C6A502020");

TEST(Jpeg2000, ReadsTheSamplesAsOpenJPEGDoesOrRefusesThem) {
    const auto files = test::SampleFiles("jpeg2000");
    if (files.empty()) GTEST_SKIP();
    // Lab and CMYK are not read; one file is damaged.
    const std::set<std::string> refused{"kakadu-lossless-cmyk-u8-prog1-layers1-res6.jp2",
                                        "kakadu-lossless-lab-alpha-u8-prog1-layers1-res6.jp2",
                                        "openjpeg-lossless-rgba-u8-prog0-tile-part-index-overflow.jp2"};
    for (const Path& path : files) {
        const std::string name = path.filename().string();
        SCOPED_TRACE(name);
        const Bytes file = ReadFile(path);
        Job job{TMemoryStream(Copy(file))};
        Read(job);
        EXPECT_EQ(job.Aborted(), refused.contains(name));
        if (job.Aborted()) {
            EXPECT_EQ(job.params.ReadRefusal, name.find("overflow") != std::string::npos ? rrDamaged : rrUnsupported);
        } else {
            // Each file ends with its code stream box, whose code stream alone ends before what follows it.
            const Bytes code(file.begin() + Find(file, "jp2c") + 4, file.end());
            Job bare{TMemoryStream(Joined({code, kAfter}))};
            Read(bare);
            EXPECT_FALSE(bare.Aborted());
            EXPECT_EQ(bare.stream.Position(), int64_t(code.size()));
        }
        // Four-bit samples keep their bits in the top of a byte, where the judge scales them to full range.
        if (job.Aborted() || name == "openjpeg-lossless-rgba-u4.jp2") continue;
        EXPECT_EQ(job.Result(), DecodedByOpenJPEG(file, path.extension().string().substr(1)));
    }
}

TEST(Jpeg2000, StopsAtTheImagesEndInALargerStream) {
    const TRasterBitmap image = Patchwork(37, 21, 40);
    const std::vector<std::string> tiled{"-t", "16,8", "-u", "R"};
    Bytes open_ended = MadeByOpenJPEG(image, {}, "j2k");
    // The last tile-part may leave its length to the end marker.
    PutBigEndian32(open_ended, Find(open_ended, "\xFF\x90\x00\x0A"sv) + 6, 0);
    struct Case {
        const char* name;
        Bytes image;
    };
    const Case cases[] = {
        {"file", MadeByOpenJPEG(image, {}, "jp2")},
        {"file of tile-parts", MadeByOpenJPEG(image, tiled, "jp2")},
        {"code stream", MadeByOpenJPEG(image, {}, "j2k")},
        {"code stream of tile-parts", MadeByOpenJPEG(image, tiled, "j2k")},
        {"ImageMagick's file", MadeByMagick(image, {}, "jp2")},
        {"ImageMagick's code stream", MadeByMagick(image, {}, "j2k")},
        {"tile-part to the end marker", open_ended},
    };
    const Bytes before = HexToBytes("0102030405");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pixels expected = DecodedByOpenJPEG(c.image, c.image[0] == 0xFF ? "j2k" : "jp2");
        ASSERT_FALSE(expected.empty());
        for (const bool params_only : {false, true}) {
            Job job{TMemoryStream(Joined({before, c.image, kAfter}))};
            job.stream.SetPosition(before.size());
            ReadJ2000Stream(job.stream, job.bitmap, job.params, job.progress, params_only);
            EXPECT_FALSE(job.Aborted());
            EXPECT_EQ(job.stream.Position(), int64_t(before.size() + c.image.size()));
            if (!params_only) {
                EXPECT_EQ(job.Result(), expected);
            }
        }
    }

    // A code stream box of length 0 runs to the end of the stream.
    Bytes to_the_end = Joined({cases[0].image, kAfter});
    PutBigEndian32(to_the_end, Find(to_the_end, "jp2c") - 4, 0);
    // Lengths beyond the stream leave it no further than its end.
    Bytes long_box = cases[0].image, long_tile_part = cases[2].image;
    const size_t box = Find(long_box, "jp2c") - 4, tile_part = Find(long_tile_part, "\xFF\x90\x00\x0A"sv) + 6;
    PutBigEndian32(long_box, box, uint32_t(long_box.size() - box + 100));
    PutBigEndian32(long_tile_part, tile_part, uint32_t(long_tile_part.size() + 100));
    for (const Bytes* file : {&to_the_end, &long_box, &long_tile_part}) {
        Job job{TMemoryStream(Copy(*file))};
        Read(job);
        EXPECT_LE(job.stream.Position(), job.stream.Size());
        if (file == &to_the_end) {
            EXPECT_FALSE(job.Aborted());
            EXPECT_EQ(job.stream.Position(), job.stream.Size());
        }
    }
}

TEST(Jpeg2000, WritesLosslessFilesThatOpenJPEGRestoresExactly) {
    for (TJ2000Format format : {j2FileFormat, j2CodeStream}) {
        for (TRasterPixelFormat pixels : {ra24RGB, ra1g, ra8p}) {
            SCOPED_TRACE(testing::Message() << int{format} << " " << int{pixels});
            Job job{.bitmap = Patchwork(41, 13, 2 + (pixels != ra1g) * 50, pixels)};
            WriteJ2000Stream(job.stream, job.bitmap, job.params, job.progress, format);
            EXPECT_FALSE(job.Aborted());
            EXPECT_EQ(job.bitmap.PixelFormat(), pixels);
            const Pixels decoded = DecodedByOpenJPEG(job.stream.Data(), format == j2FileFormat ? "jp2" : "j2k");
            EXPECT_EQ(decoded, PixelsOf(job.bitmap));
            Job back{TMemoryStream(Copy(job.stream.Data()))};
            Read(back);
            EXPECT_EQ(back.Result(), decoded);
            if (pixels == ra1g) {
                EXPECT_EQ(std::pair(job.params.BitsPerSample, int{job.params.J2000ColorSpace}), std::pair(1, 0));
                EXPECT_EQ(back.bitmap.PixelFormat(), ra1g);
            }
        }
    }
}

TEST(Jpeg2000, ARateBelowOneCompressesAndAlphaAddsAComponent) {
    Job lossless{.bitmap = Patchwork(200, 64, 200)};
    WriteJ2000Stream(lossless.stream, lossless.bitmap, lossless.params, lossless.progress, j2CodeStream);
    Job lossy{.bitmap = Patchwork(200, 64, 200)};
    lossy.params.J2000Rate = 0.05;
    lossy.params.J2000Progression = j2RLCP;
    WriteJ2000Stream(lossy.stream, lossy.bitmap, lossy.params, lossy.progress, j2CodeStream);
    EXPECT_FALSE(lossy.Aborted());
    EXPECT_LT(lossy.stream.Size(), lossless.stream.Size() / 5);
    EXPECT_LE(lossy.stream.Size(), 200 * 64 * 3 / 20 + 200);
    EXPECT_LE(LargestDifference(DecodedByOpenJPEG(lossy.stream.Data(), "j2k"), PixelsOf(lossy.bitmap)), 255);

    Job alpha{.bitmap = Patchwork(9, 9, 9)};
    AddAlpha(alpha.bitmap, true);
    WriteJ2000Stream(alpha.stream, alpha.bitmap, alpha.params, alpha.progress, j2FileFormat);
    EXPECT_EQ(DecodedByOpenJPEG(alpha.stream.Data(), "jp2"), PixelsOf(alpha.bitmap));

    Job tiny{.bitmap = Patchwork(1, 3, 2)};
    WriteJ2000Stream(tiny.stream, tiny.bitmap, tiny.params, tiny.progress, j2CodeStream);
    EXPECT_FALSE(tiny.Aborted());
    EXPECT_EQ(DecodedByOpenJPEG(tiny.stream.Data(), "j2k"), PixelsOf(tiny.bitmap));
}

TEST(Jpeg2000, AnImageWithAlphaKeepsItThroughItsOwnFilesToAPNG) {
    TRasterBitmap image = Patchwork(40, 23, 30);
    AddAlpha(image, true);
    const Pixels original = PixelsOf(image);
    for (const TIOFileType format : {ioJP2, ioJ2K}) {
        SCOPED_TRACE(int{format});
        TImageIO io;
        io.TargetBitmap()->Assign(image);
        TMemoryStream written;
        io.SaveToStream(written, format);
        ASSERT_FALSE(io.AbortFlag());
        TImageIO back;
        written.SetPosition(0);
        back.LoadFromStream(written);
        ASSERT_FALSE(back.AbortFlag());
        TMemoryStream png;
        back.SaveToStream(png, ioPNG);
        EXPECT_EQ(JudgedPixels("png", png.Data()), original);
        const test::TempFolder folder;
        Save(folder / "out.png", png.Data());
        EXPECT_EQ(test::RunCommand({"pngcheck", "-q", (folder / "out.png").string()}).status, 0);
    }
}

Bytes Box(std::string_view type, uint32_t length, ByteSpan content) {
    Bytes box(8);
    PutBigEndian32(box, 0, length);
    std::ranges::copy(type, box.begin() + 4);
    return Joined({box, content});
}

/// A file around a code stream of one grey component of `width` by `height` pixels, in its least boxes.
Bytes MadeJP2(const Bytes& code_stream, uint32_t width, uint32_t height, uint16_t components = 1) {
    Bytes file = HexToBytes(
        "0000000C6A5020200D0A870A 00000014667479706A703220000000006A703220"
        "0000002D6A703268 000000166968647200000001000000010001070700 00 0000000F636F6C7201000000000011");
    const size_t header = Find(file, "ihdr");
    PutBigEndian32(file, header + 4, height);
    PutBigEndian32(file, header + 8, width);
    file[header + 12] = uint8_t(components >> 8);
    file[header + 13] = uint8_t(components);
    const Bytes box_header = HexToBytes("00000000 6A703263");
    file.insert(file.end(), box_header.begin(), box_header.end());
    PutBigEndian32(file, file.size() - 8, uint32_t(code_stream.size() + 8));
    file.insert(file.end(), code_stream.begin(), code_stream.end());
    return file;
}

int64_t PeakMemoryOf(const std::function<void()>& work) { return CostOf(work).peak_bytes; }

// A hundred bytes may declare billions of pixels, or tens of thousands of tiles, each of which the library would
// allocate for.
TEST(Jpeg2000, RefusesASizeThatTheFileCannotHoldBeforeDecodingIt) {
    const Bytes pixel = MadeByOpenJPEG(Patchwork(1, 1, 1), {"-n", "1"}, "j2k", true);
    struct Case {
        uint32_t side, tile_side;
    };
    for (const Case c : {Case{100'000, 100'000}, Case{200'000, 200'000}, Case{100'000, 400}, Case{255, 1}}) {
        SCOPED_TRACE(testing::Message() << c.side << " in tiles of " << c.tile_side);
        Bytes file = pixel;
        const size_t size = Find(file, "\xFF\x51"sv);
        for (const size_t field : {6, 10}) PutBigEndian32(file, size + field, c.side);
        for (const size_t field : {22, 26}) PutBigEndian32(file, size + field, c.tile_side);
        // Bytes of other boxes hold no pixels.
        const Bytes wrapped = MadeJP2(file, c.side, c.side), filler(uint64_t{c.side} * c.side / 8192 + 1);
        const size_t code = Find(wrapped, "jp2c") - 4;
        const Bytes padded = Joined(
            {ByteSpan(wrapped).first(code), Box("free", 8 + filler.size(), filler), ByteSpan(wrapped).subspan(code)});
        for (const Bytes& stream : {file, wrapped, padded}) {
            Job job{TMemoryStream(Copy(stream))};
            EXPECT_LT(PeakMemoryOf([&] { Read(job); }), 100 << 20);
            EXPECT_TRUE(job.Aborted());
            EXPECT_TRUE(job.bitmap.HasNoImage());
            // The reason is the one that the reader found, with the size that it refused.
            EXPECT_EQ(job.params.ReadRefusal, c.tile_side == c.side ? rrTooLarge : rrDamaged);
            if (c.tile_side == c.side) {
                EXPECT_EQ(job.params.Width, int(c.side));
            }
        }
        // The size alone can be told.
        if (c.tile_side != c.side) continue;
        Job header{TMemoryStream(Copy(file))};
        ReadJ2000Stream(header.stream, header.bitmap, header.params, header.progress, /*params_only=*/true);
        EXPECT_FALSE(header.Aborted());
        EXPECT_EQ(std::pair(header.params.Width, header.params.Height), std::pair(int(c.side), int(c.side)));
    }
}

/// A code stream of `components` grey components of `width` x `height` pixels in tiles of `tile` pixels, its pixels
/// those of a single one, with a comment after its size segment that makes room for a tile-part of every tile.
Bytes Declaring(uint32_t width, uint32_t height, uint32_t tile, uint16_t components, bool room = false) {
    const Bytes pixel = MadeByOpenJPEG(Patchwork(1, 1, 1), {"-n", "1"}, "j2k", true);
    const size_t size = Find(pixel, "\xFF\x51"sv);
    Bytes segment =
        HexToBytes("FF51 0000 0000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000");
    for (const auto& [field, value] : {std::pair{6, width}, {10, height}, {22, tile}, {26, tile}})
        PutBigEndian32(segment, field, value);
    segment.push_back(components >> 8);
    segment.push_back(components & 0xFF);
    for (int c = 0; c < components; ++c) segment.insert(segment.end(), {0x07, 0x01, 0x01});
    segment[2] = uint8_t((segment.size() - 2) >> 8);
    segment[3] = uint8_t(segment.size() - 2);
    Bytes comment;
    if (room) {
        const uint64_t tiles = uint64_t((width + tile - 1) / tile) * ((height + tile - 1) / tile);
        for (uint64_t left = 14 * tiles; left > 0;) {
            const size_t length = std::min<uint64_t>(left, 0xFFF0);
            const Bytes part{0xFF, 0x64, uint8_t(length >> 8), uint8_t(length), 0x00, 0x01};
            comment.insert(comment.end(), part.begin(), part.end());
            comment.resize(comment.size() + length - 4, 'a');
            left -= length;
        }
    }
    const size_t after = size + 2 + ((pixel[size + 2] << 8) | pixel[size + 3]);
    return Joined({ByteSpan(pixel).first(size), segment, comment, ByteSpan(pixel).subspan(after)});
}

// Every component of every tile is set up as the header is read, and no image here has more than four.
TEST(Jpeg2000, RefusesMoreComponentsThanAnImageHasBeforeReadingTheHeader) {
    Job job{TMemoryStream(Declaring(59, 59, 1, 256, /*room=*/true))};
    EXPECT_LT(PeakMemoryOf([&] { Read(job); }), 100 << 20);
    EXPECT_TRUE(job.Aborted());
    EXPECT_TRUE(job.bitmap.HasNoImage());
    EXPECT_EQ(job.params.ReadRefusal, rrUnsupported);
    // A valid image of five components says that it is not read.
    const test::TempFolder folder;
    Save(folder / "five.raw", Bytes(16 * 16 * 5, 77));
    test::OutputOf({"opj_compress", "-i", (folder / "five.raw").string(), "-o", (folder / "five.j2k").string(), "-F",
                    "16,16,5,8,u", "-n", "3"});
    Job five{TMemoryStream(ReadFile(folder / "five.j2k"))};
    Read(five);
    EXPECT_TRUE(five.Aborted());
    EXPECT_EQ(five.params.ReadRefusal, rrUnsupported);
    EXPECT_EQ(five.params.ReadUnsupported, "JPEG 2000 of more than four components");
}

Bytes XLBox(std::string_view type, uint64_t length, ByteSpan content) {
    Bytes box = Box(type, 1, {});
    box.resize(16);
    PutBigEndian32(box, 8, uint32_t(length >> 32));
    PutBigEndian32(box, 12, uint32_t(length));
    return Joined({box, content});
}

/// A file again, its code stream box sized in each way that the library reads the code stream from the end of the
/// box's header.
std::vector<std::pair<const char*, Bytes>> Resized(ByteSpan file) {
    const size_t box = Find(file, "jp2c") - 4;
    const ByteSpan before = file.first(box), code = file.subspan(box + 8);
    const uint64_t length = 16 + code.size();
    return {
        {"its own length", Copy(file)},
        {"length 0", Joined({before, Box("jp2c", 0, code)})},
        {"a length past the end", Joined({before, Box("jp2c", 0x7FFFFFF0, code)})},
        {"a length shorter than its header", Joined({before, Box("jp2c", 4, code)})},
        {"an XL length", Joined({before, XLBox("jp2c", length, code)})},
        {"an XL length past the end", Joined({before, XLBox("jp2c", length << 20, code)})},
        {"an XL length beyond 32 bits", Joined({before, XLBox("jp2c", length + (uint64_t{1} << 32), code)})},
        {"an XL length shorter than its header", Joined({before, XLBox("jp2c", 5, code)})},
        {"boxes after it", Joined({file, Box("xml ", 12, AsBytes("<a/>")), Box("jp2c", 0, code)})},
    };
}

// However its box is sized, the code stream that the library would read is judged before the library reads it, and
// so is one behind a box that the library cannot step over.
TEST(Jpeg2000, RefusesHostileCodeStreamsHoweverTheyAreWrapped) {
    struct Case {
        const char* name;
        uint32_t width, height;
        uint16_t components;
        bool room = false;
    };
    const Case cases[] = {
        {"65,535 tiles", 255, 257, 1},
        {"2,048 components in 3,481 tiles", 59, 59, 2048},
        {"256 components in 40,000 tiles, with room for them", 200, 200, 256, true},
        {"4 components in 1,000,000 tiles", 1000, 1000, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes code_stream = Declaring(c.width, c.height, 1, c.components, c.room);
        const Bytes file = MadeJP2(code_stream, c.width, c.height, c.components);
        std::vector<std::pair<const char*, Bytes>> streams = Resized(file);
        streams.emplace_back("bare", code_stream);
        const size_t box = Find(file, "jp2c") - 4;
        streams.emplace_back("behind a box whose XL length is beyond 32 bits",
                             Joined({ByteSpan(file).first(box), XLBox("free", uint64_t{1} << 33, code_stream)}));
        for (const auto& [wrapping, stream] : streams) {
            SCOPED_TRACE(wrapping);
            Job job{TMemoryStream(Copy(stream))};
            test::ExpectCostWithin(CostOf([&] { Read(job); }), 100 << 20, 2);
            EXPECT_TRUE(job.Aborted());
            // Without the bytes that its tiles need, or behind a box that cannot be stepped over, the file is damaged;
            // with them, it has more tiles than they are worth.
            const bool reached = c.room && !std::string_view(wrapping).starts_with("behind");
            EXPECT_EQ(job.params.ReadRefusal, reached ? rrTooManyTiles : rrDamaged);
        }
    }
}

/// `file` with a palette of `columns` columns over its one component, and the map that the library needs to apply
/// it, in the image header box or else beside it. The colours of entry 0 are `color`.
Bytes WithPalette(ByteSpan file, uint8_t columns, TRGB color, bool in_header) {
    Bytes palette{0x00, 0x01, columns};
    palette.insert(palette.end(), columns, 0x07);
    for (int c = 0; c < columns; ++c) palette.push_back(c == 0 ? color.R : c == 1 ? color.G : c == 2 ? color.B : 255);
    Bytes map;
    for (int c = 0; c < columns; ++c) map.insert(map.end(), {0x00, 0x00, 0x01, uint8_t(c)});
    const Bytes boxes = Joined({Box("pclr", 8 + palette.size(), palette), Box("cmap", 8 + map.size(), map)});
    const size_t header = Find(file, "jp2h") - 4, code = Find(file, "jp2c") - 4;
    Bytes with = Joined({file.first(code), boxes, file.subspan(code)});
    if (in_header) PutBigEndian32(with, header, uint32_t(code - header + boxes.size()));
    // Its colours are red, green and blue.
    with[Find(with, "colr") + 10] = 0x10;
    return with;
}

// Each column of a palette becomes a component of the image's size, however few bytes the file takes.
TEST(Jpeg2000, RefusesAPaletteOfMoreColumnsThanAnImageHasComponents) {
    const TRGB black{}, olive{.B = 0, .G = 128, .R = 128};
    const Bytes code_stream = MadeByOpenJPEG(Flat(600, 600, black), {}, "j2k", true);
    const Bytes file = MadeJP2(code_stream, 600, 600);
    for (const bool in_header : {true, false}) {
        SCOPED_TRACE(in_header ? "in the header box" : "beside it");
        Job hostile{TMemoryStream(WithPalette(file, 255, olive, in_header))};
        EXPECT_LT(PeakMemoryOf([&] { Read(hostile); }), 100 << 20);
        EXPECT_TRUE(hostile.Aborted());
        EXPECT_EQ(hostile.params.ReadRefusal, rrUnsupported);
        const Bytes colored = WithPalette(file, 3, olive, in_header);
        const Pixels expected = DecodedByOpenJPEG(colored, "jp2");
        ASSERT_FALSE(expected.empty());
        Job job{TMemoryStream(Copy(colored))};
        Read(job);
        EXPECT_FALSE(job.Aborted());
        EXPECT_EQ(job.Result(), expected);
        EXPECT_EQ(job.Result(), PixelsOf(Flat(600, 600, olive)));
    }
}

// The library sets up some ten kilobytes for every tile as it reads the header, so beyond a few thousand, tiles that
// take a few bytes each are refused however the file is sized; a few thousand open.
TEST(Jpeg2000, RefusesTensOfThousandsOfTilesThatTheirBytesAreNotWorth) {
    struct Case {
        const char* name;
        uint16_t components;
    };
    for (const Case& c : {Case{"one component", 1}, Case{"four components", 4}}) {
        SCOPED_TRACE(c.name);
        const Bytes code_stream = Declaring(255, 257, 1, c.components, /*room=*/true);
        std::vector<std::pair<const char*, Bytes>> streams = Resized(MadeJP2(code_stream, 255, 257, c.components));
        streams.emplace_back("bare", code_stream);
        for (const auto& [wrapping, stream] : streams) {
            SCOPED_TRACE(wrapping);
            Job job{TMemoryStream(Copy(stream))};
            test::ExpectCostWithin(CostOf([&] { Read(job); }), 100 << 20, 2);
            EXPECT_TRUE(job.Aborted());
            EXPECT_EQ(job.params.ReadRefusal, rrTooManyTiles);
        }
    }
    const TRGB grey{128, 128, 128};
    const Bytes plain = MadeByOpenJPEG(Flat(1024, 1024, grey), {"-t", "16,16", "-n", "1"}, "j2k", true);
    ASSERT_LT(plain.size(), 4096u * 256);
    Job job{TMemoryStream(Copy(plain))};
    Read(job);
    ASSERT_FALSE(job.Aborted());
    EXPECT_EQ(job.Result(), PixelsOf(Flat(1024, 1024, grey)));
}

TEST(Jpeg2000, OpensAFileAsOpenJPEGDoesHoweverItsCodeStreamBoxIsSized) {
    const Bytes file = MadeByOpenJPEG(Patchwork(37, 11, 60), {"-t", "16,8"}, "jp2");
    for (const auto& [sizing, stream] : Resized(file)) {
        SCOPED_TRACE(sizing);
        const Pixels expected = DecodedByOpenJPEG(stream, "jp2");
        ASSERT_FALSE(expected.empty());
        Job job{TMemoryStream(Copy(stream))};
        Read(job);
        EXPECT_FALSE(job.Aborted());
        EXPECT_EQ(job.Result(), expected);
    }
}

// A plain area takes a few hundred bytes at any size, far fewer than most pictures, and opens all the same.
TEST(Jpeg2000, OpensAPlainImageFromAFewBytes) {
    const TRGB grey{128, 128, 128};
    const Bytes file = MadeByOpenJPEG(Flat(2000, 1500, grey), {}, "j2k", true);
    ASSERT_LT(file.size() * 8192, 2000u * 1500);
    Job job{TMemoryStream(Copy(file))};
    Read(job);
    ASSERT_FALSE(job.Aborted());
    EXPECT_EQ(job.Result(), PixelsOf(Flat(2000, 1500, grey)));
}

/// A code stream of a small grey image made with `options`, that declares `side` x `side` pixels in one tile, the
/// precincts of every resolution `precincts` as the coding style writes them, and keeps ten bytes of its data.
Bytes StructureDeclaring(uint32_t side, const std::vector<std::string>& options, std::optional<uint8_t> precincts) {
    Bytes file = MadeByOpenJPEG(Flat(64, 64, TRGB{128, 128, 128}), options, "j2k", true);
    const size_t size = Find(file, "\xFF\x51"sv), style = Find(file, "\xFF\x52"sv);
    for (const size_t field : {6, 10, 22, 26}) PutBigEndian32(file, size + field, side);
    const size_t resolutions = file[style + 9] + 1;
    if (precincts) std::fill_n(file.begin() + style + 14, resolutions, *precincts);
    const size_t tile_part = Find(file, "\xFF\x90"sv), data = Find(file, "\xFF\x93"sv);
    // The tile-part runs to the end.
    PutBigEndian32(file, tile_part + 6, 0);
    file.resize(data + 2 + 10);
    file.insert(file.end(), {0xFF, 0xD9});
    return file;
}

// Precincts and code-blocks are set up for the size that the header declares before a sample is decoded; a few bytes
// may declare millions of them, which the picture's size is not worth.
TEST(Jpeg2000, RefusesMorePrecinctsAndCodeBlocksThanThePictureIsWorth) {
    const struct {
        const char* name;
        uint32_t side;
        std::vector<std::string> options;
        std::optional<uint8_t> precincts;
        TReadRefusal reason;
    } cases[] = {
        // No stream of so few bytes can hold a packet for each of its precincts.
        {"precincts of 2 x 2 and code-blocks of 4 x 4",
         4000,
         {"-n", "6", "-b", "4,4", "-c", "[2,2]"},
         0x11,
         rrTooLargeForFile},
        {"code-blocks of 4 x 4", 5792, {"-n", "6", "-b", "4,4"}, std::nullopt, rrTooManyCodeBlocks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = StructureDeclaring(c.side, c.options, c.precincts);
        ASSERT_LT(file.size(), 200u);
        Job job{TMemoryStream(Copy(file))};
        test::ExpectCostWithin(CostOf([&] { Read(job); }), 100 << 20, 1);
        EXPECT_TRUE(job.Aborted());
        EXPECT_TRUE(job.bitmap.HasNoImage());
        EXPECT_EQ(job.params.ReadRefusal, c.reason);
        EXPECT_EQ(job.params.Width, int(c.side));
    }
}

// Thousands of small tiles open as OpenJPEG opens them, within what their pixels may cost; code-blocks of 8 x 8, and
// precincts of a size for each resolution, open too.
TEST(Jpeg2000, OpensThousandsOfTilesAndSmallCodeBlocks) {
    const Pixels expected = PixelsOf(Patchwork(2048, 2048, 40));
    for (const auto& options :
         {std::vector<std::string>{"-t", "32,32", "-n", "6"}, std::vector<std::string>{"-b", "8,8"},
          std::vector<std::string>{"-c", "[64,64],[16,16]", "-n", "2"}}) {
        SCOPED_TRACE(options[1]);
        const Bytes file = MadeByOpenJPEG(Patchwork(2048, 2048, 40), options, "j2k");
        Job job{TMemoryStream(Copy(file))};
        const double pixels = 2048.0 * 2048;
        const test::WorkCost cost = CostOf([&] { Read(job); });
        if (options[0] == "-t") {
            test::ExpectCostWithin(cost, int64_t((64 << 20) + 20 * pixels),
                                   1 + 150e-9 * pixels + 0.3 * double(file.size()) / (1 << 20));
        }
        ASSERT_FALSE(job.Aborted());
        EXPECT_EQ(job.Result(), expected);
    }
}

// Noise leaves no code-block empty, so that the library keeps a record of coded data for every one of them: a large
// picture in code-blocks of 8 x 8 still opens within what its pixels may cost, as OpenJPEG decodes it.
TEST(Jpeg2000, OpensANoisyPictureOfSmallCodeBlocksWithinItsCost) {
    constexpr int kSide = 2048;
    uint32_t state = 1;
    const TRasterBitmap noise = Painted(kSide, kSide, [&](int, int) {
        state = state * 1664525 + 1013904223;
        return TRGB{uint8_t(state >> 24), uint8_t(state >> 16), uint8_t(state >> 8)};
    });
    const Bytes file = MadeByOpenJPEG(noise, {"-b", "8,8", "-n", "6"}, "j2k");
    Job job{TMemoryStream(Copy(file))};
    const double pixels = double(kSide) * kSide;
    const test::WorkCost cost = CostOf([&] { Read(job); });
    test::ExpectCostWithin(cost, int64_t((64 << 20) + 20 * pixels),
                           1 + 150e-9 * pixels + 0.3 * double(file.size()) / (1 << 20));
    ASSERT_FALSE(job.Aborted());
    EXPECT_EQ(job.Result(), DecodedByOpenJPEG(file, "j2k"));
}

/// A code stream of a `side` x `side` picture of `components` components in tiles of `tile` pixels, each tile
/// `levels` levels deep and holding `data` bytes of empty packets.
Bytes ManyTiles(uint32_t side, uint32_t tile, uint16_t components, uint8_t levels, size_t data) {
    Bytes size = HexToBytes("FF51 0000 0000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000");
    for (const auto& [field, value] : {std::pair{6, side}, {10, side}, {22, tile}, {26, tile}})
        PutBigEndian32(size, field, value);
    size.insert(size.end(), {uint8_t(components >> 8), uint8_t(components)});
    for (int c = 0; c < components; ++c) size.insert(size.end(), {0x07, 0x01, 0x01});
    size[3] = uint8_t(size.size() - 2);
    // Code-blocks of 64 x 64 and the reversible wavelet, with the colour transform where there are colours.
    const Bytes style{0xFF, 0x52, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x01, uint8_t(components >= 3), levels, 4, 4, 0, 1};
    Bytes quantization{0xFF, 0x5C, 0x00, uint8_t(4 + 3 * levels), 0x40};
    quantization.resize(quantization.size() + 1 + 3 * levels, 0x48);
    Bytes file = Joined({HexToBytes("FF4F"), size, style, quantization});
    const uint32_t across = (side + tile - 1) / tile;
    for (uint32_t t = 0; t < across * across; ++t) {
        Bytes part = HexToBytes("FF90 000A 0000 00000000 00 01 FF93");
        part[4] = uint8_t(t >> 8);
        part[5] = uint8_t(t);
        PutBigEndian32(part, 6, uint32_t(14 + data));
        part.resize(part.size() + data);
        file.insert(file.end(), part.begin(), part.end());
    }
    file.insert(file.end(), {0xFF, 0xD9});
    return file;
}

// Every tile sets up its components, levels, precincts and code-blocks: 4,096 tiles of a large picture open within
// what the picture may cost, or are refused at once where their bytes are too few for the packets they declare.
TEST(Jpeg2000, OpensOrRefusesThousandsOfDeepTilesWithinTheirCost) {
    const struct {
        const char* name;
        uint16_t components;
        uint8_t levels;
        size_t data;
        bool opens;
    } cases[] = {
        {"colour, 5 levels", 3, 5, 6, true},
        {"colour and opacity, 32 levels, all their packets", 4, 32, 132, true},
        {"colour and opacity, 32 levels, few of their packets", 4, 32, 6, false},
    };
    constexpr uint32_t kSide = 5792;
    const double pixels = double(kSide) * kSide;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = ManyTiles(kSide, 91, c.components, c.levels, c.data);
        Job job{TMemoryStream(Copy(file))};
        const test::WorkCost cost = CostOf([&] { Read(job); });
        const double megabytes = double(file.size()) / (1 << 20);
        if (!c.opens) {
            test::ExpectCostWithin(cost, 100 << 20, 1 + 0.3 * megabytes);
            EXPECT_TRUE(job.Aborted());
            EXPECT_EQ(job.params.ReadRefusal, rrTooLargeForFile);
            continue;
        }
        test::ExpectCostWithin(cost, int64_t((64 << 20) + 20 * pixels), 1 + 150e-9 * pixels + 0.3 * megabytes);
        ASSERT_FALSE(job.Aborted());
        // Packets without code-blocks leave every sample at the middle of its range.
        if (c.components == 3) {
            EXPECT_EQ(job.Result(), PixelsOf(Flat(kSide, kSide, TRGB{128, 128, 128})));
        } else {
            EXPECT_EQ(job.Result(), DecodedByOpenJPEG(file, "j2k"));
        }
    }
}

TEST(Jpeg2000, ReportsBadStreamsAndEncoderFailures) {
    for (std::string_view hex : {"0000000C6A5020200D0A870A 00", "FF4FFF51 0000", "FF4FFF52", ""}) {
        Job job{TMemoryStream(HexToBytes(hex))};
        Read(job);
        EXPECT_TRUE(job.Aborted()) << hex;
    }
    Job full{.bitmap = Patchwork(30, 30, 30)};
    ViewStream disk({});
    WriteJ2000Stream(disk, full.bitmap, full.params, full.progress, j2FileFormat);
    EXPECT_TRUE(full.Aborted());
    Job odd{.bitmap = Patchwork(5, 5, 5)};
    odd.params.J2000ColorSpace = TJ2000ColorSpace(7);
    WriteJ2000Stream(odd.stream, odd.bitmap, odd.params, odd.progress, j2FileFormat);
    EXPECT_TRUE(odd.Aborted());
}

}  // namespace
}  // namespace reelpost::image
