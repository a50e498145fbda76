#include "image/codecs/jpeg/jpeg.h"

#include "../../core/buffer/images.h"

#include "image/codecs/tiff/exif_block.h"
#include "image/core/metadata/xmp.h"
#include "pictures.h"
#include "platform/base/scope_exit.h"
#include "support/command.h"

namespace reelpost::image {
namespace {

constexpr TRGB kOrange = MakeRGB(200, 120, 40);

Bytes Encode(const std::function<void(TIOParamsVals&)>& set_up = {}, bool ink_cmyk = false) {
    Job job{.bitmap = TRasterBitmap(83, 65, ra24RGB)};
    job.bitmap.FillWithValue(TRGBToColor(kOrange));
    job.params.JPEGQuality = 95;
    if (set_up) set_up(job.params);
    WriteJpegStream(job.stream, job.bitmap, job.params, job.progress, ink_cmyk);
    return job.stream.Take();
}

int Read(Job& job, const JpegReadOptions& options = {}) {
    return ReadJpegStream(job.stream, job.bitmap, job.params, job.progress, options);
}

/// An EXIF segment that says the picture lies on its side, with a thumbnail when `thumbnail` is set.
Bytes EncodeWithExif(bool thumbnail) {
    TIOParamsVals exif;
    exif.EXIFHasEXIFData = true;
    exif.SetEXIFOrientation(6);
    if (thumbnail) exif.EXIFThumbnail.emplace(16, 12, ra24RGB);
    return Encode([&](auto& params) { params.JPEGMarkers.AddMarker(kMarkerAPP1, BuildExifBlock(exif)); });
}

int DistanceFromOrange(const Pixels& pixels) {
    return LargestDifference(Pixels(pixels.end() - 4, pixels.end()), {kOrange.R, kOrange.G, kOrange.B, 255});
}

TEST(Jpeg, WritesEveryColorSpace) {
    for (auto space : {jcRGB, jcGray, jcYCbCr, jcCMYK, jcYCCK}) {
        SCOPED_TRACE(int{space});
        Job job{TMemoryStream(Encode([&](auto& params) {
            params.JPEGColorSpace = space;
            params.JPEGProgressive = params.JPEGOptimalHuffman = space % 2;
        }))};
        Read(job);
        EXPECT_EQ(job.params.JPEGColorSpace, space);
        EXPECT_EQ(job.params.JPEGProgressive, space % 2);
        EXPECT_LE(LargestDifference(JudgedPixels("jpeg", job.stream.Data()), job.Result()), 2);
        EXPECT_EQ(DistanceFromOrange(job.Result()) <= 3, space != jcGray);
    }
}

TEST(Jpeg, InvertsInkInBothOutputFormats) {
    const Bytes file = Encode([](auto& params) { params.JPEGColorSpace = jcCMYK; }, /*ink_cmyk=*/true);
    EXPECT_GT(DistanceFromOrange(JudgedPixels("jpeg", file)), 100);
    for (bool native : {false, true}) {
        Job job{TMemoryStream(file)};
        Read(job, {.InkCMYK = true, .NativeFormat = native});
        EXPECT_EQ(job.bitmap.PixelFormat(), native ? raCMYK : ra24RGB);
        EXPECT_LE(DistanceFromOrange(job.Result()), 3);
    }
}

TEST(Jpeg, ChoosesTheSmallestScaleThatCoversTheWantedSize) {
    for (auto [wanted, width] : {std::pair{10, 11}, {11, 21}, {42, 83}, {0, 83}}) {
        Job job{TMemoryStream(Encode())};
        job.params.JPEGScale = jsAutomatic;
        job.params.Width = wanted;
        job.params.Height = 8;
        job.params.GetThumbnail = true;  // There is none.
        Read(job);
        EXPECT_EQ(job.bitmap.Width(), width);
        EXPECT_EQ(job.params.JPEGFullWidth, 83);
    }
}

TEST(Jpeg, ThumbnailOrNotReadsFromWhereTheFileStarts) {
    const Bytes other(150, 0x55);
    for (bool thumbnail : {false, true}) {
        SCOPED_TRACE(thumbnail);
        Job job{TMemoryStream(Joined({other, EncodeWithExif(thumbnail), other}))};
        job.stream.SetPosition(other.size());
        job.params.GetThumbnail = true;
        EXPECT_EQ(Read(job), thumbnail ? 0 : 65);
        EXPECT_FALSE(job.Aborted());
        EXPECT_EQ(std::pair(job.bitmap.Width(), job.bitmap.Height()),
                  thumbnail ? std::pair(16, 12) : std::pair(83, 65));
        EXPECT_EQ(job.stream.Position(), thumbnail ? other.size() : job.stream.Size() - other.size());
    }
}

TEST(Jpeg, TurnsOnlyWhatItDecoded) {
    for (bool params_only : {false, true}) {
        Job job{TMemoryStream(EncodeWithExif(false)), Patchwork(2, 3, 2)};
        job.params.SetEnableAdjustOrientation(true);
        Read(job, {.ParamsOnly = params_only});
        EXPECT_EQ(job.params.EXIFOrientation, 6);
        EXPECT_EQ(std::pair(job.bitmap.Width(), job.bitmap.Height()),
                  params_only ? std::pair(2, 3) : std::pair(65, 83));
        if (params_only) {
            EXPECT_EQ(job.Result(), PixelsOf(Patchwork(2, 3, 2)));
        }
    }
}

TEST(Jpeg, IsFoundAndMeasuredAmongOtherBytes) {
    const Bytes file = Encode([](auto& params) { params.JPEGMarkers.AddMarker(kMarkerCOM, Bytes{0xFF, 0xD9}); });
    for (size_t before : {99, 100}) {
        Job job{TMemoryStream(Joined({Bytes(before), file, file}))};
        EXPECT_EQ(JpegStreamLength(job.stream), before + file.size());
        EXPECT_EQ(Read(job), before < 100 ? 65 : 0);
        EXPECT_EQ(job.Aborted(), before == 100);
    }
}

TEST(Jpeg, ReadsSomeRawRowsWithTablesFromAnotherStream) {
    const Bytes file = Encode();
    const auto frame = file.begin() + AsText(file).find("\xFF\xC0");
    TMemoryStream tables(Joined({{file.begin(), frame}, Bytes{0xFF, 0xD9}}));
    Job job{TMemoryStream(Joined({Bytes{0xFF, 0xD8}, {frame, file.end()}}))};
    EXPECT_EQ(Read(job, {.TableStream = &tables, .RawYCbCr = true, .MaxRows = 5}), 5);
    EXPECT_FALSE(job.Aborted());
    EXPECT_NEAR(job.bitmap.RowPointer(4)[0], 135, 2);

    job.stream.SetPosition(0);
    tables = TMemoryStream(Bytes{1, 2, 3});
    EXPECT_THAT([&] { Read(job, {.TableStream = &tables}); },
                testing::ThrowsMessage<ERasterJpegException>(testing::StrEq("Not a JPEG file: starts with ?")));
}

TEST(Jpeg, ACutFileLoadsWithWarnings) {
    Job job{TMemoryStream(Encode())};
    job.stream.SetSize(job.stream.Size() - 40);
    EXPECT_EQ(Read(job), 65);
    EXPECT_FALSE(job.Aborted());
    EXPECT_GT(job.params.JPEGWarningTotal, 0);
}

// Each scan costs a pass over the whole picture however few bytes it takes, and real pictures have a few dozen. The
// picture is held whole while its scans are decoded, so they are counted before any of it is allocated.
TEST(Jpeg, RefusesMoreScansThanPicturesHave) {
    struct Case {
        int side, scans;
        bool refused;
        TJPEGColorSpace space = jcGray;
    };
    const Case cases[] = {{4000, 1987, true}, {64, 257, true},  {64, 256, false},         {64, 1, false},
                          {5792, 256, true},  {5792, 1, false}, {5792, 256, true, jcRGB}, {64, 256, false, jcRGB}};
    for (const Case c : cases) {
        SCOPED_TRACE(testing::Message() << c.scans << " scans of " << c.side << " squared"
                                        << (c.space == jcRGB ? " in colour" : ""));
        const Bytes file = GreyJpeg(c.side, c.scans, c.space);
        const double pixels = double(c.side) * c.side;
        // Also after other bytes, as other formats hold a JPEG.
        for (const Bytes& stream : {file, Joined({Bytes(99, 0xFF), file})}) {
            Job job{TMemoryStream(Bytes(stream))};
            const double file_seconds = 0.3 * double(stream.size()) / 1e6;
            const Cost cost = CostOf([&] { Read(job); });
            c.refused ? test::ExpectCostWithin(cost, 100 << 20, 1 + file_seconds)
                      : test::ExpectCostWithin(cost, (64 << 20) + 20 * pixels, 1 + 150e-9 * pixels + file_seconds);
            EXPECT_EQ(job.Aborted(), c.refused);
            EXPECT_EQ(job.params.ReadRefusal, c.refused ? rrTooManyScans : rrUnknown);
            EXPECT_TRUE(job.params.JPEGProgressive);
            if (!c.refused && c.side == 64) {
                EXPECT_EQ(job.Result(), PixelsOf(Flat(c.side, c.side, MakeRGB(128, 128, 128))));
            }
        }
    }
}

// A progressive picture is held whole while it is read, and any picture is filled up where its data ends early.
TEST(Jpeg, RefusesASizeThatTheFileCannotHold) {
    struct Case {
        int scans;
        uint16_t side;
    };
    for (const Case c : {Case{0, 20000}, Case{1, 20000}, Case{1, 65000}}) {
        SCOPED_TRACE(testing::Message() << c.side << (c.scans ? " progressive" : ""));
        Bytes file = GreyJpeg(64, c.scans);
        const size_t frame = AsText(file).find(c.scans ? "\xFF\xC2" : "\xFF\xC0");
        for (size_t field : {5, 7}) {
            file[frame + field] = uint8_t(c.side >> 8);
            file[frame + field + 1] = uint8_t(c.side);
        }
        // Also where bytes that hold no pixels follow its end.
        for (const Bytes& stream : {file, Joined({file, Bytes(size_t{c.side} * c.side / 512 + 1)})}) {
            Job job{TMemoryStream(Bytes(stream))};
            test::ExpectCostWithin(CostOf([&] { Read(job); }), 100 << 20, 2);
            EXPECT_TRUE(job.Aborted());
            EXPECT_EQ(job.params.ReadRefusal, rrTooLarge);
            EXPECT_EQ(std::pair(job.params.Width, job.params.Height), std::pair(int{c.side}, int{c.side}));
        }
    }
}

// Segments that hold nothing cost the reader no more than their bytes. The library keeps each application or comment
// segment at the end of a list that it walks from its start, so of millions only the first are kept.
TEST(Jpeg, ReadsAFileOfMillionsOfSegments) {
    const auto repeated = [](Bytes segment, size_t times) {
        Bytes out;
        out.reserve(segment.size() * times);
        for (size_t i = 0; i < times; ++i) out.insert(out.end(), segment.begin(), segment.end());
        return out;
    };
    struct Case {
        const char* name;
        Bytes segments;
        int kept;
    };
    const Case cases[] = {
        {"comments", repeated({0xFF, 0xFE, 0x00, 0x02}, 2'500'000), 4096},
        {"application segments", repeated({0xFF, 0xE4, 0x00, 0x03, 0x07}, 4000), 4000},
        {"empty Huffman tables", repeated({0xFF, 0xC4, 0x00, 0x02}, 2'500'000), 0},
        {"restart intervals", repeated({0xFF, 0xDD, 0x00, 0x04, 0x00, 0x00}, 1'600'000), 0},
        {"fill bytes", Bytes(10'000'000, 0xFF), 0},
    };
    const Bytes picture = GreyJpeg(64, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job{TMemoryStream(Joined({ByteSpan(picture).first(2), c.segments, ByteSpan(picture).subspan(2)}))};
        const double megabytes = double(job.stream.Size()) / 1e6;
        test::ExpectCostWithin(CostOf([&] { Read(job); }), 64 << 20, 1 + 0.3 * megabytes);
        EXPECT_FALSE(job.Aborted());
        EXPECT_EQ(job.params.ReadRefusal, rrUnknown);
        EXPECT_EQ(job.Result(), PixelsOf(Flat(64, 64, MakeRGB(128, 128, 128))));
        EXPECT_EQ(job.params.JPEGMarkers.Count(), c.kept);
        if (c.kept > 0) {
            EXPECT_EQ(job.params.JPEGMarkers.MarkerType(c.kept - 1), c.segments[1]);
        }
    }
}

// Whatever the size that its header declares, the reason is what the library found.
TEST(Jpeg, SaysThatAFileIsDamagedWhereItsDataIs) {
    Bytes file = GreyJpeg(64, 0);
    // The scan's component takes tables that the file does not define.
    file[AsText(file).find("\xFF\xDA") + 6] = 0x33;
    Job job{TMemoryStream(std::move(file))};
    Read(job);
    EXPECT_TRUE(job.Aborted());
    EXPECT_EQ(job.params.ReadRefusal, rrDamaged);
}

// The library decodes neither process nor samples of more than 8 bits, and the reason says which it is.
TEST(Jpeg, SaysWhichProcessOrPrecisionIsNotRead) {
    const struct {
        uint8_t marker, precision;
        const char* kind;
    } cases[] = {{0xC3, 8, "lossless JPEG"},
                 {0xCB, 8, "lossless JPEG"},
                 {0xC5, 8, "hierarchical JPEG"},
                 {0xCF, 8, "hierarchical JPEG"},
                 {0xC0, 12, "12-bit JPEG"}};
    for (const auto& [marker, precision, kind] : cases) {
        SCOPED_TRACE(kind);
        Bytes file = GreyJpeg(64, 0);
        const size_t frame = AsText(file).find("\xFF\xC0");
        file[frame + 1] = marker;
        file[frame + 4] = precision;
        for (const bool params_only : {false, true}) {
            Job job{TMemoryStream(Bytes(file))};
            Read(job, {.ParamsOnly = params_only});
            EXPECT_TRUE(job.Aborted());
            EXPECT_EQ(job.params.ReadRefusal, rrUnsupported);
            EXPECT_EQ(job.params.ReadUnsupported, kind);
        }
    }
}

TEST(Jpeg, CarriesMetadataThroughALoadAndSave) {
    TRasterIPTCInfoList iptc;
    iptc.AddRecord(2, 120, AsBytes("A caption"));
    Job job{TMemoryStream(Encode([&](auto& params) {
        params.SetDpiX(120);
        params.JPEGMarkers.AddMarker(kMarkerCOM, AsBytes("A comment"));
        params.JPEGMarkers.AddMarker(kMarkerAPP13, iptc.SaveToBuffer(true));
        params.JPEGMarkers.AddMarker(kMarkerAPP1, BuildXMPAPP1("<x:xmpmeta xmlns:x='adobe:ns:meta/' x:xmptk='kit'/>"));
    }))};
    Read(job);
    EXPECT_EQ(job.params.JPEGMarkers.Count(), 3);
    EXPECT_EQ(job.params.IPTCInfo.Records(), iptc.Records());
    EXPECT_THAT(job.params.XMPPacket, testing::HasSubstr("kit"));
    TMemoryStream saved;
    WriteJpegStream(saved, job.bitmap, job.params, job.progress);
    EXPECT_EQ(test::OutputOf({"exiftool", "-s3", "-XResolution", "-YResolution", "-Comment", "-Caption-Abstract",
                              "-XMPToolkit", "-"},
                             AsText(saved.Data())),
              "120\n300\nA comment\nA caption\nkit\n");
}

TEST(Jpeg, JoinsAProfilesChunksAndAppliesItOnRequest) {
    const Bytes profile = ReadFile("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
    const auto chunk = [&](uint8_t number, ByteSpan part) {
        const Bytes body = Joined({AsBytes("ICC_PROFILE"), Bytes{0, number, 2}, part});
        return Joined({Bytes{0xFF, kMarkerAPP2, uint8_t((body.size() + 2) >> 8), uint8_t(body.size() + 2)}, body});
    };
    const Bytes plain = Encode();
    const Bytes file = Joined({ByteSpan(plain).first(2), chunk(2, ByteSpan(profile).subspan(100)),
                               chunk(1, ByteSpan(profile).first(100)), ByteSpan(plain).subspan(2)});
    const ScopeExit restore([] { ColorManagementEnabled = false; });
    for (bool managed : {false, true}) {
        ColorManagementEnabled = managed;
        Job job{TMemoryStream(file)};
        Read(job);
        EXPECT_EQ(Joined({job.params.GetImageICCProfile().ProfileBytes()}), profile);
        EXPECT_EQ(job.params.JPEGMarkers.Count(), managed ? 0 : 2);
        EXPECT_EQ(DistanceFromOrange(job.Result()) > 10, managed);
    }
}

}  // namespace
}  // namespace reelpost::image
