#include <pthread.h>

#include <map>
#include <set>

#include "image/codecs/jpeg/jpeg.h"
#include "image/codecs/tiff/pack_bits.h"
#include "image/codecs/tiff/tiff_directory.h"
#include "image/codecs/tiff/tiff_entry_list.h"
#include "image/codecs/tiff/tiff_lzw.h"
#include "image/codecs/zlib/z_streams.h"
#include "image/core/pixels/bits.h"
#include "image/io/image_io.h"
#include "support/locations.h"
#include "support/peak_memory.h"
#include "tiff_jobs.h"

namespace reelpost::image {
namespace {

using Tags = std::map<uint16_t, std::vector<uint32_t>>;

/// One row of pixels in one strip.
Bytes HandMade(Tags tags, const Bytes& strip) {
    TMemoryStream file;
    file.WriteText({"II*\0....", 8});
    file.WriteBytes(strip);
    tags.insert({{tiff_tag::ImageWidth, {2}},
                 {tiff_tag::ImageLength, {1}},
                 {tiff_tag::BitsPerSample, {8}},
                 {tiff_tag::StripOffsets, {8}},
                 {tiff_tag::StripByteCounts, {uint32_t(strip.size())}}});
    TIFFEntryList entries(file);
    for (const auto& [tag, values] : tags)
        entries.AddTIFFShorts(tag, std::vector<uint16_t>(values.begin(), values.end()));
    const uint32_t directory = entries.WriteDirectory();
    Store<uint32_t>(file.Memory() + 4, directory);
    return file.Take();
}

/// Scanned pages are too large to compare pixel by pixel.
bool MatchesBits(const TRasterBitmap& image, std::string_view pbm) {
    const size_t row_size = PixelBytes(image.Width(), 1);
    if (pbm.size() < row_size * image.Height()) return false;
    const ByteSpan rows = AsBytes(pbm).last(row_size * image.Height());
    Bytes row(row_size);
    for (int y = 0; y < image.Height(); ++y) {
        std::copy_n(&rows[y * row_size], row_size, row.data());
        InvertBytes(row.data(), row_size);
        Bytes ours = row;
        CopyBits(ours.data(), image.RowPointer(y), 0, 0, image.Width(), row_size);
        if (ours != row) return false;
    }
    return true;
}

TEST(TiffReader, SamplesMatchImageMagickOrAreRefused) {
    const auto files = test::SampleFiles("tiff");
    if (files.empty()) GTEST_SKIP();
    const std::set<std::string> refused{"minisblack-2c-8b-alpha.tiff",
                                        "ojpeg_single_strip_no_rowsperstrip.tiff",
                                        "ojpeg_zackthecat_subsamp22_single_strip.tiff",
                                        "logluv-3c-16b.tiff",
                                        "quad-lzw-compat.tiff",
                                        "test_float64_predictor2_be_lzw.tif",
                                        "test_float64_predictor2_le_lzw.tif",
                                        "webp_lossless_rgba_alpha_fully_opaque.tif"};
    // libtiff repeats the colour samples of old-style JPEG, where we interpolate.
    // ImageMagick keeps 16 bits of colours divided by alpha, whose high byte the judge takes.
    std::map<std::string, int> tolerance{
        {"ojpeg_chewey_subsamp21_multi_strip.tiff", 24}, {"quad-tile.jpg.tiff", 5}, {"32bpp-None.tiff", 1}};
    for (const Path& path : files) {
        SCOPED_TRACE(path.filename());
        const Bytes file = ReadFile(path);
        TiffJob job;
        job.Read(file);
        EXPECT_EQ(job.Aborted(), refused.contains(path.filename()));
        if (job.Aborted()) continue;
        // libtiff cannot read these.
        if (path.filename().string().starts_with("testfax3_bug")) continue;
        if (job.bitmap.PixelFormat() == ra1g) {
            EXPECT_TRUE(
                MatchesBits(job.bitmap, test::RunCommand({"convert-im6", path.string() + "[0]", "pbm:-"}).output));
            continue;
        }
        EXPECT_LE(LargestDifference(job.Result(), JudgedTiff(file, job.params.TIFFCompression)),
                  tolerance[path.filename()]);
        EXPECT_TRUE(OurPixels(file, /*native=*/true) == job.Result());
    }
}

TEST(TiffReader, VariantsMatchTheirSource) {
    const test::TempFolder folder;
    const std::string source = folder / "source.tif", variant = folder / "variant.tif";
    const std::vector<std::string> common{"-c none -B", "-c lzw -r 5", "-c zip -f lsb2msb",
                                          "-c packbits -f lsb2msb -r 7", "-c lzw -B -t -w 32 -l 16"};
    const std::vector<std::string> predicted{"-c lzw:2 -B", "-c zip:2 -t -w 16 -l 16"};
    const std::pair<std::string, std::vector<std::string>> kinds[] = {
        {"-depth 8", {"-p separate -c lzw:2 -r 9", "-p separate -c none", predicted[1]}},
        {"-depth 16", predicted},
        {"-colorspace gray -depth 16", predicted},
        {"-colorspace gray -depth 4", {}},
        {"-colorspace gray -depth 2", {}},
        {"-colorspace gray -depth 8 -define quantum:polarity=min-is-white", predicted},
        {"-colors 200 -type palette", {}},
        {"-alpha set -channel A -fx i/w +channel -depth 8", predicted},
        {"-alpha set -channel A -fx i/w +channel -colorspace gray -depth 8", predicted},
        {"-colorspace cmyk -depth 8", predicted},
        {"-colorspace cmyk -depth 16", predicted},
        {"-monochrome -depth 1",
         {"-c g3:1d", "-c g3:1d:fill -f lsb2msb", "-c g3:2d -r 9", "-c g3:2d:fill", "-c g4", "-c g4 -t -w 16 -l 16"}},
        {"-monochrome -compress group4", {"-c g3:2d", "-c g4 -f lsb2msb"}},
    };
    for (auto [kind, options] : kinds) {
        SCOPED_TRACE(kind);
        RunTool("convert-im6 rose: -resize 131x77! " + kind, {source});
        const Pixels expected = OurPixels(ReadFile(source));
        EXPECT_LE(LargestDifference(expected, JudgedPixels("tiff", ReadFile(source))),
                  kind.find("cmyk") != kind.npos ? 2 : 0);
        EXPECT_TRUE(OurPixels(ReadFile(source), /*native=*/true) == expected);
        options.insert(options.end(), common.begin(), common.end());
        for (const std::string& option : options) {
            RunTool("tiffcp " + option, {source, variant});
            EXPECT_EQ(LargestDifference(OurPixels(ReadFile(variant)), expected), 0) << option;
        }
    }
}

TEST(TiffReader, KeepsStraightAndPremultipliedAlphaAtEitherDepth) {
    const test::TempFolder folder;
    const std::string file = folder / "in.tif";
    for (const std::string colors : {"", "-colorspace gray "}) {
        for (const std::string depth : {"8", "16"}) {
            for (const std::string alpha : {"unassociated", "associated"}) {
                const std::string kind = colors + "-depth " + depth + " -define tiff:alpha=" + alpha;
                SCOPED_TRACE(kind);
                RunTool("convert-im6 rose: -resize 131x77! -alpha set -channel A -fx i/w +channel " + kind, {file});
                EXPECT_THAT(RunTool("tiffinfo", {file}),
                            testing::HasSubstr(alpha == "associated" ? "<assoc-alpha>" : "<unassoc-alpha>"));
                TiffJob job;
                job.Read(ReadFile(file));
                EXPECT_FALSE(job.Aborted());
                EXPECT_TRUE(job.mask.has_value());
                EXPECT_LE(LargestDifference(job.Result(), JudgedPixels("tiff", ReadFile(file))),
                          alpha == "associated" ? 1 : 0);
                EXPECT_TRUE(OurPixels(ReadFile(file), /*native=*/true) == job.Result());
            }
        }
    }
}

TEST(TiffReader, JpegBlocksKeepThePagesParameters) {
    const test::TempFolder folder;
    const std::string source = folder / "source.tif", variant = folder / "variant.tif";
    for (const std::string space : {"srgb", "gray", "cmyk"}) {
        RunTool("convert-im6 rose: -density 100 -units PixelsPerCentimeter -depth 8 -colorspace " + space, {source});
        for (const std::string option : {"jpeg -r 16", "jpeg:r -r 16", "jpeg -t -w 32 -l 32"}) {
            // ImageMagick cannot judge tiled CMYK JPEG.
            if (space == "cmyk" && option.ends_with("32")) continue;
            SCOPED_TRACE(space + " " + option);
            RunTool("tiffcp -c " + option, {source, variant});
            TiffJob job;
            job.params.NativePixelFormat = space == "gray";
            job.params.JPEGDCTMethod = jdAccurate;
            job.Read(ReadFile(variant));
            EXPECT_LE(LargestDifference(job.Result(), JudgedPixels("tiff", ReadFile(variant))), 2);
            EXPECT_EQ(std::tuple(job.params.Width, job.params.Height, job.params.DpiX), std::tuple(70, 46, 254));
        }
    }
}

TEST(TiffReader, TurnsPixelsAndMaskUpright) {
    const test::TempFolder folder;
    const std::string file = folder / "in.tif", upright = folder / "out.tif";
    RunTool("convert-im6 rose: -alpha set -channel A -fx (i+2*j)/200 +channel -depth 8", {file});
    for (int orientation = 1; orientation <= 8; ++orientation) {
        RunTool("tiffset -s 274 " + std::to_string(orientation), {file});
        RunTool("convert-im6 " + file + " -auto-orient", {upright});
        TiffJob job;
        job.params.SetEnableAdjustOrientation(true);
        job.Read(ReadFile(file));
        EXPECT_EQ(LargestDifference(job.Result(), JudgedPixels("tiff", ReadFile(upright))), 0) << orientation;
    }
}

TEST(TiffReader, RareLayouts) {
    using namespace tiff_tag;
    const std::tuple<const char*, Tags, Bytes, Pixels> cases[] = {
        {"15-bit", {{BitsPerSample, {16}}}, {0x00, 0x7C, 0x21, 0x00}, {248, 0, 0, 255, 0, 8, 8, 255}},
        {"7-bit grey", {{BitsPerSample, {7}}, {Photometric, {1}}}, {0xFE, 0x04}, {254, 254, 254, 255, 2, 2, 2, 255}},
        {"palette and alpha",
         {{Photometric, {3}}, {SamplesPerPixel, {2}}, {ColorMap, {10, 20}}},
         {1, 255, 0, 7},
         {20, 0, 0, 255, 10, 0, 0, 7}},
        {"YCbCr",
         {{Photometric, {6}}, {SamplesPerPixel, {3}}, {YCbCrSubsampling, {2, 1}}},
         {10, 200, 128, 128},
         {10, 10, 10, 255, 200, 200, 200, 255}},
        {"long PackBits run",
         {{Photometric, {1}}, {Compression, {32773}}},
         {0x80, 0xF0, 9},
         {9, 9, 9, 255, 9, 9, 9, 255}},
        {"fax without EOL",
         {{BitsPerSample, {1}}, {Compression, {3}}},
         {0b0001'1101, 0},
         {255, 255, 255, 255, 0, 0, 0, 255}},
        {"black-is-zero modified Huffman",
         {{BitsPerSample, {1}}, {Photometric, {1}}, {Compression, {2}}},
         {0b0001'1101, 0},
         {0, 0, 0, 255, 255, 255, 255, 255}},
        {"black-is-zero Group 4",
         {{BitsPerSample, {1}}, {Photometric, {1}}, {Compression, {4}}},
         {0b0101'0000, 0},
         {0, 0, 0, 255, 255, 255, 255, 255}},
        {"YCbCr 2 x 2", {{Photometric, {6}}, {SamplesPerPixel, {3}}}, Bytes(6), {}},
        {"mixed depths", {{SamplesPerPixel, {3}}, {BitsPerSample, {5, 6, 5}}}, Bytes(6), {}},
        {"missing strip", {{Photometric, {1}}, {ImageLength, {2}}, {RowsPerStrip, {1}}}, Bytes(4), {}},
        {"bad Deflate", {{Photometric, {1}}, {Compression, {8}}}, Bytes(9, 1), {}},
        {"undefined LZW code", {{Photometric, {1}}, {Compression, {5}}}, {0x80, 0x7F, 0xFF, 0xFF}, {}},
        {"huge", {{Photometric, {1}}, {ImageWidth, {20000}}, {ImageLength, {20000}}}, Bytes(4), {}},
    };
    for (const auto& [name, tags, strip, expected] : cases)
        EXPECT_EQ(OurPixels(HandMade(tags, strip)), expected) << name;
}

/// A page whose `count` strips or tiles of `size` bytes start in `data`, each `step` bytes after the one before, so
/// that they share most or all of their bytes.
Bytes PageOverSharedBytes(Tags tags, const Bytes& data, uint32_t count, uint32_t size, uint32_t step = 0) {
    TMemoryStream file;
    file.WriteText({"II*\0....", 8});
    file.WriteBytes(data);
    std::vector<uint32_t> offsets(count);
    for (uint32_t i = 0; i < count; ++i) offsets[i] = 8 + i * step;
    const bool tiled = tags.contains(tiff_tag::TileWidth);
    tags[tiled ? tiff_tag::TileOffsets : tiff_tag::StripOffsets] = offsets;
    tags[tiled ? tiff_tag::TileByteCounts : tiff_tag::StripByteCounts] = std::vector<uint32_t>(count, size);
    TIFFEntryList entries(file);
    for (const auto& [tag, values] : tags) entries.AddTIFFLongs(tag, values);
    const uint32_t directory = entries.WriteDirectory();
    Store<uint32_t>(file.Memory() + 4, directory);
    return file.Take();
}

/// The same file with a page of one pixel before its first.
Bytes BehindAnotherPage(const Bytes& file) {
    TMemoryStream stream{Bytes(file)};
    stream.SetPosition(stream.Size());
    TIFFEntryList entries(stream);
    for (const uint16_t tag : {tiff_tag::ImageWidth, tiff_tag::ImageLength, tiff_tag::StripByteCounts})
        entries.AddTIFFLong(tag, 1);
    entries.AddTIFFLong(tiff_tag::StripOffsets, 8);
    const uint32_t directory = entries.WriteDirectory(Load<uint32_t>(file.data() + 4));
    Store<uint32_t>(stream.Memory() + 4, directory);
    return stream.Take();
}

/// `rows` of `row` bytes coded by `encoder`, which writes into `out`.
Bytes EncodedRows(TMemoryStream& out, TStripEncoder& encoder, size_t row, int rows, uint8_t value = 0) {
    for (int y = 0; y < rows; ++y) encoder.WriteRow(Bytes(row, value));
    encoder.Finish();
    return out.Take();
}

Bytes Deflated(size_t count) {
    TMemoryStream out;
    {
        TZCompressionStream deflater(out, zcMax);
        deflater.WriteBytes(Bytes(count));
    }
    return out.Take();
}

Bytes PackedRows(size_t row, int rows) {
    TMemoryStream out;
    return EncodedRows(out, *MakePackBitsEncoder(out), row, rows);
}

Bytes LZWRows(size_t row, int rows) {
    TMemoryStream out;
    return EncodedRows(out, *TIFFLZWCompress(out), row, rows);
}

Bytes GrayJpeg(int side) {
    TRasterBitmap tile;
    tile.Reallocate(side, side, ra8g);
    tile.FillWithValue(0);
    TMemoryStream out;
    TIOParamsVals params;
    TProgressRecord progress;
    WriteJpegStream(out, tile, params, progress);
    return out.Take();
}

/// Rows of a one-dimensional fax code that each end in black at once: a white run of none, then an end of line.
Bytes BlackFaxRows(int rows, bool byte_aligned) {
    Bytes codes;
    uint32_t bits = 0;
    int pending = 0;
    const auto put = [&](uint32_t code, int length) {
        bits = bits << length | code;
        for (pending += length; pending >= 8; pending -= 8) codes.push_back(bits >> (pending - 8));
    };
    for (int y = 0; y < rows; ++y) {
        put(0b0011'0101, 8);
        put(1, 12);
        if (byte_aligned && pending > 0) put(0, 8 - pending);
    }
    if (pending > 0) put(0, 8 - pending);
    return codes;
}

// Strips and tiles that share their bytes, and fax rows of any width in a bit or two, let a few kilobytes declare
// gigabytes of pixels. What the stored bytes can hold bounds each page, whatever its compression.
TEST(TiffReader, RefusesPagesThatTheirStoredBytesCannotHold) {
    using namespace tiff_tag;
    // Within the most pixels that a reader takes, so that the stored bytes are what refuses them.
    constexpr uint32_t kSide = 12000, kTile = 256, kTiles = (kSide + kTile - 1) / kTile * ((kSide + kTile - 1) / kTile);
    const Tags gray{{ImageWidth, {kSide}}, {ImageLength, {kSide}}, {BitsPerSample, {8}}, {Photometric, {1}}};
    const auto with = [](Tags tags, const Tags& more) {
        for (const auto& [tag, values] : more) tags[tag] = values;
        return tags;
    };
    const Tags strips = with(gray, {{RowsPerStrip, {10}}}),
               tiles = with(gray, {{TileWidth, {kTile}}, {TileLength, {kTile}}});
    const Tags wide{{ImageWidth, {1'000'000}}, {ImageLength, {2000}}, {BitsPerSample, {1}}};
    const Bytes deflated = Deflated(kSide * 10), deflated_tile = Deflated(kTile * kTile), jpeg = GrayJpeg(kTile),
                packed = PackedRows(kSide, 10), lzw = LZWRows(kSide, 10), all_v0 = Bytes(250, 0xFF),
                black_rows = BlackFaxRows(2000, false), aligned_black_rows = BlackFaxRows(2000, true);
    const Bytes row(60000);
    Bytes rows_a_byte_apart = row;
    rows_a_byte_apart.resize(row.size() + 2499);
    const struct {
        const char* name;
        Tags tags;
        const Bytes& data;
        uint32_t count, size, step = 0;
    } cases[] = {
        {"Deflate strips", with(strips, {{Compression, {8}}}), deflated, 2000, uint32_t(deflated.size())},
        {"Deflate tiles", with(tiles, {{Compression, {32946}}}), deflated_tile, kTiles, uint32_t(deflated_tile.size())},
        {"planes of Deflate strips",
         with(strips, {{Compression, {8}}, {SamplesPerPixel, {3}}, {Photometric, {2}}, {PlanarConfig, {2}}}), deflated,
         6000, uint32_t(deflated.size())},
        {"PackBits strips", with(strips, {{Compression, {32773}}}), packed, 2000, uint32_t(packed.size())},
        {"LZW strips", with(strips, {{Compression, {5}}}), lzw, 2000, uint32_t(lzw.size())},
        {"JPEG tiles", with(tiles, {{Compression, {7}}}), jpeg, kTiles, uint32_t(jpeg.size())},
        {"uncompressed rows", with(gray, {{ImageWidth, {60000}}, {ImageLength, {2500}}, {RowsPerStrip, {1}}}), row,
         2500, 60000},
        {"uncompressed rows a byte apart",
         with(gray, {{ImageWidth, {60000}}, {ImageLength, {2500}}, {RowsPerStrip, {1}}}), rows_a_byte_apart, 2500,
         60000, 1},
        {"Group 4", with(wide, {{Compression, {4}}}), all_v0, 1, 250},
        {"Group 4 at the widest", with(wide, {{Compression, {4}}, {ImageWidth, {1 << 22}}}), all_v0, 1, 250},
        {"two-dimensional Group 3", with(wide, {{Compression, {3}}, {T4Options, {1}}}), all_v0, 1, 250},
        {"one-dimensional Group 3", with(wide, {{Compression, {3}}}), black_rows, 1, uint32_t(black_rows.size())},
        {"modified Huffman", with(wide, {{Compression, {2}}}), aligned_black_rows, 1,
         uint32_t(aligned_black_rows.size())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = PageOverSharedBytes(c.tags, c.data, c.count, c.size, c.step);
        // Alone, and as the second page.
        for (const int page : {0, 1}) {
            const Bytes pages = page == 0 ? file : BehindAnotherPage(file);
            TiffJob bare;
            bare.params.SetImageIndex(page);
            const test::WorkCost cost = test::CostOf([&] { EXPECT_EQ(bare.Read(pages), page + 1); });
            EXPECT_TRUE(bare.Aborted());
            EXPECT_TRUE(bare.bitmap.HasNoImage());
            // Fax pages of a bit a pixel are small enough to hold beyond the most pixels that a reader takes.
            EXPECT_EQ(bare.params.ReadRefusal,
                      c.tags.contains(Compression) && IsFax(TIFFCoding(c.tags.at(Compression)[0])) ? rrTooLarge
                                                                                                   : rrTooLargeForFile);
            test::ExpectCostWithin(cost, 100 << 20, 2);
            TImageIO io;
            io.FormatParams().SetImageIndex(page);
            const test::WorkCost wrapped = test::CostOf([&] { io.LoadFromBuffer(pages, ioTIFF); });
            EXPECT_TRUE(io.AbortFlag());
            test::ExpectCostWithin(wrapped, 100 << 20, 2);
        }
    }
}

// Tiles of a pixel that all point at one block, with and without their byte counts: each would otherwise copy the
// rest of the file, and a JPEG of sixteen pixels a side would be decoded for each pixel.
TEST(TiffReader, TinyTilesOverOneBlockCostNoMoreThanTheirPixelsMay) {
    using namespace tiff_tag;
    constexpr uint32_t kSide = 300;
    const Bytes jpeg = GrayJpeg(16), deflated = Deflated(1);
    const struct {
        const char* name;
        uint32_t compression;
        const Bytes& data;
        uint32_t size;
    } cases[] = {
        {"JPEG with counts", 7, jpeg, uint32_t(jpeg.size())},
        {"JPEG without counts", 7, jpeg, 0},
        {"Deflate without counts", 8, deflated, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Tags tags{{ImageWidth, {kSide}}, {ImageLength, {kSide}},         {BitsPerSample, {8}},
                        {Photometric, {1}},    {Compression, {c.compression}}, {TileWidth, {1}},
                        {TileLength, {1}}};
        const Bytes file = PageOverSharedBytes(tags, c.data, kSide * kSide, c.size);
        TiffJob job;
        const test::WorkCost cost = test::CostOf([&] { job.Read(file); });
        test::ExpectCostWithin(cost, 100 << 20, 1 + 0.3 * double(file.size()) / (1 << 20));
        if (job.Aborted() && c.compression == 7) {
            EXPECT_EQ(job.params.ReadRefusal, rrTooManyTiles);
        }
    }
}

// A page of a coding or layout that is not decoded is refused as such, not as damaged.
TEST(TiffReader, SaysWhichPagesAreNotRead) {
    using namespace tiff_tag;
    const Tags gray{{ImageWidth, {16}}, {ImageLength, {16}}, {BitsPerSample, {8}}, {Photometric, {1}}};
    const auto with = [](Tags tags, const Tags& more) {
        for (const auto& [tag, values] : more) tags[tag] = values;
        return tags;
    };
    const struct {
        const char* name;
        Tags tags;
        const char* what;
    } cases[] = {
        {"Zstandard", with(gray, {{Compression, {50000}}}), "TIFF compression 50000"},
        {"samples of 32 bits", with(gray, {{BitsPerSample, {32}}}),
         "TIFF pages of 1 samples of 32 bits, photometric 1"},
        {"planar tiles",
         with(gray, {{SamplesPerPixel, {3}},
                     {BitsPerSample, {8, 8, 8}},
                     {Photometric, {2}},
                     {PlanarConfig, {2}},
                     {TileWidth, {16}},
                     {TileLength, {16}}}),
         "planar, tiled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TiffJob job;
        job.Read(PageOverSharedBytes(c.tags, Bytes(16 * 16 * 3), 3, 16 * 16 * 3));
        EXPECT_TRUE(job.Aborted());
        EXPECT_EQ(job.params.ReadRefusal, rrUnsupported);
        EXPECT_THAT(job.params.ReadUnsupported, testing::HasSubstr(c.what));
    }
}

// Strips of a row that all point at one JPEG of the whole page's size and more: each strip may declare no more than
// its own rows, or a page would be decoded once for each of them.
TEST(TiffReader, JpegStripsDeclareNoMoreThanTheirRows) {
    using namespace tiff_tag;
    constexpr uint32_t kWidth = 2000, kLength = 500;
    const Bytes jpeg = GrayJpeg(kWidth);
    const Tags tags{{ImageWidth, {kWidth}}, {ImageLength, {kLength}}, {BitsPerSample, {8}},
                    {Photometric, {1}},     {Compression, {7}},       {RowsPerStrip, {1}}};
    const Bytes file = PageOverSharedBytes(tags, jpeg, kLength, uint32_t(jpeg.size()));
    TiffJob job;
    const test::WorkCost cost = test::CostOf([&] { job.Read(file); });
    test::ExpectCostWithin(cost, (64 << 20) + 20 * kWidth * kLength,
                           1 + 150e-9 * kWidth * kLength + 0.3 * double(file.size()) / (1 << 20));
    EXPECT_TRUE(job.Aborted());
}

// Each tile's JPEG may have all the scans that a small picture may, but a page of thousands of tiles may not: the
// scans of a tile pass over its blocks no more often than those of a picture of its page's size.
TEST(TiffReader, ProgressiveJpegTilesTakeTheWorkOfTheirBlocks) {
    using namespace tiff_tag;
    constexpr uint32_t kSide = 1024, kTile = 16;
    for (const int scans : {16, 17}) {
        SCOPED_TRACE(testing::Message() << scans << " scans");
        const Bytes jpeg = GreyJpeg(kTile, scans);
        const Tags tags{{ImageWidth, {kSide}}, {ImageLength, {kSide}}, {BitsPerSample, {8}}, {Photometric, {1}},
                        {Compression, {7}},    {TileWidth, {kTile}},   {TileLength, {kTile}}};
        const Bytes file = PageOverSharedBytes(tags, jpeg, (kSide / kTile) * (kSide / kTile), uint32_t(jpeg.size()));
        TiffJob job;
        test::ExpectCostWithin(test::CostOf([&] { job.Read(file); }), (64 << 20) + 20 * kSide * kSide,
                               1 + 150e-9 * kSide * kSide + 0.3 * double(file.size()) / (1 << 20));
        const bool refused = scans > 16;
        EXPECT_EQ(job.Aborted(), refused);
        EXPECT_EQ(job.params.ReadRefusal, refused ? rrTooManyScans : rrUnknown);
        if (!refused) {
            EXPECT_EQ(job.bitmap.RowPointer(kSide - 1)[kSide - 1], 128);
        }
    }
}

// Each scan of a progressive JPEG passes over the whole page, and the library decodes all of them before its first
// row: old-style strips of one cannot be decoded one by one, but the page's JPEG can be, once.
TEST(TiffReader, OldStyleProgressiveJpegStripsAreDecodedOnce) {
    using namespace tiff_tag;
    constexpr uint32_t kSide = 1000;
    const Bytes jpeg = GreyJpeg(kSide, 12);
    const size_t first_scan = AsText(jpeg).find("\xFF\xDA");
    const Bytes scans(jpeg.begin() + first_scan, jpeg.end()), data = Joined({scans, jpeg});
    const Tags tags{{ImageWidth, {kSide}},
                    {ImageLength, {kSide}},
                    {BitsPerSample, {8}},
                    {Photometric, {1}},
                    {Compression, {6}},
                    {RowsPerStrip, {1}},
                    {JPEGInterchangeFormat, {8 + uint32_t(scans.size())}},
                    {JPEGInterchangeFormatLength, {uint32_t(jpeg.size())}}};
    const Bytes file = PageOverSharedBytes(tags, data, kSide, uint32_t(scans.size()));
    TiffJob job;
    test::ExpectCostWithin(test::CostOf([&] { job.Read(file); }), (64 << 20) + 20 * kSide * kSide,
                           1 + 150e-9 * kSide * kSide + 0.3 * double(file.size()) / (1 << 20));
    ASSERT_FALSE(job.Aborted());
    EXPECT_EQ(job.bitmap.Size(), TSize(kSide, kSide));
    for (const int at : {0, 499, 999}) EXPECT_EQ(job.bitmap.RowPointer(at)[3 * at], 128) << at;
}

// Some writers store the whole JPEG as the page's interchange stream, its strips lying inside it: the page is that
// JPEG, not its first rows once for each strip.
TEST(TiffReader, OldStyleJpegWholeInItsInterchangeStreamIsDecodedOnce) {
    using namespace tiff_tag;
    constexpr uint32_t kSide = 1000;
    TRasterBitmap ramp(kSide, kSide, ra8g);
    for (uint32_t y = 0; y < kSide; ++y) std::fill_n(ramp.RowPointer(y), kSide, uint8_t(y * 255 / (kSide - 1)));
    TMemoryStream out;
    TIOParamsVals params;
    TProgressRecord progress;
    WriteJpegStream(out, ramp, params, progress);
    const Bytes jpeg = out.Take();
    const Tags tags{{ImageWidth, {kSide}},        {ImageLength, {kSide}},
                    {BitsPerSample, {8}},         {Photometric, {1}},
                    {Compression, {6}},           {RowsPerStrip, {1}},
                    {JPEGInterchangeFormat, {8}}, {JPEGInterchangeFormatLength, {uint32_t(jpeg.size())}}};
    const Bytes file = PageOverSharedBytes(tags, jpeg, kSide, uint32_t(jpeg.size()));
    TiffJob job;
    test::ExpectCostWithin(test::CostOf([&] { job.Read(file); }), (64 << 20) + 20 * kSide * kSide,
                           1 + 150e-9 * kSide * kSide + 0.3 * double(file.size()) / (1 << 20));
    ASSERT_FALSE(job.Aborted());
    for (const uint32_t y : {0u, 500u, kSide - 1})
        EXPECT_NEAR(job.bitmap.RowPointer(y)[0], y * 255 / (kSide - 1), 8) << y;
}

// A page of old-style strips is refused for what its JPEG is refused for, whether it is decoded whole or strip by
// strip: a strip's scans that each pass over the whole page are far beyond the work of the strip's rows.
TEST(TiffReader, OldStyleJpegPagesGiveTheReasonTheirJpegIsRefused) {
    using namespace tiff_tag;
    constexpr uint32_t kSide = 2000;
    const Bytes progressive = GreyJpeg(64, 257);
    // The scan of a picture's three components, made three scans of one each, with a comment for the bytes that
    // such a picture takes at the least.
    TRasterBitmap colour(kSide, kSide, ra24RGB);
    colour.FillWithValue(0);
    TMemoryStream out;
    TIOParamsVals params;
    TProgressRecord progress;
    WriteJpegStream(out, colour, params, progress);
    const Bytes interleaved = out.Take();
    const size_t scan = AsText(interleaved).find("\xFF\xDA");
    Bytes scans;
    for (size_t i = 0; i < 3; ++i) {
        scans = Joined(
            {scans, Bytes{0xFF, 0xDA, 0, 8, 1}, ByteSpan(interleaved).subspan(scan + 5 + 2 * i, 2), Bytes{0, 63, 0}});
    }
    scans = Joined({scans, Bytes{0xFF, 0xFE, 0x27, 0x12}, Bytes(10000, 0), Bytes{0xFF, 0xD9}});
    const Bytes separate = Joined({scans, ByteSpan(interleaved).first(scan)});
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"whole", PageOverSharedBytes({{ImageWidth, {64}},
                                       {ImageLength, {64}},
                                       {BitsPerSample, {8}},
                                       {Photometric, {1}},
                                       {Compression, {6}},
                                       {RowsPerStrip, {1}},
                                       {JPEGInterchangeFormat, {8}},
                                       {JPEGInterchangeFormatLength, {uint32_t(progressive.size())}}},
                                      progressive, 64, uint32_t(progressive.size()))},
        {"strip by strip", PageOverSharedBytes({{ImageWidth, {kSide}},
                                                {ImageLength, {kSide}},
                                                {BitsPerSample, {8, 8, 8}},
                                                {SamplesPerPixel, {3}},
                                                {Photometric, {6}},
                                                {Compression, {6}},
                                                {RowsPerStrip, {16}},
                                                {JPEGInterchangeFormat, {8 + uint32_t(scans.size())}},
                                                {JPEGInterchangeFormatLength, {uint32_t(scan)}}},
                                               separate, kSide / 16 + 1, uint32_t(scans.size()))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TiffJob job;
        test::ExpectCostWithin(test::CostOf([&] { job.Read(c.file); }), 100 << 20, 1);
        EXPECT_TRUE(job.Aborted());
        EXPECT_EQ(job.params.ReadRefusal, rrTooManyScans);
    }
}

// Each strip or tile's JPEG is read whole, segments and all: blocks that all point at the same large bytes would have
// a small file read once for each of them.
TEST(TiffReader, JpegBlocksThatShareLargeBytesAreRefused) {
    using namespace tiff_tag;
    // Comment segments that the reader passes over, after a JPEG's start.
    const auto padded = [](Bytes jpeg) {
        Bytes comments;
        for (int i = 0; i < 4; ++i) comments = Joined({comments, Bytes{0xFF, 0xFE, 0x3A, 0x98}, Bytes(15000 - 2, 0)});
        return Joined({ByteSpan(jpeg).first(2), comments, ByteSpan(jpeg).subspan(2)});
    };
    // Old-style strips hold only their scan; the page's tables and frame are in its interchange stream.
    const Bytes old_style = GrayJpeg(2000);
    const size_t scan = AsText(old_style).find("\xFF\xDA");
    const size_t scan_header = 2 + (old_style[scan + 2] << 8 | old_style[scan + 3]);
    const Bytes old_strip =
        Joined({ByteSpan(old_style).subspan(scan, scan_header), Bytes(60000, 0), Bytes{0xFF, 0xD9}});
    const Bytes old_data = Joined({old_strip, ByteSpan(old_style).first(scan)});
    const Bytes tile = padded(GrayJpeg(16));
    const struct {
        const char* name;
        Bytes file;
        uint32_t side;
    } cases[] = {
        {"tiles",
         PageOverSharedBytes({{ImageWidth, {2048}},
                              {ImageLength, {2048}},
                              {BitsPerSample, {8}},
                              {Photometric, {1}},
                              {Compression, {7}},
                              {TileWidth, {16}},
                              {TileLength, {16}}},
                             tile, 128 * 128, uint32_t(tile.size())),
         2048},
        {"old-style strips",
         PageOverSharedBytes({{ImageWidth, {2000}},
                              {ImageLength, {2000}},
                              {BitsPerSample, {8}},
                              {Photometric, {1}},
                              {Compression, {6}},
                              {RowsPerStrip, {1}},
                              {JPEGInterchangeFormat, {8 + uint32_t(old_strip.size())}},
                              {JPEGInterchangeFormatLength, {uint32_t(scan)}}},
                             old_data, 2000, uint32_t(old_strip.size())),
         2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TiffJob job;
        const double pixels = double(c.side) * c.side;
        test::ExpectCostWithin(test::CostOf([&] { job.Read(c.file); }), (64 << 20) + 20 * pixels,
                               1 + 150e-9 * pixels + 0.3 * double(c.file.size()) / (1 << 20));
        EXPECT_TRUE(job.Aborted());
        EXPECT_EQ(job.params.ReadRefusal, rrTooManyTiles);
    }
}

// Stored bytes that do hold the page open it, however small the file: blocks that share a blank strip, a page
// deflated at the greatest ratio, and a blank fax page much longer than ordinary.
TEST(TiffReader, OpensLargePagesThatTheirStoredBytesHold) {
    using namespace tiff_tag;
    const Bytes deflated = Deflated(4000 * 3000), blank_strip = Bytes(5000), all_v0 = Bytes(80000 / 8, 0xFF);
    const struct {
        const char* name;
        Tags tags;
        const Bytes& data;
        uint32_t count;
    } cases[] = {
        {"shared blank strips",
         {{ImageWidth, {5000}}, {ImageLength, {100}}, {BitsPerSample, {8}}, {Photometric, {1}}, {RowsPerStrip, {1}}},
         blank_strip,
         100},
        {"Deflate at its greatest ratio",
         {{ImageWidth, {4000}}, {ImageLength, {3000}}, {BitsPerSample, {8}}, {Photometric, {1}}, {Compression, {8}}},
         deflated,
         1},
        {"a long blank fax page",
         {{ImageWidth, {2048}}, {ImageLength, {80000}}, {BitsPerSample, {1}}, {Compression, {4}}},
         all_v0,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TiffJob job;
        job.Read(PageOverSharedBytes(c.tags, c.data, c.count, c.data.size()));
        EXPECT_FALSE(job.Aborted());
        EXPECT_EQ(job.bitmap.Size(), TSize(c.tags.at(ImageWidth)[0], c.tags.at(ImageLength)[0]));
    }
}

TEST(TiffReader, PackBitsRunsEndWithTheirRowOrStrip) {
    // Runs short and of the greatest length, in a row long enough to hold several, and a repeat cut short.
    Bytes long_strip{0x81, 5, 0xFE, 7, 0x02, 1, 2, 3, 0x7F};
    Bytes long_row(128, 5);
    long_row.insert(long_row.end(), {7, 7, 7, 1, 2, 3});
    for (uint8_t i = 0; i < 128; ++i) long_strip.push_back(i), long_row.push_back(i);
    long_strip.insert(long_strip.end(), {0x81, 6, 0x00, 9});
    long_row.resize(300, 6);
    const struct {
        const char* name;
        Bytes strip;
        size_t row_size;
        std::vector<Bytes> rows;
        bool complete;
    } cases[] = {
        {"runs cut at the row's end",
         {0xFD, 7, 0x02, 1, 2, 3, 0x80, 0x00, 9, 0x00, 8},
         2,
         {{7, 7}, {1, 2}, {9, 8}},
         true},
        {"literals cut by the strip", {0x00, 4, 0x05, 1, 2}, 4, {{4, 1, 2, 0}}, false},
        {"a header alone", {0x00, 5, 0xFE}, 2, {{5, 0}}, false},
        {"longest runs",
         long_strip,
         300,
         {long_row,
          [] {
              Bytes row(300);
              row[0] = 9;
              return row;
          }()},
         false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto decoder = MakePackBitsDecoder(test.strip);
        for (size_t y = 0; y < test.rows.size(); ++y) {
            Bytes row(test.row_size);
            EXPECT_EQ(decoder->ReadRow(row), test.complete || y + 1 < test.rows.size()) << y;
            EXPECT_EQ(row, test.rows[y]) << y;
        }
    }
}

/// A page that was read, and where the reader left its stream.
struct StreamRead {
    TiffJob job;
    int64_t position = 0;
};

/// Reads through a file, and through memory, where the strips are read in a different way.
std::vector<StreamRead> ReadBothWays(const std::string& path, const std::function<void(TiffJob&)>& prepare = {}) {
    std::vector<StreamRead> reads(2);
    for (StreamRead& read : reads) {
        if (prepare) prepare(read.job);
    }
    const auto read = [](TStream& stream, StreamRead& into) {
        TiffJob& job = into.job;
        ReadTIFFStream(stream, job.bitmap, job.params, job.progress, job.mask);
        into.position = stream.Position();
    };
    TFileStream file(path, fmOpenRead);
    read(file, reads[0]);
    const Bytes bytes = ReadFile(path);
    ViewStream memory(bytes);
    read(memory, reads[1]);
    return reads;
}

/// The bytes of the rows, from the top.
Bytes RowsOf(const TRasterBitmap& image) {
    Bytes rows;
    for (int y = 0; y < image.Height(); ++y)
        rows.insert(rows.end(), image.RowPointer(y), image.RowPointer(y) + image.RowLength());
    return rows;
}

/// `rows` with those from `first` on left as zeros, as in a bitmap that nothing was read into.
Bytes BlankFrom(Bytes rows, int row_length, int first) {
    std::fill(rows.begin() + std::min(rows.size(), size_t(row_length) * first), rows.end(), 0);
    return rows;
}

TEST(TiffReader, LargePagesKeepTheRowsOfReadingStripByStrip) {
    // Pages of more than a megabyte, in strips of several sizes, against the same page stored uncompressed.
    const test::TempFolder folder;
    const std::string color = folder / "color.tif", bilevel = folder / "bilevel.tif", plain = folder / "plain.tif",
                      variant = folder / "variant.tif";
    RunTool("convert-im6 rose: -resize 800x500! -attenuate 0.3 +noise Uniform -depth 8", {color});
    RunTool("convert-im6 rose: -resize 3000x3000! -monochrome -depth 1", {bilevel});
    const struct {
        const std::string& source;
        std::string option;
        int rows_per_strip;
    } cases[] = {
        {color, "-c packbits -r 16", 16},
        {color, "-c packbits -f lsb2msb -r 1", 1},
        {bilevel, "-c g4 -r 40", 40},
        {bilevel, "-c packbits -r 100", 100},
    };
    // Records each percentage reported.
    const auto listen = [](std::vector<int>& percents) {
        return [&](TiffJob& job) {
            job.progress.OnProgress = [&](TComponent*, int percent) { percents.push_back(percent); };
        };
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.option);
        RunTool("tiffcp -c none -r " + std::to_string(test.rows_per_strip), {test.source, plain});
        TiffJob expected_job;
        std::vector<int> expected_percents;
        listen(expected_percents)(expected_job);
        expected_job.Read(ReadFile(plain));
        const Bytes expected = RowsOf(expected_job.bitmap);
        const int row_length = expected_job.bitmap.RowLength();
        ASSERT_GT(expected.size(), size_t{1} << 20);

        RunTool("tiffcp " + test.option, {test.source, variant});
        const Bytes stored = ReadFile(variant);
        ViewStream in(stored);
        const std::optional<TIFFFile> file = TIFFFile::Open(in, 0);
        ASSERT_TRUE(file);
        const TTIFFDirectory tags(*file, file->FirstDirectory);
        const std::vector<uint32_t> offsets = tags.ReadTIFFTagInts(tiff_tag::StripOffsets),
                                    counts = tags.ReadTIFFTagInts(tiff_tag::StripByteCounts);
        // The reader leaves its stream after the last strip that it read.
        const auto end_of_strip = [&](size_t strip) { return int64_t{offsets[strip]} + counts[strip]; };

        std::vector<int> percents[2];
        size_t way = 0;
        for (const StreamRead& read : ReadBothWays(variant, [&](TiffJob& job) { listen(percents[way++])(job); })) {
            EXPECT_FALSE(read.job.Aborted());
            EXPECT_EQ(RowsOf(read.job.bitmap), expected);
            EXPECT_EQ(read.position, end_of_strip(offsets.size() - 1));
        }
        EXPECT_EQ(percents[0], expected_percents);
        EXPECT_EQ(percents[1], expected_percents);

        // Stopped by the caller, the rows before the stop stay, and nothing after them is touched.
        std::map<const TiffJob*, int> rows_taken;
        for (const StreamRead& read : ReadBothWays(variant, [&](TiffJob& job) {
                 job.progress.OnProgress = [&](TComponent*, int percent) {
                     if (percent < 40 || job.progress.Aborted()) return;
                     job.progress.Abort();
                     rows_taken[&job] = job.progress.Counter;
                 };
             })) {
            const int taken = rows_taken[&read.job];
            ASSERT_GT(taken, 0);
            EXPECT_EQ(RowsOf(read.job.bitmap), BlankFrom(expected, row_length, taken));
            EXPECT_EQ(read.position, end_of_strip((taken - 1) / test.rows_per_strip));
        }

        // A strip that yields no row stops the page there, whatever the strips after it hold. One that lies past the
        // end of the file is not read, and the stream stays after the strip before it.
        const size_t strip = offsets.size() / 3;
        Bytes damaged = stored, missing = stored;
        std::fill_n(&damaged[offsets[strip]], counts[strip],
                    test.option.find("packbits") != std::string::npos ? 0x80 : 0);
        const TTIFFEntry* entry = tags.FindTIFFTag(tiff_tag::StripOffsets);
        ASSERT_TRUE(entry && entry->Type == 4 && file->Order == std::endian::native);
        const uint32_t past_end = stored.size() + 100;
        std::memcpy(&missing[entry->Value + 4 * strip], &past_end, 4);
        for (const auto& [bytes, position] :
             {std::pair{&damaged, end_of_strip(strip)}, std::pair{&missing, end_of_strip(strip - 1)}}) {
            folder.Write("damaged.tif", AsText(*bytes));
            for (const StreamRead& read : ReadBothWays(folder / "damaged.tif")) {
                EXPECT_TRUE(read.job.Aborted());
                EXPECT_EQ(RowsOf(read.job.bitmap), BlankFrom(expected, row_length, strip * test.rows_per_strip));
                EXPECT_EQ(read.position, position);
            }
        }

        // Read into the bitmap of an earlier page of the same size, the rows after a damaged strip keep that page.
        for (const std::string& earlier : {variant, plain}) {
            TiffJob job;
            job.Read(ReadFile(earlier));
            job.Read(ReadFile(folder / "damaged.tif"));
            EXPECT_TRUE(job.Aborted());
            EXPECT_EQ(RowsOf(job.bitmap), expected);
        }
    }
}

TEST(TiffReaderDeathTest, ReadsLargePagesWhenNoThreadCanBeStarted) {
    const test::TempFolder folder;
    const std::string source = folder / "source.tif", packed = folder / "packed.tif";
    RunTool("convert-im6 rose: -resize 800x500! -depth 8", {source});
    RunTool("tiffcp -c packbits -r 16", {source, packed});
    TiffJob expected;
    expected.Read(ReadFile(source));
    EXPECT_EXIT(
        {
            // No thread gets a stack this large.
            pthread_attr_t attributes;
            pthread_attr_init(&attributes);
            pthread_attr_setstacksize(&attributes, size_t{1} << 60);
            pthread_setattr_default_np(&attributes);
            for (const StreamRead& read : ReadBothWays(packed)) {
                if (read.job.Aborted() || RowsOf(read.job.bitmap) != RowsOf(expected.bitmap)) std::_Exit(1);
            }
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(TiffReader, FollowsSubImagesAndEndsLoops) {
    // The sub-image's directory lies in the strip, after two pixels. The page links to itself.
    const Bytes inner = HandMade({{tiff_tag::Photometric, {0}}}, {1, 2});
    Bytes file =
        HandMade({{tiff_tag::Photometric, {1}}, {tiff_tag::SubIFDs, {10}}}, Bytes(inner.begin() + 8, inner.end()));
    std::copy_n(&file[4], 4, file.end() - 4);
    for (const int sub_index : {-1, 0}) {
        TiffJob job;
        job.params.TIFFSubIndex = sub_index;
        EXPECT_EQ(job.Read(file), 1);
        EXPECT_EQ(job.Result().at(0), sub_index < 0 ? 1 : 254);
    }
}

TEST(TiffProbes, TellRawFilesApart) {
    using namespace tiff_tag;
    const std::pair<Tags, bool> cases[] = {{{}, false},
                                           {{{Photometric, {32803}}}, true},
                                           {{{SubIFDs, {8}}, {TIFFEPStandardID, {1}}}, true},
                                           {{{SubIFDs, {8}}, {TIFFEPStandardID, {1}}, {ImageWidth, {200}}}, false}};
    for (const auto& [tags, raw] : cases) {
        TMemoryStream file(HandMade(tags, {0, 0}));
        EXPECT_TRUE(IsTIFFStream(file));
        EXPECT_EQ(IsCameraRAWTIFF(file), raw);
        EXPECT_EQ(file.Position(), 0);
        file.SetSize(20);
        EXPECT_FALSE(IsTIFFStream(file));
    }
}

}  // namespace
}  // namespace reelpost::image
