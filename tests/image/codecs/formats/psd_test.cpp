#include "image/codecs/psd/psd.h"

#include <zlib.h>

#include <random>
#include <sstream>

#include "image/codecs/psd/packbits.h"
#include "image/codecs/psd/psd_layout.h"
#include "image/codecs/tiff/pack_bits.h"
#include "made_by_others.h"
#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"
#include "platform/base/memory_stream.h"
#include "support/command.h"

namespace reelpost::image {
namespace {

using namespace std::literals;

void Read(Job& job, std::vector<TPSDLayer>* layers = nullptr, bool load_layers = false) {
    ReadPSDStream(job.stream, &job.bitmap, job.params, job.progress, {.Layers = layers, .LoadLayers = load_layers});
}

Bytes Write(const TRasterBitmap& image, std::span<const TPSDLayer> layers = {}, TIOParamsVals* given = nullptr) {
    TMemoryStream out;
    TIOParamsVals own;
    TIOParamsVals& params = given ? *given : own;
    TProgressRecord progress;
    WritePSDStream(out, params, progress, layers, image);
    EXPECT_FALSE(progress.Aborted());
    return out.Take();
}

/// The pixels of a merged image with the alpha that a single layer gives it, as the I/O component does.
Pixels WithLayerAlpha(Job& job, const std::vector<TPSDLayer>& layers) {
    if (layers.size() == 1 && layers[0].Bitmap.HasAlphaChannel())
        job.bitmap.GetAlphaChannel()->Assign(*layers[0].Bitmap.AlphaChannel());
    return job.Result();
}

/// What ImageMagick sees in a layer of a file, by default the only one, which holds the transparency that the merged
/// image lacks.
Pixels JudgedLayer(ByteSpan file, int layer = 1) {
    const test::CommandResult result =
        test::RunCommand({"convert-im6", "psd:-[" + std::to_string(layer) + "]", "-colorspace", "sRGB", "-depth", "16",
                          "-endian", "MSB", "rgba:-"},
                         AsText(file));
    Pixels pixels;
    for (size_t i = 0; i < result.output.size() && result.status == 0; i += 2) pixels.push_back(result.output[i]);
    return pixels;
}

/// A document of `channels` channels of `mode` and `depth`, without resources or layers, holding `pixels` raw.
Bytes Document(int channels, TSize size, int depth, int mode, std::string_view color_data, std::string_view resources,
               std::string_view pixels) {
    ByteWriter out(std::endian::big);
    out.WriteBytes(psd::HeaderBytes({channels, size.Height, size.Width, depth, mode}));
    for (std::string_view hex : {color_data, resources}) {
        const Bytes bytes = HexToBytes(hex);
        out.Write<uint32_t>(bytes.size());
        out.WriteBytes(bytes);
    }
    out.Write<uint32_t>(0);
    out.Write<uint16_t>(0);
    out.WriteBytes(HexToBytes(pixels));
    return out.Take();
}

TEST(PSD, ReadsWhatImageMagickWrites) {
    const std::vector<std::string> alpha{"-alpha", "set", "-channel", "A", "-fx", "(i+j)%2", "+channel"};
    const auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), alpha.begin(), alpha.end());
        return more;
    };
    struct Case {
        const char* name;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"colour, runs", {}},
        {"colour, raw", {"-compress", "none"}},
        {"colour and alpha", alpha},
        {"zipped layer", with({"-compress", "zip"})},
        {"zipped 16-bit layer", with({"-compress", "zip", "-depth", "16"})},
        {"16-bit colour", {"-depth", "16"}},
        {"palette", {"-type", "palette"}},
        {"grey", {"-colorspace", "gray"}},
        {"16-bit grey", {"-colorspace", "gray", "-depth", "16"}},
        {"bitmap", {"-monochrome"}},
        {"cmyk", {"-colorspace", "cmyk"}},
    };
    for (const Case& c : cases) {
        for (bool native : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (native ? " native" : ""));
            const Bytes file = MadeByMagick(Patchwork(17, 6, 30), c.options, "psd");
            Job job{TMemoryStream(Copy(file))};
            job.params.NativePixelFormat = native;
            EXPECT_TRUE(IsPSDStream(job.stream));
            std::vector<TPSDLayer> layers;
            Read(job, &layers);
            EXPECT_FALSE(job.Aborted());
            EXPECT_EQ(job.stream.Remaining(), 0);
            // ImageMagick cannot read its own indexed documents; their colours are those of the picture.
            const Pixels judged = c.options == std::vector<std::string>{"-type", "palette"}
                                      ? PixelsOf(Patchwork(17, 6, 30))
                                      : JudgedPixels("psd", file);
            EXPECT_LE(LargestDifference(WithLayerAlpha(job, layers), judged), c.name == "cmyk"sv ? 1 : 0);
        }
    }
}

TEST(PSD, KeepsTheFormatOfTheFileOnlyWhenAskedTo) {
    const Bytes file = MadeByMagick(Patchwork(5, 3, 30), {"-depth", "16"}, "psd");
    for (bool native : {false, true}) {
        Job job{TMemoryStream(Copy(file))};
        job.params.NativePixelFormat = native;
        Read(job);
        EXPECT_EQ(job.bitmap.PixelFormat(), native ? raRGB48 : ra24RGB);
        EXPECT_EQ(job.params.BitsPerSample, 16);
    }
}

TEST(PSD, WritesEveryPixelFormatThatImageMagickReadsBack) {
    for (auto format : {ra1g, ra8p, ra8g, ra16g, ra24RGB, raCMYK, raRGB48, raCIELab, ra32RGB}) {
        for (bool alpha : {false, true}) {
            if (alpha && format == ra1g) continue;
            SCOPED_TRACE(testing::Message() << int{format} << (alpha ? " alpha" : ""));
            TRasterBitmap image = Patchwork(19, 7, 40, format);
            if (alpha) AddAlpha(image, true);
            const Bytes file = Write(image);
            Job back{TMemoryStream(Copy(file))};
            back.params.NativePixelFormat = true;
            std::vector<TPSDLayer> layers;
            Read(back, &layers);
            EXPECT_FALSE(back.Aborted());
            EXPECT_EQ(back.stream.Remaining(), 0);
            EXPECT_EQ(back.bitmap.PixelFormat(), format == ra32RGB ? ra24RGB : format);
            const Pixels ours = WithLayerAlpha(back, layers);
            EXPECT_EQ(ours, PixelsOf(image));
            // ImageMagick converts Lab on its own terms, and reads no indexed documents, not even its own.
            if (format == raCIELab || format == ra8p) continue;
            const Pixels judged = alpha ? JudgedLayer(file) : JudgedPixels("psd", file);
            EXPECT_LE(LargestDifference(judged, ours), format == raCMYK ? 1 : 0);
        }
    }
}

TEST(PSD, ReadsIntoAPlatformBitmap) {
    const TRasterBitmap image = Patchwork(7, 5, 30);
    Job job{TMemoryStream(Write(image))};
    job.bitmap.SetLocation(raTBitmap);
    Read(job);
    EXPECT_FALSE(job.Aborted());
    EXPECT_EQ(job.bitmap.Location(), raTBitmap);
    EXPECT_EQ(job.Result(), PixelsOf(image));
}

TEST(PSD, UnusedByteOfThirtyTwoBitColourIsNoChannel) {
    TRasterBitmap image = Patchwork(4, 2, 9, ra32RGB);
    const Bytes file = Write(image);
    ByteReader header(file, std::endian::big);
    header.Seek(12);
    EXPECT_EQ(header.Read<uint16_t>(), 3);
    Job back{TMemoryStream(Copy(file))};
    Read(back);
    EXPECT_FALSE(back.bitmap.HasAlphaChannel());
}

TEST(PSD, LayersWithMasksGoBothWays) {
    std::vector<TPSDLayer> layers(3);
    layers[0].Bitmap = Patchwork(6, 4, 9);
    layers[0].Name = "Sky";
    layers[0].PosX = 2;
    layers[0].PosY = 1;
    layers[0].Opacity = 128;
    layers[1].Bitmap = Patchwork(3, 3, 5, ra8g);
    layers[1].IsMask = true;
    layers[1].PosX = 3;
    layers[1].PosY = 2;
    layers[2].Bitmap = Patchwork(5, 5, 9, ra8g);
    layers[2].Visible = false;
    // Shown at twice its size, which the file is to hold.
    layers[2].Width = 10;
    layers[2].Height = 10;
    const TRasterBitmap merged = Patchwork(12, 12, 9);
    const Bytes file = Write(merged, layers);
    // The caller's layers stay as they were.
    EXPECT_EQ(layers[2].Bitmap.PixelFormat(), ra8g);
    EXPECT_EQ(layers[2].Bitmap.Width(), 5);

    // The extra data of a masked layer with a three-letter name needs no padding: 4 + 20 + 4 + 1 + 3.
    const std::string text(AsText(file));
    const size_t norm = text.find("8BIMnorm");
    ASSERT_NE(norm, std::string::npos);
    ByteReader record(ByteSpan(file).subspan(norm + 12), std::endian::big);
    EXPECT_EQ(record.Read<uint32_t>(), 32u);
    EXPECT_EQ(record.Read<uint32_t>(), 20u);
    EXPECT_EQ(text.substr(norm + 12 + 4 + 24 + 4, 4), "\3Sky");

    Job back{TMemoryStream(Copy(file))};
    std::vector<TPSDLayer> read;
    Read(back, &read, true);
    EXPECT_FALSE(back.Aborted());
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(std::tuple(read[0].PosX, read[0].PosY, read[0].Opacity, read[0].Name, read[0].Visible),
              std::tuple(2, 1, 128, std::string("Sky"), true));
    EXPECT_EQ(PixelsOf(read[0].Bitmap), PixelsOf(layers[0].Bitmap));
    EXPECT_TRUE(read[1].IsMask);
    EXPECT_EQ(std::pair(read[1].PosX, read[1].PosY), std::pair(3, 2));
    EXPECT_EQ(PixelsOf(read[1].Bitmap), PixelsOf(layers[1].Bitmap));
    EXPECT_FALSE(read[2].Visible);
    EXPECT_EQ(read[2].Bitmap.Size(), (TSize{10, 10}));
    // With layers loaded, the merged image is not read.
    EXPECT_TRUE(back.bitmap.HasNoImage());

    // Without layer loading, several layers are passed over and the merged image is read.
    Job merged_only{TMemoryStream(Copy(file))};
    std::vector<TPSDLayer> none;
    Read(merged_only, &none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(merged_only.Result(), PixelsOf(merged));
    EXPECT_EQ(JudgedPixels("psd", file), PixelsOf(merged));
}

TEST(PSD, ResourcesGoBothWays) {
    TRasterBitmap image = Patchwork(8, 8, 9);
    TIOParamsVals params;
    params.SetDpiX(300);
    params.SetDpiY(150);
    params.XMPPacket = "<x:xmpmeta/>";
    params.EXIFThumbnail.emplace(Patchwork(4, 4, 3));
    const Bytes file = Write(image, {}, &params);
    const std::string text(AsText(file));
    // 300 and 150 in 16.16 fixed point.
    EXPECT_NE(text.find("\x01\x2C\x00\x00\x00\x01\x00\x01\x00\x96\x00\x00"s), std::string::npos);
    Job back{TMemoryStream(Copy(file))};
    Read(back);
    EXPECT_EQ(std::pair(back.params.DpiX, back.params.DpiY), std::pair(300, 150));
    EXPECT_EQ(back.params.XMPPacket, std::string("<x:xmpmeta/>\0", 13));
    ASSERT_TRUE(back.params.EXIFThumbnail.has_value());
    EXPECT_EQ(back.params.EXIFThumbnail->Size(), (TSize{4, 4}));

    Job thumbnail{TMemoryStream(Copy(file))};
    thumbnail.params.GetThumbnail = true;
    Read(thumbnail);
    EXPECT_EQ(thumbnail.bitmap.Size(), (TSize{4, 4}));

    Job plain{TMemoryStream(Document(1, {1, 1}, 8, psd::kGreyMode, "", "", "01"))};
    Read(plain);
    EXPECT_EQ(std::pair(plain.params.DpiX, plain.params.DpiY), std::pair(96, 96));
}

// The thumbnail's JPEG is read with the resources, whatever else is asked.
TEST(PSD, RefusesAThumbnailOfMoreScansThanPicturesHave) {
    const Bytes jpeg = GreyJpeg(4000, 1987);
    ByteWriter resource(std::endian::big);
    resource.WriteBytes(AsBytes("8BIM"));
    resource.Write<uint16_t>(psd::riThumbnail);
    resource.Write<uint16_t>(0);
    resource.Write<uint32_t>(28 + jpeg.size());
    resource.WriteBytes(Bytes(28));
    resource.WriteBytes(jpeg);
    if (jpeg.size() % 2 != 0) resource.Write<uint8_t>(0);
    ByteWriter out(std::endian::big);
    out.WriteBytes(psd::HeaderBytes({1, 1, 1, 8, psd::kGreyMode}));
    out.Write<uint32_t>(0);
    out.Write<uint32_t>(resource.Size());
    out.WriteBytes(resource.Take());
    out.Write<uint32_t>(0);
    out.WriteBytes(HexToBytes("0000 80"));
    Job job{TMemoryStream(out.Take())};
    job.params.GetThumbnail = true;
    test::ExpectCostWithin(CostOf([&] { Read(job); }), 100 << 20, 2);
    EXPECT_FALSE(job.params.EXIFThumbnail && !job.params.EXIFThumbnail->HasNoImage());
    EXPECT_EQ(job.Result(), (Pixels{0x80, 0x80, 0x80, 255}));
}

TEST(PSD, EmptyResourceDoesNotEndTheResources) {
    // An empty resource, then the transparency index 1.
    const Bytes file = Document(1, {2, 1}, 8, psd::kIndexedMode, std::string(1536, '0'),
                                "3842494D 0400 0000 00000000  3842494D 0417 0000 00000002 0001", "0102");
    Job job{TMemoryStream(Copy(file))};
    job.params.NativePixelFormat = true;
    Read(job);
    EXPECT_FALSE(job.Aborted());
    ASSERT_TRUE(job.bitmap.HasAlphaChannel());
    EXPECT_EQ(job.bitmap.AlphaChannel()->RowPointer(0)[0], 0);
    EXPECT_EQ(job.bitmap.AlphaChannel()->RowPointer(0)[1], 255);
}

TEST(PSD, MarksIndexTwoHundredFiftyFiveTransparentOnlyWhereNoShownPixelUsesIt) {
    TRasterBitmap image(3, 1, ra8p);
    image.RowPointer(0)[0] = 255;
    const std::string used(AsText(Write(image)));
    EXPECT_EQ(used.find("8BIM\x04\x17"), std::string::npos);
    image.GetAlphaChannel()->RowPointer(0)[0] = 0;
    Job back{TMemoryStream(Write(image))};
    back.params.NativePixelFormat = true;
    Read(back);
    ASSERT_TRUE(back.bitmap.HasAlphaChannel());
    EXPECT_EQ(back.bitmap.AlphaChannel()->RowPointer(0)[0], 0);
}

TEST(PSD, RefusesWhatItCannotReadOrWrite) {
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"multichannel", Document(1, {2, 1}, 8, psd::kMultichannelMode, "", "", "0102")},
        {"four bits", Document(1, {2, 1}, 4, psd::kGreyMode, "", "", "01")},
        {"cut pixels", Document(3, {2, 1}, 8, psd::kRGBMode, "", "", "0102 0304")},
        {"cut resources", Bytes(Document(1, {2, 1}, 8, psd::kGreyMode, "", "3842494D 03ED 0000 00000010", ""))},
        {"bad signature", HexToBytes("38425053 0002")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job{TMemoryStream(Copy(c.file))};
        Read(job);
        EXPECT_TRUE(job.Aborted());
    }
    for (auto format : {raNone, ra32f}) {
        TMemoryStream out;
        TIOParamsVals params;
        TProgressRecord progress;
        WritePSDStream(out, params, progress, {}, TRasterBitmap(format == raNone ? 0 : 2, 2, format));
        EXPECT_TRUE(progress.Aborted());
        EXPECT_EQ(out.Size(), 0);
    }
}

// The large document format and 32-bit channels are Photoshop documents that are not read, and say so.
TEST(PSD, SaysWhichVersionOrDepthItDoesNotRead) {
    Bytes large = Document(1, {2, 1}, 8, psd::kGreyMode, "", "", "0102");
    large[5] = 2;
    const std::pair<Bytes, std::string> cases[] = {
        {large, "version 2"},
        {Document(3, {2, 1}, 32, psd::kRGBMode, "", "", std::string(2 * 3 * 8, '0')), "32 bits"},
    };
    for (const auto& [file, named] : cases) {
        SCOPED_TRACE(named);
        Job job{TMemoryStream(Copy(file))};
        EXPECT_TRUE(IsPSDStream(job.stream));
        Read(job);
        EXPECT_TRUE(job.Aborted());
        EXPECT_EQ(job.params.ReadRefusal, rrUnsupported);
        EXPECT_NE(job.params.ReadUnsupported.find(named), std::string::npos) << job.params.ReadUnsupported;
        EXPECT_TRUE(job.bitmap.HasNoImage());
    }
}

/// A grey document whose one layer covers `rows` rows of nine pixels and holds a single raw row of them, in a channel
/// that declares `length` bytes; with `mask`, the channel is the layer's mask, of the same rectangle.
Bytes LayerOfOneStoredRow(int rows, uint32_t length = 2 + 9, bool mask = false) {
    ByteWriter record(std::endian::big);
    for (int edge : {0, 0, rows, 9}) record.Write<int32_t>(edge);
    record.Write<uint16_t>(1);
    record.Write<int16_t>(mask ? psd::kMaskChannel : 0);
    record.Write<uint32_t>(length);
    record.WriteBytes(AsBytes("8BIMnorm"));
    record.Write<uint32_t>(0xFF000000);
    ByteWriter extra(std::endian::big);
    extra.Write<uint32_t>(mask ? 20 : 0);
    if (mask) {
        for (int edge : {0, 0, rows, 9}) extra.Write<int32_t>(edge);
        extra.WriteBytes(Bytes(4));
    }
    extra.WriteBytes(Bytes(8));
    record.Write<uint32_t>(extra.Size());
    record.WriteBytes(extra.Take());
    record.Write<uint16_t>(0);
    record.WriteBytes(HexToBytes("10 20 30 40 50 60 70 80 90"));
    const Bytes layer = record.Take();

    ByteWriter out(std::endian::big);
    out.WriteBytes(psd::HeaderBytes({1, 1, 9, 8, psd::kGreyMode}));
    out.Write<uint32_t>(0);
    out.Write<uint32_t>(0);
    out.Write<uint32_t>(4 + 2 + layer.size() + 4);
    out.Write<uint32_t>(2 + layer.size());
    out.Write<int16_t>(1);
    out.WriteBytes(layer);
    out.Write<uint32_t>(0);
    out.Write<uint16_t>(0);
    out.WriteBytes(Bytes(9));
    return out.Take();
}

TEST(PSD, RefusesALayerFarLargerThanItsChannelData) {
    Job fits{TMemoryStream(LayerOfOneStoredRow(1))};
    std::vector<TPSDLayer> layers;
    Read(fits, &layers, true);
    EXPECT_FALSE(fits.Aborted());
    ASSERT_EQ(layers.size(), 1u);
    Pixels row;
    for (uint8_t grey : HexToBytes("10 20 30 40 50 60 70 80 90")) row.insert(row.end(), {grey, grey, grey, 255});
    EXPECT_EQ(PixelsOf(layers[0].Bitmap), row);

    // Rows that nine bytes cannot hold are refused before an image of that size is made and filled, also where the
    // channel claims far more bytes than the file has left.
    struct Case {
        const char* name;
        int rows;
        uint32_t length;
        bool mask;
    };
    const Case cases[] = {
        {"its own length", 2'000'000, 2 + 9, false},
        {"raw rows beyond its bytes", 2, 2 + 9, false},
        {"a length past the end", 2'883'589, 0xFFFFFFF0, false},
        {"a mask, a length past the end", 2'883'589, 0xFFFFFFF0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job tall{TMemoryStream(LayerOfOneStoredRow(c.rows, c.length, c.mask))};
        layers.clear();
        test::ExpectCostWithin(CostOf([&] { Read(tall, &layers, true); }), 100 << 20, 2);
        EXPECT_TRUE(tall.Aborted());
        EXPECT_TRUE(layers.empty());
    }
}

struct LayerChannel {
    int16_t id;
    /// Its rows, one after the other.
    Bytes rows;
};

/// A grey document of `canvas` whose `count` layers each cover `bounds` (left, top, right, bottom) with `channels`,
/// coded as `compression` says: raw or zip.
Bytes LayerDocument(TSize canvas, TRect bounds, int depth, const std::vector<LayerChannel>& channels,
                    int compression = psd::ccZip, int count = 1) {
    std::vector<Bytes> coded;
    for (const LayerChannel& channel : channels) {
        Bytes data = channel.rows;
        if (compression == psd::ccZip) {
            uLongf size = compressBound(data.size());
            data.resize(size);
            EXPECT_EQ(compress2(data.data(), &size, channel.rows.data(), channel.rows.size(), 9), Z_OK);
            data.resize(size);
        }
        coded.push_back(std::move(data));
    }
    ByteWriter record(std::endian::big);
    for (int edge : {bounds.Top, bounds.Left, bounds.Bottom, bounds.Right}) record.Write<int32_t>(edge);
    record.Write<uint16_t>(channels.size());
    for (size_t i = 0; i < channels.size(); ++i) {
        record.Write<int16_t>(channels[i].id);
        record.Write<uint32_t>(2 + coded[i].size());
    }
    record.WriteBytes(AsBytes("8BIMnorm"));
    record.Write<uint32_t>(0xFF000000);
    record.Write<uint32_t>(12);
    record.WriteBytes(Bytes(12));
    ByteWriter data(std::endian::big);
    for (const Bytes& channel : coded) {
        data.Write<uint16_t>(compression);
        data.WriteBytes(channel);
    }
    Bytes layer;
    for (int i = 0; i < count; ++i) layer = Joined({layer, record.Data()});
    for (int i = 0; i < count; ++i) layer = Joined({layer, data.Data()});

    ByteWriter out(std::endian::big);
    out.WriteBytes(psd::HeaderBytes({1, canvas.Height, canvas.Width, depth, psd::kGreyMode}));
    out.Write<uint32_t>(0);
    out.Write<uint32_t>(0);
    out.Write<uint32_t>(4 + 2 + layer.size() + 4);
    out.Write<uint32_t>(2 + layer.size());
    out.Write<int16_t>(count);
    out.WriteBytes(layer);
    out.Write<uint32_t>(0);
    out.Write<uint16_t>(0);
    out.WriteBytes(Bytes(size_t(canvas.Width) * canvas.Height * depth / 8));
    return out.Take();
}

/// Grey rows of `width` pixels, each pixel telling its place: 40 a row and 10 a column, at `depth` bits.
Bytes NumberedRows(int width, int height, int depth) {
    Bytes rows;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rows.push_back(uint8_t(40 * y + 10 * x));
            if (depth == 16) rows.push_back(0x55);
        }
    return rows;
}

/// The opaque pixels of `greys`, as `PixelsOf` gives them.
Pixels OpaqueGreys(std::initializer_list<int> greys) {
    Pixels pixels;
    for (int grey : greys) pixels.insert(pixels.end(), {uint8_t(grey), uint8_t(grey), uint8_t(grey), 255});
    return pixels;
}

// A layer that reaches past the document is kept whole and in its place, as the file has it, so that it can be moved
// back into view and saved again; of channels that repeat an id, the last is the one read.
TEST(PSD, KeepsALayerThatReachesPastTheDocumentWhole) {
    // Six by three pixels from (-2, -1), over a document of three by two.
    const TRect bounds{-2, -1, 4, 2};
    for (int depth : {8, 16}) {
        for (int compression : {psd::ccRaw, psd::ccZip}) {
            SCOPED_TRACE(std::to_string(depth) + " bits, compression " + std::to_string(compression));
            const Bytes hidden(6 * 3 * depth / 8, 0xEE);
            const Bytes file =
                LayerDocument({3, 2}, bounds, depth, {{0, hidden}, {0, NumberedRows(6, 3, depth)}}, compression);
            Job job{TMemoryStream(Copy(file))};
            std::vector<TPSDLayer> layers;
            Read(job, &layers, true);
            EXPECT_FALSE(job.Aborted());
            ASSERT_EQ(layers.size(), 1u);
            EXPECT_EQ(std::pair(layers[0].PosX, layers[0].PosY), std::pair(-2, -1));
            layers[0].Bitmap.ChangePixelFormat(ra24RGB);
            EXPECT_EQ(PixelsOf(layers[0].Bitmap),
                      OpaqueGreys({0, 10, 20, 30, 40, 50, 40, 50, 60, 70, 80, 90, 80, 90, 100, 110, 120, 130}));
        }
    }
    // A layer wholly outside the document is kept too, where the file puts it.
    Job outside{TMemoryStream(LayerDocument({3, 2}, {5, 0, 7, 2}, 8, {{0, NumberedRows(2, 2, 8)}}))};
    std::vector<TPSDLayer> layers;
    Read(outside, &layers, true);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(std::pair(layers[0].PosX, layers[0].PosY), std::pair(5, 0));
    EXPECT_EQ(layers[0].Bitmap.Size(), (TSize{2, 2}));
}

// ImageMagick keeps a layer that reaches past its document whole, where the file puts it; so does the reader.
TEST(PSD, ReadsTheLayersThatImageMagickWrites) {
    for (const char* compression : {"zip", "RLE"}) {
        SCOPED_TRACE(compression);
        const std::string made = test::RunCommand({"convert-im6",
                                                   "-size",
                                                   "40x30",
                                                   "gradient:red-blue",
                                                   "(",
                                                   "-size",
                                                   "20x25",
                                                   "gradient:yellow-green",
                                                   "-repage",
                                                   "+30+15",
                                                   ")",
                                                   "(",
                                                   "-size",
                                                   "10x10",
                                                   "pattern:checkerboard",
                                                   "-repage",
                                                   "-4-3",
                                                   ")",
                                                   "-type",
                                                   "TrueColorAlpha",
                                                   "-depth",
                                                   "8",
                                                   "-compress",
                                                   compression,
                                                   "psd:-"})
                                     .output;
        const Bytes file(made.begin(), made.end());
        // The first picture is the merged image; the layers follow it.
        const std::string geometry =
            test::RunCommand({"identify-im6", "-format", "%w %h %X %Y\n", "psd:-"}, AsText(file)).output;
        Job job{TMemoryStream(Copy(file))};
        std::vector<TPSDLayer> layers;
        Read(job, &layers, true);
        EXPECT_FALSE(job.Aborted());
        std::istringstream judged(geometry);
        std::string merged;
        std::getline(judged, merged);
        size_t index = 0;
        for (int width, height, x, y; judged >> width >> height >> x >> y; ++index) {
            SCOPED_TRACE(index);
            ASSERT_LT(index, layers.size());
            EXPECT_EQ(layers[index].Bitmap.Size(), (TSize{width, height}));
            EXPECT_EQ(std::pair(layers[index].PosX, layers[index].PosY), std::pair(x, y));
            EXPECT_EQ(PixelsOf(layers[index].Bitmap), JudgedLayer(file, int(index) + 1));
        }
        EXPECT_EQ(index, 2u);
        EXPECT_EQ(layers.size(), 2u);
    }
}

// A layer that would cost more than a picture of its document's size may is cut to what the document shows, in its
// place.
TEST(PSD, CutsALayerFarLargerThanItsDocumentToWhatItShows) {
    // 4200 pixels square take 70 MB as colours with an alpha channel; a document of three by two shows columns 2 to 4
    // of rows 1 and 2.
    constexpr int kSide = 4200;
    for (int compression : {psd::ccRaw, psd::ccZip}) {
        SCOPED_TRACE(compression);
        const Bytes file =
            LayerDocument({3, 2}, {-2, -1, kSide - 2, kSide - 1}, 8,
                          {{0, Bytes(kSide * kSide, 0xEE)}, {0, NumberedRows(kSide, kSide, 8)}}, compression);
        Job job{TMemoryStream(Copy(file))};
        std::vector<TPSDLayer> layers;
        test::ExpectCostWithin(CostOf([&] { Read(job, &layers, true); }), 100 << 20, 1 + 0.3 * file.size() / 1e6);
        EXPECT_FALSE(job.Aborted());
        ASSERT_EQ(layers.size(), 1u);
        EXPECT_EQ(std::pair(layers[0].PosX, layers[0].PosY), std::pair(0, 0));
        layers[0].Bitmap.ChangePixelFormat(ra24RGB);
        EXPECT_EQ(PixelsOf(layers[0].Bitmap), OpaqueGreys({60, 70, 80, 100, 110, 120}));
    }
}

// A layer's cost follows the document that shows it, not the rectangle that the layer declares nor the channels that
// repeat its ids.
TEST(PSD, ALayerBeyondTheDocumentCostsWhatTheDocumentShows) {
    struct Case {
        const char* name;
        int side, depth, channels;
    };
    const Case cases[] = {
        {"5792 pixels square", 5792, 8, 1},       {"at 16 bits", 5792, 16, 1},
        {"12000 pixels square", 12000, 8, 1},     {"196 million pixels", 14000, 8, 1},
        {"one id in 100 channels", 5792, 8, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes zeros(size_t(c.side) * c.side * c.depth / 8);
        const std::vector<LayerChannel> channels(c.channels, LayerChannel{0, zeros});
        const Bytes file = LayerDocument({1, 1}, {0, 0, c.side, c.side}, c.depth, channels);
        Job job{TMemoryStream(Copy(file))};
        std::vector<TPSDLayer> layers;
        test::ExpectCostWithin(CostOf([&] { Read(job, &layers, true); }), 100 << 20, 1 + 0.3 * file.size() / 1e6);
        EXPECT_FALSE(job.Aborted());
        ASSERT_EQ(layers.size(), 1u);
        EXPECT_EQ(layers[0].Bitmap.Size(), (TSize{1, 1}));
    }
}

// Zip rows that are not kept must still be inflated to reach those that are: layers that lie far above a small
// document, or far beyond its side, are refused once that would take longer than their document may.
TEST(PSD, RefusesLayersWhoseRowsPassedOverTakeFarLongerThanTheirDocument) {
    constexpr int kSide = 5792;
    const Bytes zeros(size_t(kSide) * kSide);
    struct Case {
        const char* name;
        TSize canvas;
        TRect bounds;
    };
    const Case cases[] = {
        {"above", {1, 1}, {0, 1 - kSide, kSide, 1}},
        {"beside", {1, kSide}, {1 - kSide, 0, 1, kSide}},
    };
    for (const auto& [name, canvas, bounds] : cases) {
        SCOPED_TRACE(name);
        const Bytes file = LayerDocument(canvas, bounds, 8, {{0, zeros}}, psd::ccZip, 100);
        Job job{TMemoryStream(Copy(file))};
        std::vector<TPSDLayer> layers;
        test::ExpectCostWithin(CostOf([&] { Read(job, &layers, true); }), 100 << 20, 1 + 0.3 * file.size() / 1e6);
        EXPECT_TRUE(job.Aborted());
        EXPECT_EQ(job.params.ReadRefusal, rrTooLarge);
    }
}

// Each layer is held by the bytes of its own channels, not by the document: a document opens with as many layers of
// its size as its channels make, and a layer that its channel's bytes cannot make is refused before it is made.
TEST(PSD, OpensEveryLayerThatItsChannelsMake) {
    constexpr int kSide = 2000, kCount = 40;
    const Bytes rows = NumberedRows(kSide, kSide, 8);
    Job job{TMemoryStream(LayerDocument({kSide, kSide}, {0, 0, kSide, kSide}, 8, {{0, rows}}, psd::ccZip, kCount))};
    std::vector<TPSDLayer> layers;
    const int64_t pixels = int64_t{kCount} * kSide * kSide;
    test::ExpectCostWithin(CostOf([&] { Read(job, &layers, true); }), (64 << 20) + 20 * pixels, 1 + 150e-9 * pixels);
    EXPECT_FALSE(job.Aborted());
    ASSERT_EQ(layers.size(), size_t(kCount));
    TRasterBitmap expected(kSide, kSide, ra8g);
    for (int y = 0; y < kSide; ++y) std::copy_n(rows.begin() + y * kSide, kSide, expected.RowPointer(y));
    expected.ChangePixelFormat(ra24RGB);
    EXPECT_EQ(PixelsOf(layers.back().Bitmap), PixelsOf(expected));

    // The same channels under rectangles ten times as tall: their bytes cannot make the rows.
    Job tall{TMemoryStream(
        LayerDocument({kSide, kSide}, {0, 0, kSide, 10 * kSide}, 8, {{0, Bytes(kSide * kSide)}}, psd::ccZip, kCount))};
    layers.clear();
    test::ExpectCostWithin(CostOf([&] { Read(tall, &layers, true); }), 100 << 20, 1);
    EXPECT_TRUE(tall.Aborted());
    EXPECT_TRUE(layers.empty());
}

// A thumbnail larger than its document is no thumbnail, and is not decoded.
TEST(PSD, PassesOverAThumbnailLargerThanItsDocument) {
    // A grey JPEG whose frame header is made to claim 5792 pixels square.
    Bytes jpeg = MadeByMagick(TRasterBitmap(16, 16, ra8g), {}, "jpg");
    const size_t frame = AsText(jpeg).find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    for (size_t at : {frame + 5, frame + 7}) jpeg[at] = 5792 >> 8, jpeg[at + 1] = 5792 & 0xFF;
    ByteWriter resources(std::endian::big);
    resources.WriteText("8BIM");
    resources.Write<uint16_t>(psd::riThumbnail);
    resources.Write<uint16_t>(0);
    resources.Write<uint32_t>(28 + jpeg.size());
    resources.WriteBytes(Bytes(28));
    resources.WriteBytes(jpeg);
    if (jpeg.size() % 2 != 0) resources.Write<uint8_t>(0);
    const std::string hex = BytesToHex(resources.Data());
    for (bool get_thumbnail : {false, true}) {
        SCOPED_TRACE(get_thumbnail);
        Job job{TMemoryStream(Document(1, {1, 1}, 8, psd::kGreyMode, "", hex, "7F"))};
        job.params.GetThumbnail = get_thumbnail;
        test::ExpectCostWithin(CostOf([&] { Read(job); }), 100 << 20, 1);
        EXPECT_FALSE(job.Aborted());
        EXPECT_EQ(job.bitmap.Size(), (TSize{1, 1}));
        EXPECT_TRUE(!job.params.EXIFThumbnail || job.params.EXIFThumbnail->HasNoImage());
    }
}

// A merged image that the bytes left cannot hold raw is refused before it is made, at any size.
TEST(PSD, RefusesARawMergedImageThatItsBytesCannotHold) {
    Job job{TMemoryStream(Document(1, {5792, 5792}, 16, psd::kGreyMode, "", "", ""))};
    test::ExpectCostWithin(CostOf([&] { Read(job); }), 100 << 20, 1);
    EXPECT_TRUE(job.Aborted());
    EXPECT_EQ(job.params.ReadRefusal, rrTooLargeForFile);
    EXPECT_TRUE(job.bitmap.HasNoImage());
}

// The merged image's packed rows start with a table of their byte counts, without which no row can be read.
TEST(PSD, RefusesAMergedImageWithoutItsRowByteCounts) {
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        Bytes file = Document(5, {6000, 5000}, depth, psd::kCMYKMode, "", "", "0001 0002 0003");
        // Run-length data, of which the file keeps the first three counts.
        file[psd::kHeaderSize + 13] = psd::ccRunLength;
        Job job{TMemoryStream(std::move(file))};
        test::ExpectCostWithin(CostOf([&] { Read(job); }), 100 << 20, 2);
        EXPECT_TRUE(job.Aborted());
        EXPECT_TRUE(job.bitmap.HasNoImage());
    }
}

// Beyond the ordinary size, a merged image is made only where the bytes left could hold its rows: a megabyte of them
// holds a thousandth of these, raw or packed.
TEST(PSD, RefusesMergedRowsThatItsBytesCannotHold) {
    for (const int compression : {psd::ccRaw, psd::ccRunLength}) {
        SCOPED_TRACE(compression);
        Bytes file = Document(3, {12000, 12000}, 8, psd::kRGBMode, "", "", std::string(2 << 20, '0'));
        file[psd::kHeaderSize + 13] = uint8_t(compression);
        Job job{TMemoryStream(std::move(file))};
        test::ExpectCostWithin(CostOf([&] { Read(job); }), 100 << 20, 2);
        EXPECT_TRUE(job.Aborted());
        EXPECT_EQ(job.params.ReadRefusal, rrTooLargeForFile);
        EXPECT_TRUE(job.bitmap.HasNoImage());
    }
}

TEST(PSD, BitmapModeRowsAreInverted) {
    const Bytes file = Document(1, {10, 1}, 1, psd::kBitmapMode, "", "", "8040");
    Job job{TMemoryStream(Copy(file))};
    Read(job);
    EXPECT_FALSE(job.Aborted());
    EXPECT_EQ(job.bitmap.PixelFormat(), ra1g);
    EXPECT_EQ(job.bitmap.RowPointer(0)[0], 0x7F);
    EXPECT_EQ(job.bitmap.RowPointer(0)[1] & 0xC0, 0x80);
    EXPECT_EQ(job.Result(), JudgedPixels("psd", file));
}

TEST(PSD, PacksRowsAsTheFormatSays) {
    struct Case {
        Bytes row;
        std::string packed;
    };
    const Case cases[] = {
        {Bytes(200, 7), "81 07 B9 07"},
        {HexToBytes("05050501020304 09"), "07 0505050102030409"},
        {HexToBytes("01 02020202 03"), "00 01 FD 02 00 03"},
    };
    for (const Case& c : cases) {
        Bytes packed;
        psd::PackBits(c.row, packed);
        EXPECT_EQ(packed, HexToBytes(c.packed));
        Bytes row(c.row.size());
        EXPECT_TRUE(MakePackBitsDecoder(packed)->ReadRow(row));
        EXPECT_EQ(row, c.row);
    }
}

/// The packing rule step by step: a run of four or more equal bytes is a repeat, literals stop at 128.
Bytes PackedStepByStep(ByteSpan row) {
    Bytes out;
    size_t p = 0, s = 0;
    const auto literal = [&] {
        if (p == s) return;
        out.push_back(uint8_t(p - s - 1));
        out.insert(out.end(), row.begin() + s, row.begin() + p);
    };
    while (p < row.size()) {
        size_t run = 1;
        while (run < 128 && p + run < row.size() && row[p + run] == row[p]) ++run;
        if (run >= 4) {
            literal();
            out.insert(out.end(), {uint8_t(1 - int(run)), row[p]});
            s = p += run;
        } else if (p - s == 128) {
            literal();
            s = p;
        } else {
            ++p;
        }
    }
    literal();
    return out;
}

TEST(PSD, PacksRowsOfEveryMixOfRunsAndLiterals) {
    std::minstd_rand random(7);
    for (int i = 0; i < 2000; ++i) {
        Bytes row(random() % 700);
        for (size_t at = 0; at < row.size();) {
            const size_t length = std::min<size_t>(row.size() - at, 1 + random() % (random() % 2 ? 3 : 300));
            std::fill_n(row.begin() + at, length, uint8_t(random() % 3));
            at += length;
        }
        Bytes packed;
        psd::PackBits(row, packed);
        ASSERT_EQ(packed, PackedStepByStep(row)) << i;
    }
}

TEST(PSD, RowsThatUnpackShortOrLongStayInTheirRow) {
    // Two rows of three: a header of -128 gives nothing, the first row falls a byte short, and the second row's run
    // is cut at its end.
    const Bytes file = Document(1, {3, 2}, 8, psd::kGreyMode, "", "", "");
    Bytes packed = Joined({file, HexToBytes("0004 0002  80 01 0A0B  FB 09")});
    Store<uint16_t>(&packed[file.size() - 2], 1, std::endian::big);
    Job job{TMemoryStream(Copy(packed))};
    job.params.NativePixelFormat = true;
    Read(job);
    EXPECT_TRUE(job.Aborted());
    EXPECT_EQ(job.bitmap.RowPointer(0)[0], 0x0A);
    EXPECT_EQ(job.bitmap.RowPointer(0)[2], 0);
    EXPECT_EQ(job.bitmap.RowPointer(1)[2], 0x09);
}

}  // namespace
}  // namespace reelpost::image
