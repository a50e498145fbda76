#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/base/atomic_file.h"
#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"
#include "platform/base/file_copy.h"
#include "platform/base/folders.h"
#include "platform/base/memory_stream.h"
#include "platform/base/zlib_stream.h"
#include "support/command.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"
#include "test_resources.h"

namespace reelpost {
namespace {

using testing::HasSubstr;

TEST(MemoryStream, OverwritesGrowsAndShowsShortReads) {
    TMemoryStream stream;
    stream.WriteText("abcd");
    stream.SetPosition(3);
    stream.WriteText("XY");
    stream.Seek(1, soEnd);
    stream.WriteText("Z");
    EXPECT_EQ(AsText(stream.Data()), std::string_view("abcXY\0Z", 7));

    char buffer[8];
    stream.SetPosition(5);
    EXPECT_EQ(stream.Read(buffer, 8), 2u);
    EXPECT_THROW(stream.ReadBuffer(buffer, 1), EReadError);
    EXPECT_THROW(stream.ReadBytes(int64_t{1} << 60), EReadError);
    EXPECT_THROW(stream.Seek(-8, soEnd), EStreamError);
}

TEST(MemoryStream, WhatWasCutOffNeverReturnsThroughAGapOrAGrowth) {
    TMemoryStream stream;
    stream.WriteText("abcdefgh");
    stream.SetSize(2);
    stream.SetPosition(4);
    stream.WriteByte('X');
    EXPECT_EQ(AsText(stream.Data()), std::string_view("ab\0\0X", 5));
    stream.SetSize(1);
    stream.SetSize(3);
    EXPECT_EQ(AsText(stream.Data()), std::string_view("a\0\0", 3));
    stream.SetPosition(3);
    uint64_t word;
    std::memcpy(&word, "\1\2\3\4\5\6\7\10", sizeof word);
    stream.AppendPrefix(word, 3);
    stream.Append("yz", 2);
    EXPECT_EQ(stream.Size(), 8);
    EXPECT_EQ(BytesToHex(stream.Take()), "610000010203797A");
    EXPECT_EQ(stream.Size(), 0);
}

TEST(FileStream, ReachesBeyondFourGigabytesAndNamesWhatItCannotOpen) {
    const test::TempFolder folder;
    TFileStream file(folder / "sparse", fmCreate);
    file.SetPosition(int64_t{5} << 30);
    file.WriteValue<uint16_t>(0x0102, std::endian::big);
    file.Seek(-2, soEnd);
    EXPECT_EQ(file.ReadValue<uint16_t>(), 0x0201);
    EXPECT_EQ(file.Size(), (int64_t{5} << 30) + 2);

    EXPECT_THROW(TFileStream(folder / "missing", fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(folder.Root(), fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(folder / "sparse", fmCreateNew), EFCreateError);
}

TEST(FileStream, NamesItselfWhenItEndsTooSoonOrIsSoughtBeforeItsStart) {
    const test::TempFolder folder;
    const Path short_file = folder.Write("short.bin", "ab");
    TFileStream file(short_file, fmOpenRead);
    const std::string name = "Cannot read file \"" + short_file.string() + "\". ";
    EXPECT_THAT([&] { file.ReadValue<uint32_t>(); },
                testing::ThrowsMessage<EReadError>(name + "It ends before what it holds: it is cut short or damaged"));
    EXPECT_THAT([&] { file.ReadBytes(int64_t{1} << 40); }, testing::Throws<EReadError>());
    EXPECT_THAT([&] { file.Seek(-5, soCurrent); },
                testing::ThrowsMessage<EStreamError>(name + "It is damaged: it points before its own start"));
    // What is not a file keeps the plain words.
    ViewStream view(AsBytes(std::string_view("ab")));
    EXPECT_THAT([&] { view.ReadValue<uint32_t>(); }, testing::ThrowsMessage<EReadError>("Stream read error"));
}

TEST(ByteReader, NeverLeavesItsBytes) {
    ByteWriter out(std::endian::big);
    out.Write<uint32_t>(0);
    out.Write<float>(1.5f);
    out.Patch<int16_t>(2, -2);
    EXPECT_EQ(BytesToHex(out.Data()), "0000FFFE3FC00000");

    ByteReader in(out.Data(), std::endian::big);
    ByteReader block = in.ReadBlock(4);
    EXPECT_EQ(block.Read<uint32_t>(), 0xFFFEu);
    EXPECT_THROW(block.Read<uint8_t>(), EReadError);
    EXPECT_THROW(in.Skip(~uint64_t{0}), EReadError);
    EXPECT_THROW(in.Require(uint64_t{1} << 62, 4), EReadError);
    EXPECT_NO_THROW(in.Require(uint64_t{1} << 62, 0));
    EXPECT_EQ(in.Read<float>(), 1.5f);
}

TEST(Zlib, AgreesWithPythonAndStopsAtTheEndOfItsData) {
    std::string text;
    for (int i = 0; i < 50000; ++i) text += std::to_string(i * 7919);
    const auto python = [](const std::string& function, std::string_view input) {
        return test::OutputOf(
            {"python3", "-c",
             "import sys,zlib; sys.stdout.buffer.write(zlib." + function + "(sys.stdin.buffer.read()))"},
            input);
    };
    EXPECT_EQ(python("decompress", AsText(Deflate(AsBytes(text)))), text);

    const std::string packed = python("compress", text) + "tail";
    ViewStream source(AsBytes(packed));
    EXPECT_EQ(AsText(InflateStream(source).ReadUpTo(1 << 30)), text);
    EXPECT_EQ(AsText(source.ReadToEnd()), "tail");

    EXPECT_EQ(Inflate(AsBytes(packed), text.size()).size(), text.size());
    EXPECT_THROW(Inflate(AsBytes(packed), text.size() - 1), EZlibError);
    EXPECT_THROW(Inflate(AsBytes(packed).first(1000), text.size()), EZlibError);
    EXPECT_THROW(Inflate(AsBytes("not zlib"), 100), EZlibError);
}

TEST(AtomicFile, AnAbandonedOrFailedWriteLeavesOnlyTheOldFile) {
    const test::TempFolder folder;
    const Path path = folder.Write("file", "old");
    AtomicFile(path).WriteText("abandoned");
    {
        const test::FileSizeLimit full_disk(4);
        EXPECT_THROW(WriteFileAtomically(path, AsBytes("too long")), EWriteError);
    }
    EXPECT_EQ(folder.Read("file"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Root()), {}), 1);
}

TEST(AtomicFileDeathTest, AKilledWriterLeavesTheOldFile) {
    const test::TempFolder folder;
    const Path path = folder.Write("file", "old");
    const auto die_while_writing = [&] {
        AtomicFile file(path);
        file.WriteText("new");
        std::raise(SIGKILL);
    };
    EXPECT_EXIT(die_while_writing(), testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(folder.Read("file"), "old");
}

TEST(AtomicFile, ReplacesThroughALinkAndKeepsPermissions) {
    using std::filesystem::perms;
    const test::TempFolder folder;
    std::filesystem::permissions(folder.Write("file", "old"), perms::owner_all);
    std::filesystem::create_symlink("file", folder / "link");
    WriteFileAtomically(folder / "link", AsBytes("new"));
    EXPECT_EQ(folder.Read("file"), "new");
    EXPECT_EQ(std::filesystem::status(folder / "file").permissions(), perms::owner_all);
}

TEST(AtomicFile, OnRequestPutsAFileInALinksPlaceWithinTheGivenPermissions) {
    using std::filesystem::perms;
    const test::TempFolder folder;
    std::filesystem::permissions(folder.Write("outside", "old"), perms::owner_all | perms::group_all);
    std::filesystem::create_symlink("outside", folder / "link");
    WriteFileAtomically(folder / "link", AsBytes("new"), Durability::kCached,
                        {.at_link = AtLink::kReplace, .permissions = 0640});
    EXPECT_EQ(folder.Read("outside"), "old");
    EXPECT_EQ(folder.Read("link"), "new");
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "link"));
    WriteFileAtomically(folder / "outside", AsBytes("new"), Durability::kCached, {.permissions = 0640});
    EXPECT_EQ(std::filesystem::status(folder / "outside").permissions(),
              perms::owner_read | perms::owner_write | perms::group_read);
}

TEST(AtomicFile, StaleTemporariesGoButOnesInUseStayAndFoldersGoOnlyWhenAskedFor) {
    const test::TempFolder folder;
    AtomicFile live(folder / "file");
    live.WriteText("being written");
    folder.Write(".reelpost-0123abcd.tmp", "left by a killed writer");
    folder.Write(".reelpost-0123abcd.tmp.kept", "not ours");
    folder.Write("other.tmp", "not ours either");
    {
        TemporaryFolder staging(folder.Root());
        folder.Write(staging.Name().filename() / "copy", "being copied");
        std::filesystem::create_directory(folder / ".reelpost-00000000.tmp");
        folder.Write(".reelpost-00000000.tmp/copy", "left by a stopped copier");
        folder.Write(".reelpost-00000001.tmp/copy", "kept by its maker");
        RemoveStaleTemporaries(folder.Root());
        EXPECT_FALSE(std::filesystem::exists(folder / ".reelpost-0123abcd.tmp"));
        EXPECT_EQ(folder.Read(".reelpost-00000000.tmp/copy"), "left by a stopped copier");
        std::vector<std::string> seen;
        RemoveStaleTemporaryFolders(folder.Root(), [&](const Path& stale) {
            seen.push_back(stale.filename());
            return stale.filename() == ".reelpost-00000001.tmp";
        });
        std::ranges::sort(seen);
        EXPECT_THAT(seen, testing::ElementsAre(".reelpost-00000000.tmp", ".reelpost-00000001.tmp"));
        EXPECT_EQ(folder.Read(staging.Name().filename() / "copy"), "being copied");
        EXPECT_EQ(folder.Read(".reelpost-00000001.tmp/copy"), "kept by its maker");
        std::filesystem::remove_all(folder / ".reelpost-00000001.tmp");
        staging.Replace(folder / "copies");
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Root()))
        names.push_back(entry.path().filename());
    // The live file's temporary has a random name, so it is found by what it is rather than where it sorts.
    const auto live_temporary = std::ranges::find_if(names, [](const std::string& name) {
        return name.starts_with(".reelpost-") && name.ends_with(".tmp") && name != ".reelpost-0123abcd.tmp";
    });
    ASSERT_NE(live_temporary, names.end());
    names.erase(live_temporary);
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{".reelpost-0123abcd.tmp.kept", "copies", "other.tmp"}));
    EXPECT_EQ(folder.Read("copies/copy"), "being copied");
    live.Commit(Durability::kCached);
    EXPECT_EQ(folder.Read("file"), "being written");
}

TEST(AtomicFile, AFinishedFileIsNeverTakenForAStaleOneBeforeItTakesItsName) {
    const test::TempFolder folder;
    std::atomic<bool> writing = true;
    std::thread remover([&] {
        while (writing) RemoveStaleTemporaries(folder.Root());
    });
    int failures = 0;
    for (int i = 0; i < 3000; ++i) {
        try {
            WriteFileAtomically(folder / "file", AsBytes(std::to_string(i)), Durability::kCached);
        } catch (const EStreamError&) {
            ++failures;
        }
    }
    writing = false;
    remover.join();
    EXPECT_EQ(failures, 0);
}

TEST(Folders, ARelativePathInAFolderThatIsGoneIsRefusedInWords) {
    const test::TempFolder folder;
    const Path current = std::filesystem::current_path();
    std::filesystem::create_directory(folder / "gone");
    std::filesystem::current_path(folder / "gone");
    std::filesystem::remove(folder / "gone");
    std::string message;
    try {
        AbsolutePath("out.swf");
    } catch (const EInOutError& error) {
        message = error.what();
    }
    std::filesystem::current_path(current);
    EXPECT_EQ(message,
              "Cannot tell where \"out.swf\" is: the current folder cannot be found. No such file or directory");
    EXPECT_EQ(AbsolutePath("/a/b"), Path("/a/b"));
}

TEST(Files, APipeOrDeviceIsNeverReadAsAFile) {
    const test::TempFolder folder;
    const Path pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const Path& path : {pipe, Path("/dev/zero")}) {
        EXPECT_THAT([&] { ReadFileBytes(path); }, testing::ThrowsMessage<EFOpenError>(HasSubstr("not a regular file")));
        EXPECT_THROW(CopyFileAtomically(path, folder / "copy", {}), EFOpenError);
    }
    // Nobody reads the pipe, so writing to it would wait for ever.
    EXPECT_THROW(WriteFileAtomically(pipe, AsBytes("x")), EFCreateError);
    EXPECT_EQ(ReadFileBytes(folder.Write("file", "content")).size(), 7u);
}

TEST(Files, ACopyIsNoMoreReadableThanItsSourceAndCanBeRefused) {
    using std::filesystem::perms;
    const test::TempFolder folder;
    const Path secret = folder.Write("secret", "key");
    std::filesystem::permissions(secret, perms::owner_read | perms::owner_write);
    folder.Write("copy", "old");
    std::filesystem::permissions(folder / "copy", perms::all);
    CopyFileAtomically(secret, folder / "copy", {});
    EXPECT_EQ(std::filesystem::status(folder / "copy").permissions(), perms::owner_read | perms::owner_write);
    const auto refuse = [](TFileStream& source) {
        if (source.ReadBytes(3) == Bytes{'k', 'e', 'y'}) throw EFOpenError("refused");
    };
    EXPECT_THROW(CopyFileAtomically(secret, folder / "other", {}, refuse), EFOpenError);
    EXPECT_FALSE(std::filesystem::exists(folder / "other"));
}

TEST(Files, ACopyOfAReadOnlyFileGivesWayToTheNextCopy) {
    using std::filesystem::perms;
    const test::TempFolder folder;
    const Path source = folder.Write("source", "first");
    std::filesystem::permissions(source, perms::owner_read | perms::group_read | perms::others_read);
    // The superuser may write to anything, so the copies are made by someone else.
    const bool as_root = ::geteuid() == 0;
    if (as_root) {
        ASSERT_EQ(::chown(folder.Root().c_str(), 65534, 65534), 0);
    }
    const auto copy_as_user = [&] {
        const pid_t child = ::fork();
        if (child == 0) {
            if (as_root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
            try {
                CopyFileAtomically(source, folder / "copy", {});
            } catch (const Exception&) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        return status;
    };
    ASSERT_EQ(copy_as_user(), 0);
    EXPECT_EQ(std::filesystem::status(folder / "copy").permissions(),
              perms::owner_read | perms::group_read | perms::others_read);
    std::filesystem::permissions(source, perms::owner_write, std::filesystem::perm_options::add);
    TFileStream(source, fmCreate).WriteText("second");
    std::filesystem::permissions(source, perms::owner_write, std::filesystem::perm_options::remove);
    ASSERT_EQ(copy_as_user(), 0);
    EXPECT_EQ(folder.Read("copy"), "second");
}

TEST(Resources, AreFoundWithoutRegardToCase) {
    EXPECT_TRUE(AsText(kTestResources.Get("OWN_LIST")).starts_with("reelpost_test("));
    EXPECT_THROW(kTestResources.Get("other"), EResNotFound);
}

}  // namespace
}  // namespace reelpost
