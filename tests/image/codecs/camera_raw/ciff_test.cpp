#include <gmock/gmock.h>

#include "image/codecs/jpeg/jpeg.h"
#include "platform/base/memory_stream.h"
#include "raw_files.h"

namespace reelpost::image::test {
namespace {

using namespace std::string_literals;

std::string Jpeg(int width, int height) {
    TRasterBitmap image(width, height, ra24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x) image.RowPointer(y)[x] = static_cast<uint8_t>(x * 7 + y * 3);
    TMemoryStream out;
    TIOParamsVals params;
    TProgressRecord progress;
    WriteJpegStream(out, image, params, progress);
    return std::string(AsText(out.Data()));
}

/// A Canon CIFF file: one heap with the names, the sensor's size and two embedded JPEGs, the larger first.
std::string CiffFile(const std::string& large, const std::string& small) {
    const std::string names = "Canon\0Canon PowerShot S30\0"s;
    std::string heap = names;
    const size_t large_at = heap.size();
    heap += large;
    const size_t small_at = heap.size();
    heap += small;
    const size_t size_at = heap.size();
    heap += Little16(0) + Little16(2144) + Little16(1560);
    const size_t directory = heap.size();
    const std::tuple<int, size_t, size_t> records[] = {{0x080A, names.size(), 0},
                                                       {0x2007, large.size(), large_at},
                                                       {0x2008, small.size(), small_at},
                                                       {0x1031, 6, size_at}};
    heap += Little16(std::size(records));
    for (auto [type, length, offset] : records) heap += Little16(type) + Little32(length) + Little32(offset);
    heap += Little32(directory);
    // The header gives its version after the type, and its length.
    return "II"s + Little32(26) + "HEAPCCDR" + Little32(0x00010002) + std::string(8, '\0') + heap;
}

TEST(CameraRawCiff, NamesAndTheSmallestPictureAsThumbnail) {
    const std::string large = Jpeg(32, 24), small = Jpeg(16, 12);
    const std::string file = CiffFile(large, small);
    EXPECT_EQ(Exiftool(file, {"Make", "Model", "SensorWidth", "SensorHeight", "ThumbnailImage"}, "crw"),
              "Canon\nCanon PowerShot S30\n2144\n1560\n(Binary data " + std::to_string(small.size()) +
                  " bytes, use -b option to extract)\n");
    RawRead read;
    read.params.RAWGetExifThumbnail = true;
    ASSERT_TRUE(read.Read(file));
    EXPECT_EQ(std::tuple(read.params.EXIFMake, read.params.EXIFModel), std::tuple("Canon", "Canon PowerShot S30"));
    EXPECT_EQ(read.bitmap.Size(), (TSize{16, 12}));
    EXPECT_EQ(read.params.RAWCamera, "Canon PowerShot S30 ");
    // The sensor's size, less the border that interpolation drops.
    EXPECT_EQ(std::pair(read.params.Width, read.params.Height), std::pair(2086, 1548));
}

}  // namespace
}  // namespace reelpost::image::test
