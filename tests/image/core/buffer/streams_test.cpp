#include <sys/stat.h>

#include "image/core/debug_log.h"
#include "image/core/dib/packed_dib.h"
#include "image/core/streams/buffered_read_stream.h"
#include "image/core/streams/mem_stream.h"
#include "image/core/streams/safe_write.h"
#include "image/core/streams/wide_file_stream.h"
#include "images.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

TEST(WideFileStream, OpensByWideNameAndNumericMode) {
    const test::TempFolder folder;
    const std::u16string name = (folder / "").u16string() + u"Ωμέγα";
    EXPECT_THAT([&] { TRasterWideFileStream(name, fmOpenRead); }, ThrowsMessage<EFOpenError>(HasSubstr("/Ωμέγα\". ")));
    TRasterWideFileStream(name, kCreateFileMode).WriteText("abc");
    EXPECT_EQ(TRasterWideFileStream(name, fmShareDenyWrite).Size(), 3);
    for (const uint16_t invalid : {0x03, 0x50}) EXPECT_THROW(TRasterWideFileStream(name, invalid), EFOpenError);
    EXPECT_EQ(folder.Read("Ωμέγα"), "abc");
}

TEST(BufferedReadStream, ReadsWhatTheSourceHolds) {
    TRasterMemStream source(AsBytes("0123456789abcdefghij"));
    source.SetPosition(2);
    TRasterBufferedReadStream stream(source, true, 4);
    const auto read = [&](size_t count) {
        std::string text(count, 0);
        text.resize(stream.Read(text.data(), count));
        return text;
    };
    EXPECT_EQ(stream.Size(), 18);
    EXPECT_EQ(read(3), "234");
    EXPECT_EQ(read(3), "567");
    EXPECT_EQ(read(7), "89abcde");
    stream.SetPosition(1);
    EXPECT_EQ(read(2), "34");
    EXPECT_EQ(stream.Seek(-2, soEnd), 16);
    EXPECT_EQ(read(10), "ij");
    stream.SetPosition(99);
    EXPECT_EQ(read(1), "");
    EXPECT_THAT([&] { stream.WriteText("x"); }, ThrowsMessage<Exception>("TRasterBufferedReadStream cannot write!"));

    std::atomic<bool> aborting;
    SafeStreamWrite(source, aborting, AsBytes("x"));
    EXPECT_TRUE(aborting);
}

TEST(TemporaryFile, IsPrivateAndNeverFollowsAPlantedLink) {
    const test::TempFolder folder;
    std::filesystem::create_symlink(folder.Write("victim", "precious"), folder / "link");
    EXPECT_THROW(TRasterTemporaryFileStream(folder / "link"), EInOutError);
    EXPECT_EQ(folder.Read("link"), "precious");

    const TRasterTemporaryFileStream file(folder / "fresh");
    struct stat status;
    ASSERT_EQ(::fstat(file.Handle(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_FALSE(exists(folder / "fresh"));
}

TEST(FileBuffer, WritesBackOnlyWritableViews) {
    const test::TempFolder folder;
    ScopedSetting setting(ImageTempFolder, folder.Root());
    TRasterFileBuffer buffer, copy;
    EXPECT_THROW(buffer.Map(kReadOnly, 0, 1), EInvalidOperation);
    ASSERT_TRUE(buffer.AllocateFile("IMG", 3 << 20) && copy.AllocateFile("IMG", 3 << 20));
    EXPECT_EQ(buffer.FileName().parent_path(), folder.Root());
    EXPECT_THAT(buffer.FileName().filename().string(), testing::MatchesRegex("IMG-[0-7][0-9A-F]{7}\\.tmp"));

    *buffer.Map(kReadWrite, 2 << 20, 1) = 7;
    *buffer.Map(kReadOnly, (2 << 20) + 1, 1) = 8;
    buffer.CopyTo(copy, 5, (2 << 20) + 9);
    const uint8_t* view = copy.Map(kReadOnly, 2 << 20, 2);
    EXPECT_EQ(BytesToHex({view, 2}), "0700");
    EXPECT_THROW(copy.Unmap(view + 1), EInvalidOperation);

    ImageTempFolder = folder / "missing";
    EXPECT_FALSE(buffer.AllocateFile("IMG", 1));
}

TEST(DebugLog, AppendsToAnExistingFile) {
    const test::TempFolder folder;
    ScopedSetting setting(DebugLogFileName, folder / "log");
    EXPECT_THROW(WriteDebugLog("lost"), EInOutError);
    folder.Write("log", "old\n");
    CopyBitmaptoDIBEx(TRasterBitmap(10, 3, ra1g), {}, 72, 72);
    EXPECT_THAT(folder.Read("log"),
                testing::AllOf(testing::StartsWith("old\n"), HasSubstr(" : _CopyBitmaptoDIBEx: allocate 64 bytes\n")));
}

}  // namespace
}  // namespace reelpost::image
