#include "image/codecs/raw/raw_pixels.h"

#include "made_by_others.h"
#include "support/command.h"

namespace reelpost::image {
namespace {

Bytes Noise(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = (i * 37 + i / 7) & 0xFF;
    return bytes;
}

/// What ImageMagick makes of the same bytes.
Pixels JudgedRaw(ByteSpan data, TSize size, const std::string& kind, int depth) {
    std::vector<std::string> command{"convert-im6",
                                     "-size",
                                     std::to_string(size.Width) + "x" + std::to_string(size.Height),
                                     "-depth",
                                     std::to_string(depth),
                                     "-endian",
                                     "LSB"};
    command.insert(command.end(), {kind + ":-", "-depth", "16", "-endian", "MSB", "rgba:-"});
    const std::string out = test::OutputOf(command, AsText(data));
    Pixels pixels;
    for (size_t i = 0; i < out.size(); i += 2) pixels.push_back(out[i]);
    return pixels;
}

std::unique_ptr<Job> ReadRaw(const Bytes& data, TSize size, TRasterPixelFormat format, bool planar) {
    auto job = std::make_unique<Job>(TMemoryStream(Joined({Bytes(5, 0xEE), data})));
    job->bitmap.Reallocate(size.Width, size.Height, format);
    job->params.RAWHeaderSize = 5;
    job->params.RAWPlanar = planar;
    ReadRawPixelsStream(job->stream, job->bitmap, job->params, job->progress);
    EXPECT_FALSE(job->Aborted());
    EXPECT_EQ(job->stream.Remaining(), 0);
    return job;
}

TEST(HeaderlessRaw, ReadsInterleavedDataAsImageMagickDoes) {
    struct Case {
        TRasterPixelFormat format;
        std::string kind;
        int depth, channels;
    };
    // Red and blue are exchanged in words as in bytes, so 48-bit data is read as blue first.
    const Case cases[] = {
        {ra24RGB, "rgb", 8, 3}, {raRGB48, "bgr", 16, 3}, {ra8g, "gray", 8, 1}, {ra16g, "gray", 16, 1}};
    const TSize size{7, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + std::to_string(c.depth));
        const Bytes pixels = Noise(size.Width * size.Height * c.channels * c.depth / 8);
        const auto job = ReadRaw(pixels, size, c.format, false);
        EXPECT_EQ(job->Result(), JudgedRaw(pixels, size, c.kind, c.depth));
    }
}

TEST(HeaderlessRaw, PlanesGoToTheirChannelsInTheOrderStored) {
    const TSize size{5, 2};
    for (auto [format, channels, sample] : {std::tuple{ra24RGB, 3, 1}, {raCMYK, 4, 1}, {raRGB48, 3, 2}}) {
        SCOPED_TRACE(int{format});
        const size_t pixels = size.Width * size.Height;
        const Bytes interleaved = Noise(pixels * channels * sample);
        Bytes planes(interleaved.size());
        for (size_t i = 0; i < pixels; ++i)
            for (int c = 0; c < channels; ++c)
                for (int b = 0; b < sample; ++b)
                    planes[(c * pixels + i) * sample + b] = interleaved[(i * channels + c) * sample + b];
        EXPECT_EQ(ReadRaw(planes, size, format, true)->Result(), ReadRaw(interleaved, size, format, false)->Result());
    }
}

TEST(HeaderlessRaw, RowsAreAlignedAndBlueFirstDataStaysAsStored) {
    for (auto [align, stored] : {std::pair{8, 9}, {32, 12}, {64, 16}}) {
        Job job{TMemoryStream(Noise(stored * 2))};
        job.bitmap.Reallocate(3, 2, ra24RGB);
        job.params.RAWRowAlign = align;
        job.params.RAWDataBGR = true;
        ReadRawPixelsStream(job.stream, job.bitmap, job.params, job.progress);
        EXPECT_FALSE(job.Aborted()) << align;
        EXPECT_EQ(job.bitmap.GetPixelRGB(0, 1),
                  (TRGB{Noise(stored * 2)[stored], Noise(stored * 2)[stored + 1], Noise(stored * 2)[stored + 2]}))
            << align;
    }
}

TEST(HeaderlessRaw, ReportsProgressAndMissingPixels) {
    Job job{TMemoryStream(Noise(4 * 3))};
    job.bitmap.Reallocate(3, 4, ra8g);
    std::vector<int> reported;
    job.progress.OnProgress = [&](TComponent*, int percent) { reported.push_back(percent); };
    ReadRawPixelsStream(job.stream, job.bitmap, job.params, job.progress);
    EXPECT_EQ(reported, (std::vector{0, 25, 50, 75}));

    Job planar{TMemoryStream(Noise(3 * 2 * 3))};
    planar.bitmap.Reallocate(3, 2, ra24RGB);
    planar.params.RAWPlanar = true;
    reported.clear();
    planar.progress.OnProgress = job.progress.OnProgress;
    ReadRawPixelsStream(planar.stream, planar.bitmap, planar.params, planar.progress);
    EXPECT_EQ(reported, (std::vector{0, 33, 66, 100}));

    Job cut{TMemoryStream(Noise(5))};
    cut.bitmap.Reallocate(3, 2, ra8g);
    ReadRawPixelsStream(cut.stream, cut.bitmap, cut.params, cut.progress);
    EXPECT_TRUE(cut.Aborted());
    EXPECT_EQ(cut.bitmap.GetPixelByte(2, 0), Noise(5)[2]);

    Job lab{TMemoryStream(Noise(100))};
    lab.bitmap.Reallocate(2, 2, raCIELab);
    ReadRawPixelsStream(lab.stream, lab.bitmap, lab.params, lab.progress);
    EXPECT_TRUE(lab.Aborted());
}

}  // namespace
}  // namespace reelpost::image
