#include <gmock/gmock.h>

#include "image/codecs/camera_raw/camera_raw.h"
#include "image/io/detection.h"
#include "platform/base/memory_stream.h"
#include "raw_files.h"
#include "support/peak_memory.h"

namespace reelpost::image::test {
namespace {

using namespace std::string_literals;

/// A TIFF whose only directory names itself as the next.
std::string LoopingTiff() {
    TiffBuilder tiff;
    tiff.Long(256, 64);
    tiff.Long(257, 48);
    std::string file = tiff.Build(8, "II*\0\x08\0\0\0"s);
    // The next-directory offset follows the two entries.
    file.replace(8 + 2 + 2 * 12, 4, Little32(8));
    return file;
}

/// A CIFF file whose root heap lists itself as a sub-heap, beside the camera's names.
std::string SelfContainingHeap() {
    std::string file = "II"s + Little32(14) + "HEAPCCDR";
    const std::string names = "Canon\0Canon PowerShot X\0"s;
    const uint32_t heap_length = names.size() + 2 + 2 * 10 + 4;
    std::string heap = names + Little16(2);
    heap += Little16(0x080A) + Little32(names.size()) + Little32(0);
    heap += Little16(0x300A) + Little32(heap_length) + Little32(0);
    heap += Little32(names.size());
    return file + heap;
}

bool Probe(const std::string& file) {
    TMemoryStream stream;
    stream.WriteText(file);
    stream.SetPosition(3);
    const bool known = IsCameraRAWStream(stream);
    EXPECT_EQ(stream.Position(), 3);
    return known;
}

TIOFileType Detect(const std::string& file) {
    TMemoryStream stream;
    stream.WriteText(file);
    stream.SetPosition(0);
    return DetectStreamFormat(stream);
}

TEST(CameraRawRobustness, LoopsAndMissingEndsStopWithTheAbortFlag) {
    const std::string cases[] = {LoopingTiff(), SelfContainingHeap(), "DSC-Image\nX  =1316\nY  =1032\nHDR=9000\n"s,
                                 "FOVb"s + std::string(300, '\xFF')};
    for (const std::string& file : cases) {
        RawRead read;
        EXPECT_FALSE(read.Read(file));
    }
    // Detection ends too. The Rollei header names a camera even without its end mark; only its data is missing.
    EXPECT_EQ(Detect(cases[0]), ioTIFF);
    EXPECT_EQ(Detect(cases[1]), ioUnknown);
    EXPECT_EQ(Detect(cases[2]), ioCameraRAW);
    EXPECT_EQ(Detect(cases[3]), ioUnknown);
    EXPECT_FALSE(Probe(cases[1]));
}

TEST(CameraRawRobustness, HeaderlessFilesNeedTheirExactSize) {
    std::string file(62464, '\0');
    EXPECT_TRUE(Probe(file));
    EXPECT_EQ(Detect(file), ioCameraRAW);
    file.push_back('\0');
    EXPECT_FALSE(Probe(file));
    EXPECT_EQ(Detect(file), ioUnknown);
}

TEST(CameraRawRobustness, AFileThatClaimsMoreRowsThanItHoldsStopsWhereItsDataEnds) {
    // A million rows of eight samples are claimed, a hundred are there: rows read by bytes and rows read by bits.
    constexpr int kWidth = 8, kRows = 1 << 20, kStored = 100;
    const std::string files[] = {
        KodakTiff(kWidth, kRows, 1, std::string(kWidth * kStored, '\x40'), false),
        SensorTiff("NIKON CORPORATION", "NIKON D1", kWidth, kRows, 1, std::string(kWidth * kStored * 3 / 2, '\x40'))};
    for (const std::string& file : files) {
        RawRead read;
        int highest = -1;
        read.progress.OnProgress = [&](TComponent*, int percent) { highest = std::max(highest, percent); };
        EXPECT_FALSE(read.Read(file));
        // Reading every claimed row would report up to half of the decode; the rows may also be refused unread.
        EXPECT_LE(highest, 0);
    }
}

TEST(CameraRawRobustness, ASensorThatTheFileCannotHoldIsRefusedBeforeItIsMade) {
    // Of each maker's layout, a sensor of 5792 pixels square without its data.
    const std::string files[] = {
        SensorTiff("NIKON CORPORATION", "NIKON D1", 5792, 5792, 1, ""),
        SensorTiff("NIKON CORPORATION", "NIKON D1", 5792, 5792, 34713, ""),
        KodakTiff(5792, 5792, 1, "", false),
    };
    for (const std::string& file : files) {
        // exiftool sees the directory that declares the sensor.
        EXPECT_THAT(Exiftool(file, {"SubIFD:ImageWidth"}), testing::HasSubstr("5792"));
        RawRead read;
        bool read_it = true;
        reelpost::test::ExpectCostWithin(reelpost::test::CostOf([&] { read_it = read.Read(file); }), 100 << 20, 1);
        EXPECT_FALSE(read_it);
        EXPECT_TRUE(read.bitmap.HasNoImage());
    }
}

/// `file` with its sensor data moved to `padding` bytes further on, where a few bytes of it end the file.
std::string WithSensorDataNearTheEnd(std::string file, size_t padding) {
    // The sub-directory's strip offset, a single long.
    const std::string entry = Little16(273) + Little16(4) + Little32(1) + Little32(1400);
    const size_t at = file.find(entry);
    EXPECT_NE(at, std::string::npos);
    file.resize(1400 + padding, '\0');
    file.replace(at + 8, 4, Little32(uint32_t(file.size())));
    return file + std::string(16, '\x40');
}

// The bytes before the sensor data hold none of it: a file of megabytes whose data starts at its end is as short for
// a large sensor as a file of a few bytes.
TEST(CameraRawRobustness, OnlyTheBytesFromTheSensorDataOnCountForItsSize) {
    constexpr int kSide = 5792;
    // Enough bytes for the sensor at a bit a sample, were they all its data.
    const size_t padding = size_t{kSide} * kSide / 8 + 4096;
    const std::string files[] = {
        SensorTiff("NIKON CORPORATION", "NIKON D1", kSide, kSide, 1, ""),
        SensorTiff("NIKON CORPORATION", "NIKON D1", kSide, kSide, 34713, ""),
        KodakTiff(kSide, kSide, 1, "", false),
        KodakTiff(kSide, kSide, 7, "", false),
    };
    for (const std::string& small : files) {
        const std::string file = WithSensorDataNearTheEnd(small, padding);
        RawRead read;
        bool read_it = true;
        reelpost::test::ExpectCostWithin(reelpost::test::CostOf([&] { read_it = read.Read(file); }), 100 << 20,
                                         1 + 0.3 * double(file.size()) / (1 << 20));
        EXPECT_FALSE(read_it);
        EXPECT_TRUE(read.bitmap.HasNoImage());
        EXPECT_EQ(read.params.ReadRefusal, rrTooLargeForFile);
        EXPECT_EQ(std::pair(read.params.Width, read.params.Height), std::pair(kSide, kSide));
    }
}

// A loader reads every stored row whole: rows far wider than the picture need their bytes too.
TEST(CameraRawRobustness, StoredRowsWiderThanTheFileHoldsAreRefusedBeforeTheyAreRead) {
    // A LightPhase of 3080 x 2048 whose stored rows claim a billion samples, with the bytes of the picture alone.
    std::string file = "MMMMRawT"s + Big32(0);
    file.resize(148, '\0');
    file += Big32(1 << 30);
    file.resize(164, '\0');
    file += Big32(2060);
    file.resize(12 + size_t{3080} * 2060 * 2, '\0');
    RawRead read;
    bool read_it = true;
    reelpost::test::ExpectCostWithin(reelpost::test::CostOf([&] { read_it = read.Read(file); }), 100 << 20,
                                     1 + 0.3 * double(file.size()) / (1 << 20));
    EXPECT_FALSE(read_it);
    EXPECT_EQ(read.params.ReadRefusal, rrTooLargeForFile);
    EXPECT_EQ(std::pair(read.params.Width, read.params.Height), std::pair(3080, 2048));
}

TEST(CameraRawRobustness, NikonsCodeWithoutASymbolIsDamage) {
    // Ones from the tenth-last byte on: the tree's last code of ten ones names no difference size.
    std::string file = NikonCompressedFile().file;
    RawRead good;
    ASSERT_TRUE(good.Read(file));
    std::fill(file.end() - 10, file.end(), '\xFF');
    RawRead read;
    EXPECT_FALSE(read.Read(file));
}

/// A memory stream that counts its reads.
class CountingStream : public TMemoryStream {
public:
    size_t Read(void* buffer, size_t count) override {
        ++reads;
        return TMemoryStream::Read(buffer, count);
    }
    int64_t reads = 0;
};

TEST(CameraRawRobustness, SubDirectoriesThatNameThousandsMoreStayBounded) {
    // One sub-directory tag names 2000 sub-directories, all the same one of 2000 entries.
    constexpr int kMany = 2000;
    constexpr size_t kOffsets = 64, kDirectory = kOffsets + 4 * kMany;
    TiffBuilder tiff;
    tiff.Text(271, "KODAK");
    tiff.Long(330, kOffsets, kMany);
    std::string file = tiff.Build(8, "II*\0\x08\0\0\0"s);
    file.resize(kOffsets, '\0');
    for (int i = 0; i < kMany; ++i) file += Little32(kDirectory);
    file += Little16(kMany);
    for (int i = 0; i < kMany; ++i) file += Little16(256) + Little16(4) + Little32(1) + Little32(64);
    CountingStream stream;
    stream.WriteText(file);
    stream.SetPosition(0);
    EXPECT_FALSE(IsCameraRAWStream(stream));
    // Every sub-directory read would take four reads for each of its entries.
    EXPECT_LT(stream.reads, int64_t{kMany} * kMany);
}

// However few directories a file names, it names them again and again: what reading them takes follows its bytes.
TEST(CameraRawRobustness, DirectoriesNamedAgainAndAgainAreReadAsFarAsTheFileHasBytes) {
    // 256 sub-directories, the most that one structure reads, all one directory of 65,535 entries.
    constexpr int kNamed = 256, kEntries = 65535;
    constexpr size_t kOffsets = 64, kDirectory = kOffsets + 4 * kNamed;
    TiffBuilder tiff;
    tiff.Text(271, "KODAK");
    tiff.Long(330, kOffsets, kNamed);
    std::string file = tiff.Build(8, "II*\0\x08\0\0\0"s);
    file.resize(kOffsets, '\0');
    for (int i = 0; i < kNamed; ++i) file += Little32(kDirectory);
    file += Little16(kEntries);
    for (int i = 0; i < kEntries; ++i) file += Little16(256) + Little16(4) + Little32(1) + Little32(64);
    CountingStream stream;
    stream.WriteText(file);
    stream.SetPosition(0);
    EXPECT_FALSE(IsCameraRAWStream(stream));
    EXPECT_LT(stream.reads, int64_t(file.size()));
}

}  // namespace
}  // namespace reelpost::image::test
