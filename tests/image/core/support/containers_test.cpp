#include <gmock/gmock.h>

#include "image/core/support/color_hash.h"
#include "image/core/support/directories.h"
#include "image/core/support/nul_stream.h"
#include "image/core/support/raster_list.h"
#include "image/core/support/stream_io.h"
#include "platform/base/memory_stream.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

TEST(ColorHash, CountsDistinctValuesThatShareABucket) {
    THash1 hash(2);
    for (const uint32_t value : {0u, 1u, 5u, 9u, 0xFFFFFFFDu}) EXPECT_TRUE(hash.Add(value));
    for (const uint32_t value : {0u, 1u, 5u, 0xFFFFFFFDu}) EXPECT_FALSE(hash.Add(value));
    EXPECT_EQ(hash.Count(), 5);
}

TEST(RasterList, NotesChangesUntilItIsCleared) {
    TRasterIntegerList list;
    list.Add(7);
    EXPECT_EQ(list.Add(8), 1);
    list.Modified = false;
    list.Delete(2);
    list.Delete(-1);
    EXPECT_FALSE(list.Modified);
    list.Delete(0);
    EXPECT_TRUE(list.Modified);
    EXPECT_EQ(*list.ItemPtr(0), 8);
    list.Extras[3] = 1;
    list.Clear();
    EXPECT_FALSE(list.Modified);
    EXPECT_EQ(list.Extras[3], 0);
}

TEST(NulStream, MeasuresTheFurthestPosition) {
    TNulStream stream;
    stream.WriteBytes(Bytes(100));
    stream.SetPosition(10);
    stream.WriteBytes(Bytes(20));
    EXPECT_EQ(stream.Position(), 30);
    EXPECT_EQ(stream.Size(), 100);
    EXPECT_EQ(stream.Seek(-40, soEnd), 60);
}

TEST(StreamIo, StringsCarryALengthThatIsChecked) {
    TMemoryStream stream;
    WriteStringToStream(stream, "abc");
    EXPECT_EQ(BytesToHex(stream.Data()), "03000000616263");
    stream.SetPosition(0);
    EXPECT_EQ(ReadStringFromStream(stream), "abc");
    for (const char* damaged : {"04000000616263", "FFFFFFFF61", "FFFFFF7F61", "01"}) {
        TMemoryStream source(HexToBytes(damaged));
        EXPECT_THROW(ReadStringFromStream(source), EReadError) << damaged;
    }
}

TEST(StreamIo, AppendsOnlyWhatTheStreamHas) {
    TMemoryStream stream(Bytes(100000, 5));
    Bytes bytes{1};
    EXPECT_EQ(AppendFromStream(bytes, stream, 10), 10u);
    EXPECT_EQ(AppendFromStream(bytes, stream, SIZE_MAX), 99990u);
    EXPECT_EQ(std::ranges::count(bytes, 5), 100000);
    EXPECT_EQ(bytes.size(), 100001u);
}

TEST(Directories, AreCreatedWithTheirParents) {
    const test::TempFolder folder;
    CreateDirectoryPath(folder / "a/b/");
    EXPECT_TRUE(DirectoryPresent(folder / "a/b"));
    EXPECT_FALSE(DirectoryPresent(folder.Write("file", "")));
    EXPECT_NO_THROW(CreateDirectoryPath(folder / "file/below"));
    EXPECT_THROW(CreateDirectoryPath(""), Exception);
}

}  // namespace
}  // namespace reelpost::image
