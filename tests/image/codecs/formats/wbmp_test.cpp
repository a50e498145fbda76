#include "image/codecs/wbmp/wbmp.h"

#include "made_by_others.h"
#include "platform/base/memory_stream.h"

namespace reelpost::image {
namespace {

void Read(Job& job) { ReadWBMPStream(job.stream, job.bitmap, job.params, job.progress); }

TEST(Wbmp, ReadsWhatImageMagickWritesAndTheOtherWayRound) {
    for (TSize size : {TSize{1, 1}, {13, 5}, {200, 64}, {300, 130}}) {
        SCOPED_TRACE(testing::Message() << size.Width << " x " << size.Height);
        const TRasterBitmap image = Patchwork(size.Width, size.Height, 2);
        const Bytes file = MadeByMagick(image, {}, "wbmp");
        Job theirs{TMemoryStream(Bytes(file))};
        Read(theirs);
        EXPECT_FALSE(theirs.Aborted());
        EXPECT_EQ(theirs.stream.Remaining(), 0);
        EXPECT_EQ(theirs.Result(), JudgedPixels("wbmp", file));

        Job ours{.bitmap = Patchwork(size.Width, size.Height, 2)};
        WriteWBMPStream(ours.stream, ours.bitmap, ours.progress);
        EXPECT_FALSE(ours.Aborted());
        EXPECT_EQ(BytesToHex(ours.stream.Data()), BytesToHex(file));
        EXPECT_EQ(JudgedPixels("wbmp", ours.stream.Data()), theirs.Result());
    }
}

TEST(Wbmp, SizesAreMultiByteIntegersOfAnyLength) {
    Job job{TMemoryStream(HexToBytes("0000 8148 40"))};
    job.params.BitsPerSample = 8;
    ReadWBMPStream(job.stream, job.bitmap, job.params, job.progress, /*params_only=*/true);
    EXPECT_FALSE(job.Aborted());
    EXPECT_EQ(std::tuple(job.params.Width, job.params.Height, job.params.BitsPerSample), std::tuple(200, 64, 1));

    Job wide{.bitmap = TRasterBitmap(20000, 1, ra1g)};
    WriteWBMPStream(wide.stream, wide.bitmap, wide.progress);
    EXPECT_EQ(BytesToHex(wide.stream.Data().first(6)), "0000819C2001");
    Job back{TMemoryStream(Bytes(wide.stream.Data().begin(), wide.stream.Data().end()))};
    Read(back);
    EXPECT_EQ(back.bitmap.Size(), (TSize{20000, 1}));
}

TEST(Wbmp, WritesAnyImageWholeLeavingItAsItWas) {
    Job job{.bitmap = Patchwork(400, 100, 5)};
    WriteWBMPStream(job.stream, job.bitmap, job.progress);
    EXPECT_EQ(job.bitmap.PixelFormat(), ra24RGB);
    EXPECT_EQ(job.bitmap.Size(), (TSize{400, 100}));
    Job back{TMemoryStream(Bytes(job.stream.Data().begin(), job.stream.Data().end()))};
    Read(back);
    EXPECT_EQ(back.bitmap.Size(), (TSize{400, 100}));
    EXPECT_EQ(back.Result(), JudgedPixels("wbmp", job.stream.Data()));
}

TEST(Wbmp, BadHeadersMissingRowsAndShortWritesAbort) {
    for (std::string_view hex : {"0100 0202 00", "0001 0202 00", "0000 0002", "0000 02", "0000 FFFFFFFF7F 02"}) {
        SCOPED_TRACE(hex);
        Job job{TMemoryStream(HexToBytes(hex))};
        Read(job);
        EXPECT_TRUE(job.Aborted());
    }
    // Pixels that the file cannot hold are refused before they are allocated.
    Job cut{TMemoryStream(HexToBytes("0000 0803 FF 00"))};
    Read(cut);
    EXPECT_TRUE(cut.Aborted());
    EXPECT_TRUE(cut.bitmap.HasNoImage());
    EXPECT_EQ(cut.params.ReadRefusal, rrTooLargeForFile);

    Job full{.bitmap = Patchwork(5, 5, 2)};
    ViewStream disk({});
    WriteWBMPStream(disk, full.bitmap, full.progress);
    EXPECT_TRUE(full.Aborted());
}

}  // namespace
}  // namespace reelpost::image
