// What holds for all four formats alike.
#include <set>

#include "image/codecs/bmp/bmp.h"
#include "image/codecs/gif/gif.h"
#include "image/codecs/jpeg/jpeg.h"
#include "image/codecs/pcx/pcx.h"
#include "image/codecs/png/png.h"
#include "image/codecs/psd/psd.h"
#include "image/codecs/targa/targa.h"
#include "pictures.h"
#include "support/command.h"
#include "support/file_size_limit.h"
#include "support/locations.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

struct Codec {
    const char* name;
    void (*read)(Job& job, bool params_only);
    void (*write)(TStream& stream, Job& job);
    /// Otherwise a writer keeps every pixel format that the format has.
    bool writes_colors = true;
    /// Otherwise a writer reports only between layers and channels.
    bool reports_rows_written = true;
};

void PrintTo(const Codec& codec, std::ostream* out) { *out << codec.name; }

const Codec kCodecs[] = {
    {"bmp",
     [](Job& j, bool only) {
         ReadBMPStream(j.stream, j.bitmap, j.params, j.progress, {.ParamsOnly = only, .AlphaMask = &j.mask});
     },
     [](TStream& out, Job& j) { WriteBMPStream(out, j.bitmap, j.params, j.progress); }},
    {"gif", [](Job& j, bool only) { ReadGIFStream(j.stream, j.bitmap, j.params, j.progress, only, &j.mask); },
     [](TStream& out, Job& j) { WriteGIFStream(out, j.bitmap, j.params, j.progress); }},
    {"jpeg",
     [](Job& j, bool only) {
         j.params.JPEGDCTMethod = jdAccurate;
         ReadJpegStream(j.stream, j.bitmap, j.params, j.progress,
                        {.ParamsOnly = only, .NativeFormat = j.params.NativePixelFormat});
     },
     [](TStream& out, Job& j) { WriteJpegStream(out, j.bitmap, j.params, j.progress); }},
    {"png", [](Job& j, bool only) { ReadPNGStream(j.stream, j.bitmap, j.params, j.progress, only); },
     [](TStream& out, Job& j) { WritePNGStream(out, j.bitmap, j.params, j.progress); }},
    {"pcx", [](Job& j, bool only) { ReadPCXStream(j.stream, j.bitmap, j.params, 0, j.progress, only); },
     [](TStream& out, Job& j) { WritePCXStream(out, j.bitmap, j.params, j.progress); }},
    {"tga",
     [](Job& j, bool only) {
         ReadTGAStream(j.stream, j.bitmap, j.params, j.progress, {.ParamsOnly = only, .AlphaMask = &j.mask});
     },
     [](TStream& out, Job& j) { WriteTGAStream(out, j.bitmap, j.params, j.progress); }},
    {"psd", [](Job& j, bool only) { ReadPSDStream(j.stream, &j.bitmap, j.params, j.progress, {.ParamsOnly = only}); },
     [](TStream& out, Job& j) { WritePSDStream(out, j.params, j.progress, {}, j.bitmap); }, /*writes_colors=*/false,
     /*reports_rows_written=*/false},
};

class EveryCodec : public testing::TestWithParam<Codec> {
protected:
    Bytes Encode(TRasterBitmap image) {
        Job job{.bitmap = std::move(image)};
        GetParam().write(job.stream, job);
        EXPECT_FALSE(job.Aborted());
        return job.stream.Take();
    }
};

/// The sample files that must be refused.
bool IsRefused(const std::string& name) {
    static const std::set<std::string> kNames{
        // Damaged.
        "badbitcount.bmp", "badwidth.bmp", "pal8badindex.bmp", "reallybig.bmp", "shortfile.bmp", "invalid-code.gif",
        "invalid-colors.gif", "overflow-codes.gif", "overflow-codes-max.gif", "oss-fuzz-testcase-59785.jpg",
        "oss-fuzz-testcase-62584.jpg",
        // Without pixels.
        "image-zero-height.gif", "image-zero-size.gif", "image-zero-width.gif", "max-size.gif", "zero-size.gif",
        "zero-width.gif",
        // Valid, but beyond the readers' limits.
        "12-bit.jpg", "12-bit-progressive.jpg"};
    return kNames.contains(name) || (name.starts_with('x') && name.ends_with(".png"));
}

/// ImageMagick minds some header fields that do not bear on the picture, so it is shown the undamaged original.
Path JudgedFile(const Path& path) {
    const Path originals = path.parent_path().parent_path() / "bmp";
    if (path.filename() == "badpalettesize.bmp") return originals / "pal8.bmp";
    return path.filename() == "badfilesize.bmp" || path.filename() == "badplanes.bmp" ? originals / "pal1.bmp" : path;
}

/// What ImageMagick sees in a sample. It refuses a side longer than 16384 pixels, where giflib shows the colours.
Pixels JudgedSample(const std::string& format, const Path& path) {
    Pixels pixels = JudgedPixels(format, ReadFile(JudgedFile(path)));
    if (!pixels.empty() || format != "gif") return pixels;
    const std::string rgb = test::OutputOf({"gif2rgb", "-1", path});
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        pixels.insert(pixels.end(), {uint8_t(rgb[i]), uint8_t(rgb[i + 1]), uint8_t(rgb[i + 2]), 255});
    return pixels;
}

/// Converting CMYK is allowed to round otherwise than the judge.
int AllowedDifference(const std::string& format, const Job& job) {
    return format == "jpeg" && job.params.SamplesPerPixel == 4 ? 1 : 0;
}

TEST_P(EveryCodec, ReadsSamplesAsImageMagickDoesOrRefusesThem) {
    const std::string format = GetParam().name;
    std::vector<Path> files = test::SampleFiles(format);
    if (files.empty()) GTEST_SKIP();
    std::ranges::copy(test::SampleFiles(format + "-damaged"), std::back_inserter(files));
    for (const Path& path : files) {
        const Bytes file = ReadFile(path);
        const Pixels judged = IsRefused(path.filename()) ? Pixels() : JudgedSample(format, path);
        for (bool native : {false, true}) {
            SCOPED_TRACE(path.filename().string() + (native ? " native" : ""));
            Job job{TMemoryStream(file)};
            job.params.NativePixelFormat = native;
            GetParam().read(job, false);
            EXPECT_EQ(job.Aborted(), IsRefused(path.filename()));
            // ImageMagick carries runs that are too long into the next row, where we drop them.
            if (job.Aborted() || path.filename() == "badrle.bmp") continue;
            EXPECT_LE(LargestDifference(job.Result(), judged), AllowedDifference(format, job));
        }
    }
}

TEST_P(EveryCodec, WritesEveryPixelFormatLikeItsColors) {
    if (!GetParam().writes_colors) GTEST_SKIP();
    for (auto format : {ra1g, ra8p, ra8g, ra16g, ra32f, raCMYK, raRGB48, raCIELab, ra32RGB}) {
        TRasterBitmap image = Patchwork(19, 7, 40, format), colors(image);
        colors.ChangePixelFormat(ra24RGB);
        EXPECT_EQ(LargestDifference(JudgedPixels(GetParam().name, Encode(std::move(image))),
                                    JudgedPixels(GetParam().name, Encode(std::move(colors)))),
                  0)
            << int{format};
    }
}

TEST_P(EveryCodec, ReadsInsideALargerStreamIntoAUsedOrFileBackedImage) {
    const Bytes file = Encode(Patchwork(33, 21, 200)), other(150, 0x55);
    for (int64_t threshold : {0, 1 << 30}) {
        Job job{TMemoryStream(Joined({other, file, other}))};
        job.bitmap.MemoryThreshold = threshold;
        job.bitmap.Reallocate(33, 21, ra24RGB);
        AddAlpha(job.bitmap, true);
        job.stream.SetPosition(other.size());
        GetParam().read(job, false);
        EXPECT_EQ(job.stream.Remaining(), other.size());
        EXPECT_EQ(job.Result(), JudgedPixels(GetParam().name, file));
    }
}

TEST_P(EveryCodec, ReadsParametersWithoutTouchingTheImage) {
    Job job{TMemoryStream(Encode(Patchwork(33, 21, 200))), Patchwork(2, 3, 2)};
    GetParam().read(job, true);
    EXPECT_FALSE(job.Aborted());
    EXPECT_EQ(std::pair(job.params.Width, job.params.Height), std::pair(33, 21));
    EXPECT_EQ(job.Result(), PixelsOf(Patchwork(2, 3, 2)));
}

TEST_P(EveryCodec, NeverPassesOffACutFileAsWhole) {
    const Bytes file = Encode(Patchwork(13, 9, 200));
    const Pixels whole = JudgedPixels(GetParam().name, file);
    for (size_t size = 0; size < file.size(); ++size) {
        Job job{TMemoryStream(Bytes(file.begin(), file.begin() + size))};
        GetParam().read(job, false);
        ASSERT_TRUE(job.Aborted() || job.params.JPEGWarningTotal > 0 || job.Result() == whole) << size;
    }
}

TEST_P(EveryCodec, StopsWhenTheProgressHandlerAsks) {
    for (bool writing : {false, true}) {
        if (writing && !GetParam().reports_rows_written) continue;
        Job job{TMemoryStream(Encode(Patchwork(20, 200, 9))), Patchwork(20, 200, 9)};
        std::vector<int> reported;
        job.progress.OnProgress = [&](TComponent*, int percent) {
            reported.push_back(percent);
            if (percent >= 30) job.progress.Abort();
        };
        writing ? GetParam().write(job.stream, job) : GetParam().read(job, false);
        EXPECT_TRUE(std::ranges::is_sorted(reported));
        EXPECT_EQ(reported.back(), 30);
    }
}

TEST_P(EveryCodec, ReportsAFullDisk) {
    const size_t size = Encode(Patchwork(300, 200, 250)).size();
    const test::TempFolder folder;
    for (size_t room : {size_t{5}, size / 2, size - 1}) {
        Job job{.bitmap = Patchwork(300, 200, 250)};
        {
            const test::FileSizeLimit limit(room);
            TFileStream file(folder / "out", fmCreate);
            GetParam().write(file, job);
        }
        EXPECT_TRUE(job.Aborted()) << room;
    }
}

TEST_P(EveryCodec, PassesOnAStreamsException) {
    struct BrokenStream : TMemoryStream {
        size_t Write(const void*, size_t) override { throw EInOutError("unplugged"); }
    } stream;
    Job job{.bitmap = Patchwork(9, 9, 9)};
    EXPECT_THROW(GetParam().write(stream, job), EInOutError);
}

INSTANTIATE_TEST_SUITE_P(, EveryCodec, testing::ValuesIn(kCodecs), testing::PrintToStringParamName());

}  // namespace
}  // namespace reelpost::image
