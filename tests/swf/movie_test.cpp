#include <gmock/gmock.h>

#include <cstdio>
#include <optional>
#include <random>
#include <thread>

#include "movie/flash_movie.h"
#include "movie_bytes.h"
#include "platform/base/file_stream.h"
#include "platform/base/warning.h"
#include "platform/base/zlib_stream.h"
#include "support/command.h"
#include "support/locations.h"
#include "support/peak_memory.h"
#include "support/temp_folder.h"
#include "swf/actions/branch_actions.h"
#include "swf/actions/push_action.h"
#include "swf/io/model_allowance.h"
#include "swf/tags/bitmap_tags.h"
#include "swf/tags/define_shape.h"
#include "swf/tags/define_sprite.h"
#include "swf/tags/do_action.h"
#include "swf/tags/placement_tags.h"
#include "swf/tags/sound_tags.h"

namespace reelpost::swf {
namespace {

using movie::TFlashMovie;
using testing::AnyOf;
using testing::ElementsAre;
using testing::HasSubstr;

std::string SwfCopy() { return test::BuildFolder() / "tools/swf-copy"; }

std::string RebuiltBody(TBasedSWFStream& movie) {
    movie.MakeStream();
    return BytesToHex(movie.GetBodyStream().Data());
}

std::vector<int> CodesOf(const TSWFStreamReader& movie) {
    std::vector<int> codes;
    for (const TSWFTagInfo& entry : movie.Tags) codes.push_back(entry.Code);
    return codes;
}

TEST(SwfCopy, KeepsOtherEncodersMovies) {
    const auto samples = test::SampleFiles("swf");
    if (samples.empty()) GTEST_SKIP() << "no sample movies";
    std::vector<std::string> command{"python3", test::SourceFolder() / "tests/swf/check_copies.py", SwfCopy()};
    command.insert(command.end(), samples.begin(), samples.end());
    EXPECT_EQ(test::OutputOf(command), "");
}

TEST(SwfCopy, KeepsTheFramesOfFfmpegsMovies) {
    const test::TempFolder folder;
    const auto frames = [](const Path& file) {
        return test::OutputOf({"ffmpeg", "-v", "error", "-i", file, "-f", "framemd5", "-"});
    };
    for (const char* codec : {"flv", "mjpeg"}) {
        test::OutputOf({"ffmpeg", "-y", "-f", "lavfi", "-i", "testsrc=d=1:s=64x48", "-f", "lavfi", "-i", "sine=d=1",
                        "-c:v", codec, "-c:a", "libmp3lame", folder / "in.swf"});
        EXPECT_EQ(test::OutputOf({SwfCopy(), folder / "in.swf", folder / "copy.swf"}), "");
        EXPECT_EQ(test::OutputOf({SwfCopy(), "--via-xml", folder / "in.swf", folder / "xml.swf"}), "");
        EXPECT_EQ(frames(folder / "copy.swf"), frames(folder / "in.swf")) << codec;
        EXPECT_EQ(frames(folder / "xml.swf"), frames(folder / "in.swf")) << codec;
    }
    EXPECT_THAT(test::RunCommand({SwfCopy(), folder.Write("text", "no movie"), folder / "out"}).errors,
                HasSubstr("not an SWF"));
}

TEST(SwfCopy, CopiesADamagedMovieAsFarAsItGoesButFails) {
    const test::TempFolder folder;
    const Bytes cut = HexToBytes("46575309 40000000 00 0018 0100  3F03 10000000 0700");
    for (const auto& mode : {std::vector<std::string>{}, {"--via-xml"}, {"--to-xml"}}) {
        std::vector<std::string> command{SwfCopy()};
        command.insert(command.end(), mode.begin(), mode.end());
        command.insert(command.end(), {folder.Write("cut.swf", AsText(cut)), folder / "out"});
        const auto result = test::RunCommand(command);
        EXPECT_EQ(result.status, 1);
        EXPECT_THAT(result.errors, HasSubstr("warning: The movie is shorter than its header says"));
        EXPECT_TRUE(std::filesystem::exists(folder / "out"));
    }
    const Bytes lzma_movie = HexToBytes("5A57530D 20000000 05000000 5D00001000");
    const auto lzma = test::RunCommand({SwfCopy(), folder.Write("lzma.swf", AsText(lzma_movie)), folder / "x"});
    EXPECT_THAT(lzma.errors, HasSubstr("LZMA"));
}

/// The header of a tag with a long length field, in hexadecimal.
std::string LongHeader(uint16_t code, int64_t length) {
    TMemoryStream header;
    header.WriteValue<uint16_t>(code << 6 | 63);
    header.WriteValue<uint32_t>(Narrow<uint32_t>(length));
    return BytesToHex(header.Data());
}

/// Writes a movie of one frame, compressed unless asked otherwise, whose body is `head`, `count` times `unit`, then
/// `tail`, without holding its body.
Path WriteRepeatedMovie(const Path& file, const std::string& head, std::string_view unit, int64_t count,
                        std::string_view tail, bool compressed = true) {
    const Bytes start = HexToBytes("00 0018 0100" + head), pattern = HexToBytes(unit), end = HexToBytes(tail);
    TFileStream out(file, fmCreate);
    out.WriteBytes(HexToBytes(compressed ? "4357530A" : "4657530A"));
    out.WriteValue<uint32_t>(Narrow<uint32_t>(8 + start.size() + count * pattern.size() + end.size()));
    std::optional<DeflateStream> deflating;
    if (compressed) deflating.emplace(out);
    TStream& deflater = compressed ? static_cast<TStream&>(*deflating) : out;
    deflater.WriteBytes(start);
    constexpr int64_t kBlock = 1 << 16;
    Bytes block;
    for (int64_t i = 0; i < std::min(count, kBlock); ++i) block.insert(block.end(), pattern.begin(), pattern.end());
    for (int64_t done = 0; done < count; done += kBlock) {
        const int64_t units = std::min(kBlock, count - done);
        deflater.WriteBytes(ByteSpan(block).first(units * pattern.size()));
    }
    deflater.WriteBytes(end);
    if (compressed) deflating->Finish();
    return file;
}

struct Measured {
    test::CommandResult result;
    long peak_kb = 0;
    double seconds = 0;
};

/// Runs a tool and measures its peak of memory and the time it took: the lesser of the time that passed, which a busy
/// machine stretches, and the processor time it used, which threads stretch.
Measured RunMeasured(std::vector<std::string> command) {
    command.insert(command.begin(), {"/usr/bin/time", "-f", "%M %e %U %S"});
    Measured measured{test::RunCommand(command)};
    std::string& errors = measured.result.errors;
    const size_t last = errors.rfind('\n', errors.size() - 2);
    const std::string figures = errors.substr(last == std::string::npos ? 0 : last + 1);
    double user = 0, system = 0;
    EXPECT_EQ(std::sscanf(figures.c_str(), "%ld %lf %lf %lf", &measured.peak_kb, &measured.seconds, &user, &system), 4)
        << errors;
    measured.seconds = std::min(measured.seconds, user + system);
    errors.resize(last == std::string::npos ? 0 : last + 1);
    return measured;
}

// Bounds are generous for the sanitizers, which the tests also run under.
constexpr int kSanitizerScale = test::kSanitizerCost;

TEST(SwfCopy, RefusesOrOpensMoviesWhosePiecesAddUpInLittleMemoryAndTime) {
    const test::TempFolder folder;
    constexpr int64_t kMegabyte = 1 << 20;
    // Edges of the fewest bits: four vertical ones of 2-bit deltas in five bytes; four empty curves in seven.
    const auto shape = [](int64_t records_bytes) {
        return LongHeader(tagDefineShape, 6 + records_bytes + 1) + "0100 00 00 00 00";
    };
    struct Hostile {
        const char* name;
        std::string head;
        std::string_view unit;
        int64_t count;
        std::string_view tail;
        const char* refusal;  // none when the movie opens
    };
    const Hostile movies[] = {
        {"ends", "", "00", 100 * kMegabyte, "", "goes on after its End tag for more than"},
        {"goes on", "0000", "4000", 50 * kMegabyte, "", "goes on after its End tag for more than"},
        // Data of one tag, and a tag of repeated records that are cheap in memory.
        {"data", LongHeader(tagDefineBinaryData, 6 + 100 * kMegabyte) + "0100 00000000", "00", 100 * kMegabyte,
         "4000 0000", "The compressed movie inflates to more than"},
        {"sound", LongHeader(tagSoundStreamBlock, 100 * kMegabyte), "00", 100 * kMegabyte, "4000 0000",
         "The compressed movie inflates to more than"},
        {"frames", "", "4000", 50 * kMegabyte, "0000", "A timeline holds more than 65535 frames"},
        {"sprite frames", LongHeader(tagDefineSprite, 4 + 80 * kMegabyte + 2) + "0100 0000", "4000", 40 * kMegabyte,
         "0000 4000 0000", "A timeline holds more than 65535 frames"},
        {"empty tags", "", "C000", 50 * kMegabyte, "0000", "holds more tags than a movie of its size can"},
        {"small tags", "", "0207 0100", 25 * kMegabyte, "0000", "holds more tags than a movie of its size can"},
        {"edges", shape(5 * 8 * kMegabyte), "C1 30 4C 13 04", 8 * kMegabyte, "00 4000 0000",
         "The movie's objects would take more than"},
        {"curves", shape(7 * 8 * kMegabyte), "80 02 00 08 00 20 00", 8 * kMegabyte, "00 4000 0000",
         "The movie's objects would take more than"},
        {"actions", LongHeader(tagDoAction, 40 * kMegabyte + 1), "06", 40 * kMegabyte, "00 4000 0000",
         "The movie's objects would take more than"},
        // A constant pool of empty strings.
        {"strings", LongHeader(tagDoABC, 13 + 40 * kMegabyte) + "01000000 00 1000 2E00 00 00 00 81808014", "00",
         40 * kMegabyte, "4000 0000", "The movie's objects would take more than"},
    };
    for (const Hostile& hostile : movies) {
        const Path movie =
            WriteRepeatedMovie(folder / "hostile.swf", hostile.head, hostile.unit, hostile.count, hostile.tail);
        for (const auto& [option, output] :
             {std::pair{"", "out.swf"}, {"--via-xml", "out.swf"}, {"--to-xml", "out.xml"}}) {
            std::vector<std::string> command{SwfCopy()};
            if (*option != 0) command.push_back(option);
            command.insert(command.end(), {movie, folder / output});
            const Measured run = RunMeasured(command);
            const std::string context = std::string(hostile.name) + " " + option;
            EXPECT_EQ(run.result.status, hostile.refusal != nullptr ? 1 : 0) << context << run.result.errors;
            // Records packed far tighter than any encoder writes them may be refused before they are read.
            if (hostile.refusal != nullptr) {
                EXPECT_THAT(run.result.errors,
                            AnyOf(HasSubstr(hostile.refusal), HasSubstr("The compressed movie inflates to more than")))
                    << context;
            }
            EXPECT_LT(run.peak_kb, kSanitizerScale * 100 * 1024) << context;
            EXPECT_LT(run.seconds, kSanitizerScale * 2.0) << context;
        }
    }
}

/// Expects that `movie` copies, but that its XML form is refused before it takes more than a movie of its size may.
void ExpectTheXmlFormRefused(const Path& movie, const test::TempFolder& folder) {
    for (const char* option : {"", "--via-xml", "--to-xml"}) {
        std::vector<std::string> command{SwfCopy()};
        if (*option != 0) command.push_back(option);
        command.insert(command.end(), {movie, folder / "out"});
        const Measured run = RunMeasured(command);
        const bool copies = *option == 0;
        EXPECT_EQ(run.result.status, copies ? 0 : 1) << option << run.result.errors;
        if (!copies) {
            EXPECT_THAT(run.result.errors, HasSubstr("would take more than")) << option;
        }
        EXPECT_LT(run.peak_kb, kSanitizerScale * 150 * 1024) << option;
    }
}

// The XML form of a record of a few bits is an element of some hundred bytes: a small movie of many glyphs opens and
// copies, but its XML form is refused before it takes more than a movie of its size may.
TEST(SwfCopy, HoldsTheXmlFormToWhatTheMovieMayTake) {
    const test::TempFolder folder;
    constexpr int kRecords = 3000;
    // A static text of records of 255 glyphs of no bits each; after data that take little in XML, which lend it
    // nothing.
    const std::string text = LongHeader(tagDefineText, 6 + 2 * kRecords + 1) + "0100 00 00 00 00";
    constexpr int64_t kData = 10 << 20;
    const std::string data = LongHeader(tagDefineBinaryData, 6 + kData) + "0200 00000000" + std::string(2 * kData, '0');
    for (const std::string& head : {text, data + text}) {
        const Path movie = WriteRepeatedMovie(folder / "glyphs.swf", head, "80FF", kRecords, "00 4000 0000");
        ExpectTheXmlFormRefused(movie, folder);
    }
}

/// An XML form of a movie of `count` times `element`, one a line.
Path WriteRepeatedForm(const Path& file, std::string_view element, int64_t count) {
    TFileStream out(file, fmCreate);
    const std::string head = "<SWF SystemCoord=\"Twips\" XMax=\"8000\" YMax=\"6000\" FPS=\"12\" Version=\"8\">\n";
    out.WriteBytes(AsBytes(head));
    constexpr int64_t kBlock = 4096;
    std::string block;
    for (int64_t i = 0; i < std::min(count, kBlock); ++i) block.append(element).append("\n");
    for (int64_t done = 0; done < count; done += kBlock) {
        const int64_t lines = std::min(kBlock, count - done);
        out.WriteBytes(AsBytes(std::string_view(block).substr(0, lines * (element.size() + 1))));
    }
    out.WriteBytes(AsBytes("<End/>\n</SWF>\n"));
    return file;
}

// A movie read from its XML form is held to what a document of its size may take, the document's elements and the
// movie's objects alike, and out of memory says so in words.
TEST(SwfCopy, HoldsAMovieReadFromXmlToWhatItsDocumentMayTake) {
    const test::TempFolder folder;
    // Elements of a few bytes and no line would take some eighty times their bytes, and are refused before they are
    // read; raw tags one a line are read.
    std::string markup;
    for (int i = 0; i < 2'000'000; ++i) markup += "<a/>";
    const Path refused = WriteRepeatedForm(folder / "markup.xml", markup, 1);
    const Measured run = RunMeasured({SwfCopy(), "--from-xml", refused, folder / "out.swf"});
    EXPECT_EQ(run.result.status, 1);
    EXPECT_THAT(run.result.errors, HasSubstr("would take more than"));
    EXPECT_LT(run.peak_kb, kSanitizerScale * 60 * 1024);
    const Path raw = WriteRepeatedForm(folder / "raw.xml", "  <tag200/>", 300'000);
    const auto read = test::RunCommand({SwfCopy(), "--from-xml", raw, folder / "out.swf"});
    EXPECT_EQ(read.status, 0) << read.errors;
    // The sanitizers reserve more address space than any limit that would show this.
    if (test::kSanitizerCost > 1) return;
    const Path copied = folder / "out.swf";
    for (const auto& [option, in] : {std::pair{"--from-xml", raw}, std::pair{"--via-xml", copied}}) {
        const auto limited = test::RunCommand(
            {"/bin/sh", "-c", "ulimit -v 120000 && exec \"$0\" \"$@\"", SwfCopy(), option, in, folder / "limited.swf"});
        EXPECT_EQ(limited.status, 1) << option;
        EXPECT_THAT(limited.errors, HasSubstr("not enough memory")) << option;
        EXPECT_THAT(limited.errors, testing::Not(HasSubstr("bad_alloc"))) << option;
    }
}

// Each kind of tag is judged by what its object and its entry take before any is made, so a plain movie of more
// tags than its size may hold is refused before it takes that memory.
TEST(SwfCopy, RefusesAPlainMovieOfCostlyTagsBeforeMakingThem) {
    const test::TempFolder folder;
    // Four million placements that move the character at depth 1.
    const Path movie = WriteRepeatedMovie(folder / "placements.swf", "", "8306 01 0100", 4'000'000, "0000", false);
    for (const char* option : {"", "--via-xml"}) {
        std::vector<std::string> command{SwfCopy()};
        if (*option != 0) command.push_back(option);
        command.insert(command.end(), {movie, folder / "out.swf"});
        const Measured run = RunMeasured(command);
        EXPECT_EQ(run.result.status, 1) << option;
        EXPECT_THAT(run.result.errors, HasSubstr("holds more tags than a movie of its size can")) << option;
        EXPECT_LT(run.peak_kb, kSanitizerScale * 100 * 1024) << option;
    }
    // Followed by data enough for them, they are read: a plain movie is judged by all of its body.
    constexpr int64_t kData = 8 << 20;
    const Path with_data = WriteRepeatedMovie(
        folder / "with_data.swf", "", "8306 01 0100", 2'000'000,
        LongHeader(tagDefineBinaryData, 6 + kData) + "0100 00000000" + std::string(2 * kData, '0') + "0000", false);
    const auto copied = test::RunCommand({SwfCopy(), with_data, folder / "out.swf"});
    EXPECT_EQ(copied.status, 0) << copied.errors;
}

TEST(SwfCopy, EndsTheMainTimelineAtItsEndTagAndKeepsWhatFollows) {
    const test::TempFolder folder;
    const std::string movie = "00 0018 0100  4302 FFFFFF 4000 0000";
    // What follows the End tag is no tag, nor read as one, but comes back as it was: padding, or anything else.
    for (const char* after : {"", "0000 0000", "4000 4302 000000 0000", "0000 FF"}) {
        const Bytes content = HexToBytes(movie + after);
        TMemoryStream plain, compressed;
        for (TMemoryStream* file : {&plain, &compressed}) {
            file->WriteBytes(HexToBytes(file == &plain ? "46575309" : "43575309"));
            file->WriteValue<uint32_t>(Narrow<uint32_t>(8 + content.size()));
        }
        plain.WriteBytes(content);
        DeflateStream deflater(compressed);
        deflater.WriteBytes(content);
        deflater.Finish();
        for (const TMemoryStream* file : {&plain, &compressed}) {
            const Path in = folder.Write("in.swf", AsText(file->Data()));
            for (const char* option : {"", "--via-xml"}) {
                std::vector<std::string> command{SwfCopy()};
                if (*option != 0) command.push_back(option);
                command.insert(command.end(), {in, folder / "out.swf"});
                const auto result = test::RunCommand(command);
                const std::string context = std::string(after) + " " + option;
                EXPECT_EQ(result.status, 0) << context << result.errors;
                EXPECT_EQ(result.errors, "") << context;
                // A compressed copy is compared once inflated, for compressors may differ.
                const Bytes copy = ReadFileBytes(folder / "out.swf");
                ASSERT_GE(copy.size(), 8) << context;
                ViewStream stored(ByteSpan(copy).subspan(8));
                InflateStream inflater(stored);
                const Bytes copied = file == &plain ? Bytes(copy.begin() + 8, copy.end()) : inflater.ReadUpTo(1 << 20);
                EXPECT_EQ(BytesToHex(ByteSpan(copy).first(8)), BytesToHex(file->Data().first(8))) << context;
                EXPECT_EQ(BytesToHex(copied), BytesToHex(content)) << context;
            }
        }
    }
}

TEST(SwfCopy, NamesTheDataFileOfATagThatItCannotRead) {
    const test::TempFolder folder;
    const Path actions = folder.Write("actions.xml", "<Actions>\n  <Stop/>\n");
    const auto copy = [&](const std::string& file) {
        const std::string document =
            "<SWF Version=\"8\" FPS=\"12\" XMax=\"10\" YMax=\"10\"><DoAction File=\"" + file + "\"/><ShowFrame/></SWF>";
        return test::RunCommand({SwfCopy(), "--from-xml", folder.Write("in.xml", document), folder / "out.swf"}).errors;
    };
    EXPECT_THAT(copy(actions.string()),
                HasSubstr("Cannot read file \"" + actions.string() + "\". The XML is not well-formed"));
    EXPECT_THAT(copy(folder.Root().string()),
                HasSubstr("Cannot open file \"" + folder.Root().string() + "\". Is a directory"));
}

TEST(SwfCopy, RefusesMorePaddingFromXmlThanAMovieCanCarry) {
    const test::TempFolder folder;
    // Beside the same movie without padding.
    for (const auto& [zeros, refused] : {std::pair{"0", false}, {"4096", false}, {"4000000000", true}, {"-1", true}}) {
        const std::string document =
            std::string("<SWF Version=\"8\" FPS=\"12\" XMax=\"10\" YMax=\"10\" TrailingZeros=\"") + zeros +
            "\"><ShowFrame/><End/></SWF>";
        const auto result =
            test::RunCommand({SwfCopy(), "--from-xml", folder.Write("in.xml", document), folder / "out.swf"});
        EXPECT_EQ(result.status, refused ? 1 : 0) << zeros << result.errors;
        EXPECT_EQ(result.errors.find("after its End tag") != std::string::npos, refused) << result.errors;
        if (refused) continue;
        const Bytes copy = ReadFileBytes(folder / "out.swf");
        static size_t unpadded = copy.size();
        EXPECT_EQ(copy.size(), unpadded + std::stoi(zeros));
        EXPECT_EQ(copy[4] | copy[5] << 8 | copy[6] << 16 | size_t{copy[7]} << 24, copy.size());
        EXPECT_TRUE(std::ranges::all_of(ByteSpan(copy).subspan(unpadded), [](uint8_t b) { return b == 0; }));
    }
}

TEST(SwfCopy, RefusesATimelineOfMoreFramesThanItsCountHolds) {
    const test::TempFolder folder;
    std::string frames;
    for (int i = 0; i < 65536; ++i) frames += "<ShowFrame/>";
    for (const std::string& document :
         {"<SWF Version=\"8\" FPS=\"12\" XMax=\"10\" YMax=\"10\">" + frames + "</SWF>",
          "<SWF Version=\"8\" FPS=\"12\" XMax=\"10\" YMax=\"10\"><DefineSprite ID=\"1\">" + frames +
              "</DefineSprite><ShowFrame/></SWF>"}) {
        const auto result =
            test::RunCommand({SwfCopy(), "--from-xml", folder.Write("in.xml", document), folder / "out.swf"});
        EXPECT_EQ(result.status, 1);
        EXPECT_THAT(result.errors, HasSubstr("A timeline holds more than 65535 frames"));
    }
    // A sprite read on its own, and a movie built with one from outside, are refused alike.
    std::string sprite = "0100 0000";
    for (int i = 0; i < 65536; ++i) sprite += "4000";
    EXPECT_THROW(Parse(tagDefineSprite, sprite + "0000"), ESWFError);
    const Path outside = folder.Write(
        "frames.swf",
        AsText(HexToBytes("46575309 00000000 00 0018 0100" + LongHeader(tagDefineSprite, sprite.size() / 2 + 2) +
                          sprite + "0000 4000 0000")));
    TFlashMovie built(0, 0, 100, 100, 12, scPix);
    try {
        built.AddExternalMovie(outside, 0, false);
        ADD_FAILURE() << "The sprite of too many frames was taken";
    } catch (const ESWFError& error) {
        EXPECT_THAT(error.what(), HasSubstr("A timeline holds more than 65535 frames"));
    }
}

TEST(Reader, KeepsDamagedUnknownAndCutTagsAsBytes) {
    TSWFStreamReader movie;
    Load(movie, "4102 FF  020A 0102  4000  3F03 FFFFFF7F 06");
    EXPECT_THAT(CodesOf(movie), ElementsAre(240, 40, tagShowFrame, 240));
    EXPECT_EQ(RebuiltBody(movie), Hex("4102 FF  020A 0102  4000  0103 06"));
}

TEST(Reader, AppendsEachLoadedMovieAndRefusesAnEntryOutsideItsList) {
    TSWFStreamReader movie;
    Load(movie, "4000 0000");
    Load(movie, "4302 FFFFFF 0000");
    EXPECT_THAT(CodesOf(movie), ElementsAre(tagShowFrame, tagEnd, tagSetBackgroundColor, tagEnd));
    EXPECT_EQ(movie.GetTagInfo(3).Offset, 9);
    EXPECT_THROW(movie.GetTagInfo(4), EListError);
    EXPECT_THROW(TSWFDefineSprite().GetControlTag(0), EListError);
}

// The data of a movie's tags shares the bytes of its body: they stay as they were read whatever becomes of the body
// and of the reader, in the tags and in their copies.
TEST(Reader, KeepsTheBytesOfDataTagsWhateverBecomesOfTheBody) {
    auto movie = std::make_unique<TSWFStreamReader>();
    // A sound stream block, binary data, a tag of an unknown kind, and one that cannot be parsed.
    Load(*movie, "C404 11223344  CA15 0100 00000000 AABBCCDD  030A 010203  8304 010203  0000");
    std::vector<std::unique_ptr<TSWFObject>> kept, copies;
    for (TSWFTagInfo& entry : movie->Tags) {
        if (!entry.TagObject || entry.Code == tagEnd) continue;
        copies.push_back(CreateTagObject(entry.TagObject->TagCode));
        copies.back()->CopyFrom(*entry.TagObject);
        kept.push_back(std::move(entry.TagObject));
    }
    const std::vector<std::string> bodies{"11223344", "0100 00000000 AABBCCDD", "010203", "010203"};
    ASSERT_EQ(kept.size(), bodies.size());
    Load(*movie, "C404 55667788 0000");
    TMemoryStream& body = movie->GetBodyStream();
    body.SetPosition(0);
    body.WriteBytes(Bytes(body.Size(), 0xEE));
    movie->MakeStream();
    movie.reset();
    for (size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_EQ(BodyOf(*kept[i]), Hex(bodies[i])) << i;
        EXPECT_EQ(BodyOf(*copies[i]), Hex(bodies[i])) << i;
    }
    // A tag whose data is changed takes a copy of its own first.
    auto& block = static_cast<TSWFSoundStreamBlock&>(*kept[0]);
    block.GetData().SetPosition(0);
    block.GetData().WriteBytes(HexToBytes("99"));
    EXPECT_EQ(BodyOf(block), Hex("99223344"));
    EXPECT_EQ(BodyOf(*copies[0]), Hex("11223344"));

    // A view that the caller lends stays the caller's: the tag reads it, and neither copies nor empties it.
    const Bytes lent_bytes = HexToBytes("ABCDEF");
    ViewStream lent(lent_bytes);
    TSWFDefineBitsJPEG2 image;
    image.SetData(&lent);
    image.SetDataSize(lent.Size());
    EXPECT_EQ(&image.GetData(), &lent);
    EXPECT_EQ(BytesToHex(image.GetBytes()), "ABCDEF");
}

TEST(Reader, SaysThatACompressedMovieIsDamaged) {
    TMemoryStream file(HexToBytes("43575309 20000000 789C FFFFFFFF FFFFFFFF"));
    try {
        TSWFStreamReader movie(file);
        ADD_FAILURE() << "no error";
    } catch (const EZlibError& error) {
        EXPECT_THAT(error.what(), HasSubstr("The compressed movie is damaged"));
    }
}

TEST(Reader, RefusesACompressedMovieThatOverstatesItsLength) {
    TMemoryStream file(HexToBytes("43575309 FFFFFFFF 789C030000000001"));
    EXPECT_THROW(TSWFStreamReader{file}, EReadError);
}

TEST(Reader, NamesTheFileOfAMovieThatEndsInsideItsHeader) {
    const test::TempFolder folder;
    // The signature, the version and a length, but no stage.
    for (const std::string hex : {"46575308 FFFF0000", "46575308 15000000 78"}) {
        const Path file = folder.Write("cut.swf", AsText(HexToBytes(hex)));
        EXPECT_THAT([&] { TSWFStreamReader{file}; },
                    testing::ThrowsMessage<EReadError>("Cannot read file \"" + file.string() +
                                                       "\". It ends before what it holds: it is cut short or damaged"));
    }
}

/// The warnings that loading and scanning the movie gave.
std::vector<std::string> LoadDamaged(TSWFStreamReader& movie, const std::string& file) {
    std::vector<std::string> warnings;
    ScopedWarningHandler handler([&](const std::string& message) { warnings.push_back(message); });
    TMemoryStream stream(HexToBytes(file));
    movie.LoadFromStream(stream);
    movie.ScanTags(true, true);
    return warnings;
}

// A form whose objects go beyond what it may take stops there, rather than warning of each element after it.
TEST(Reader, StopsReadingAnXmlFormWhereItsAllowanceEnds) {
    XmlNode root("SWF");
    for (const char* attribute : {"XMax", "YMax", "FPS", "Version"}) root.SetString(attribute, "8");
    for (int i = 0; i < 1'000'000; ++i) root.AddChild("tag200");
    std::vector<std::string> warnings;
    ScopedWarningHandler handler([&](const std::string& message) { warnings.push_back(message); });
    TSWFStreamReader movie;
    ModelAllowance allowance = ModelAllowance::ForXml(0);
    ModelAllowance::Scope charging(&allowance);
    EXPECT_THROW(movie.LoadFromXML(root, true), EOutOfResources);
    EXPECT_THAT(warnings, ElementsAre());
}

TEST(Reader, ReportsAMovieCutShortAndKeepsItsLastTagAsBytes) {
    const std::string rest = "00 0018 0100  4302 FFFFFF  3F03 10000000 0700";
    const Bytes packed = Deflate(HexToBytes(rest));
    for (const std::string& file : {"46575309 40000000 " + rest, "43575309 40000000 " + BytesToHex(packed)}) {
        TSWFStreamReader movie;
        EXPECT_THAT(LoadDamaged(movie, file), ElementsAre("The movie is shorter than its header says",
                                                          "The last tag, DoAction, runs past the end of the movie"));
        EXPECT_THAT(CodesOf(movie), ElementsAre(tagSetBackgroundColor, TSWFByteCodeTag::kCode));
        const auto& raw = static_cast<const TSWFByteCodeTag&>(*movie.GetTagInfo(1).TagObject);
        EXPECT_EQ(std::tuple(raw.KeptCode, BytesToHex(raw.GetBytes())), std::tuple(tagDoAction, "0700"));
    }
}

TEST(Reader, NamesTheCompressionThatItCannotRead) {
    TMemoryStream file(HexToBytes("5A57530D 20000000 05000000 5D00001000"));
    try {
        TSWFStreamReader movie(file);
        ADD_FAILURE() << "read";
    } catch (const ESWFError& error) {
        EXPECT_THAT(error.what(), HasSubstr("LZMA"));
    }
}

TEST(Reader, WritesTheStageAsItWasStored) {
    // Both maximums read as -48: some encoders store more than the field holds.
    TMemoryStream file(HexToBytes("46575305 17000000 5800FA0003E800 0018 0100 4000 0000"));
    TSWFStreamReader movie(file);
    movie.ScanTags(true, true);
    EXPECT_EQ(movie.FrameRect(), (TRect{0, 0, -48, -48}));
    TMemoryStream copy;
    movie.SaveToStream(copy);
    copy.SetPosition(0);
    const TSWFStreamReader again(copy);
    EXPECT_EQ(std::tuple(again.FrameRect(), again.Version()), std::tuple(TRect{0, 0, -48, -48}, 5));
}

TEST(Reader, KeepsTheStatedFrameCountThroughXml) {
    TSWFStreamReader movie;
    Load(movie, "4000 4000 0000");
    movie.FrameCount = 5;
    TSWFStreamReader loaded;
    EXPECT_TRUE(loaded.LoadFromXML(ParseXml(FormatXml(movie.SaveToXML())), true));
    EXPECT_EQ(loaded.FrameCount, 5);
    // A document without one counts its frames.
    EXPECT_TRUE(loaded.LoadFromXML(ParseXml("<SWF XMax='0' YMax='0' FPS='1' Version='9'><ShowFrame/></SWF>"), true));
    EXPECT_EQ(loaded.FrameCount, 1);
}

TEST(Reader, RebuildsRepeatedlyWithEntriesThatHaveNoObject) {
    TSWFStreamReader movie;
    movie.OnTagFilter = [](const TSWFTagInfo& entry, bool& create) { create = entry.Code != tagDoAction; };
    Load(movie, "7F02 03000000 010203  3F03 02000000 0600");
    for (int pass = 0; pass < 2; ++pass) EXPECT_EQ(RebuiltBody(movie), Hex("4302 010203  3F03 02000000 0600"));
}

/// The bytes of tags laid one after another, each written on its own.
class TagRun {
public:
    void Add(TSWFObject& tag) {
        Append(BytesWrittenBy([&](TBitsEngine& engine) { tag.WriteToStream(engine); }));
    }
    void Add(uint16_t code, std::string_view body_hex, bool long_header = false) {
        const Bytes body = HexToBytes(body_hex);
        Append(BytesWrittenBy([&](TBitsEngine& engine) {
            WriteTagHeader(engine, code, body.size(), long_header);
            engine.WriteBytes(body);
        }));
    }
    size_t Count() const { return count_; }
    const Bytes& Body() const { return body_; }

private:
    void Append(const Bytes& bytes) {
        body_.insert(body_.end(), bytes.begin(), bytes.end());
        ++count_;
    }

    Bytes body_;
    size_t count_ = 0;
};

void AddShapes(TagRun& run, std::mt19937& random, int count) {
    const auto delta = [&] { return static_cast<int>(random() % 4000) - 2000; };
    for (int i = 0; i < count; ++i) {
        TSWFDefineShape3 shape;
        shape.FillStyles.push_back(std::make_unique<TSWFColorFill>());
        shape.Edges.push_back(TSWFStyleChangeRecord{.MoveTo = TPoint{delta(), delta()}, .FillStyle0 = 1});
        for (int edge = 0; edge < 500; ++edge)
            shape.Edges.push_back(TSWFCurvedEdgeRecord{delta(), delta(), delta(), delta()});
        run.Add(shape);
    }
}

TEST(Reader, ReadsAndWritesALargeMovieInPiecesAsTagByTag) {
    // Megabytes of shapes and scripts, with a damaged tag, and sound blocks that can only be read after their head.
    std::mt19937 random;
    TagRun run;
    AddShapes(run, random, 300);
    for (int i = 0; i < 200; ++i) {
        TSWFDoAction script;
        for (int value = 0; value < 300; ++value) script.Actions().Add<TSWFActionPush>().AddValue(int64_t(random()));
        run.Add(script);
    }
    const size_t damaged = run.Count();
    run.Add(tagDefineShape, "FF");
    AddShapes(run, random, 300);
    const size_t head = run.Count();
    run.Add(tagSoundStreamHead, "0E 2E D204 0000");
    for (int i = 0; i < 50; ++i) run.Add(tagSoundStreamBlock, "D204 0000 AABBCC", true);
    AddShapes(run, random, 300);
    run.Add(tagEnd, "");

    Bytes file = HexToBytes("46575309 00000000 00 0018 0300");
    file.insert(file.end(), run.Body().begin(), run.Body().end());
    TMemoryStream stream(file);
    TSWFStreamReader movie(stream);
    movie.ScanTags(true, true);

    ASSERT_EQ(movie.Tags.size(), run.Count());
    EXPECT_EQ(movie.Tags[damaged].Code, TSWFByteCodeTag::kCode);
    for (size_t i = head + 1; i <= head + 50; ++i)
        ASSERT_EQ(static_cast<TSWFSoundStreamBlock&>(*movie.Tags[i].TagObject).SampleCount, 1234) << i;
    movie.MakeStream();
    EXPECT_TRUE(std::ranges::equal(movie.GetBodyStream().Data(), run.Body()));

    // The rebuilding is told tag by tag, in order, to its end.
    std::vector<std::pair<ProgressStage, int>> progress;
    movie.OnProgress = [&](TBasedSWFStream&, int percent, ProgressStage stage) {
        progress.emplace_back(stage, percent);
    };
    movie.MakeStream();
    movie.OnProgress = nullptr;
    EXPECT_TRUE(std::ranges::equal(movie.GetBodyStream().Data(), run.Body()));
    std::vector<int> rebuilding;
    for (const auto& [stage, percent] : progress) {
        if (stage == ProgressStage::kRebuild) rebuilding.push_back(percent);
    }
    EXPECT_EQ(rebuilding.size(), run.Count());
    EXPECT_TRUE(std::ranges::is_sorted(rebuilding));
    EXPECT_EQ(rebuilding.back(), 100);

    // Of two shapes that cannot be written, far apart, the first is reported, and the body stays as it was.
    for (const auto& [index, delta] : {std::pair{10, 1 << 20}, std::pair{1000, 1 << 21}}) {
        auto& edges = static_cast<TSWFDefineShape3&>(*movie.Tags[index].TagObject).Edges;
        std::get<TSWFCurvedEdgeRecord>(edges[1]).AnchorX = delta + 1;
    }
    try {
        movie.MakeStream();
        ADD_FAILURE() << "An edge too long was written";
    } catch (const ESWFError& error) {
        EXPECT_EQ(std::string(error.what()), "The value 1048577 does not fit its field");
    }
    EXPECT_TRUE(std::ranges::equal(movie.GetBodyStream().Data(), run.Body()));
}

TagRun ShapesAndScripts(int count) {
    std::mt19937 random;
    TagRun run;
    AddShapes(run, random, count);
    for (int i = 0; i < count; ++i) {
        TSWFDoAction script;
        for (int value = 0; value < 300; ++value) script.Actions().Add<TSWFActionPush>().AddValue(int64_t(random()));
        run.Add(script);
    }
    run.Add(tagEnd, "");
    return run;
}

std::unique_ptr<TSWFStreamReader> LoadBody(const Bytes& body) {
    Bytes file = HexToBytes("46575309 00000000 00 0018 0300");
    file.insert(file.end(), body.begin(), body.end());
    TMemoryStream stream(file);
    return std::make_unique<TSWFStreamReader>(stream);
}

TEST(Reader, HandlersOfALargeMovieSeeTheTagsReadOneByOne) {
    const TagRun run = ShapesAndScripts(400);
    const auto movie = LoadBody(run.Body());
    // Each call finds every earlier tag with its object, as the tags are read one after another.
    const auto all_made = [&](size_t count) {
        return std::all_of(movie->Tags.begin(), movie->Tags.begin() + count,
                           [](auto& entry) { return entry.TagObject != nullptr; });
    };
    size_t filtered = 0, scanned = 0, behind = 0;
    movie->OnTagFilter = [&](const TSWFTagInfo&, bool&) { behind += !all_made(movie->Tags.size() - 1), ++filtered; };
    movie->ScanTags(true, true);
    EXPECT_EQ(filtered, run.Count());
    movie->OnTagFilter = nullptr;
    movie->OnProgress = [&](TBasedSWFStream&, int, ProgressStage stage) {
        if (stage == ProgressStage::kScan) behind += !all_made(movie->Tags.size()), ++scanned;
    };
    movie->ScanTags(true, true);
    EXPECT_EQ(scanned, run.Count());
    EXPECT_EQ(behind, 0u);
    // A handler that stops the scan leaves the tags before it read.
    movie->OnProgress = [&](TBasedSWFStream&, int percent, ProgressStage) {
        if (percent >= 50) throw std::runtime_error("stopped");
    };
    EXPECT_THROW(movie->ScanTags(true, true), std::runtime_error);
    EXPECT_GT(movie->Tags.size(), 100u);
    EXPECT_TRUE(all_made(movie->Tags.size()));
}

TEST(Reader, StopsALargeMovieAtAFailureWithTheTagsBeforeItRead) {
    // A warning that fails in the caller's code stops the scan at the tag that runs past the end.
    TagRun run = ShapesAndScripts(400);
    // In the place of the End tag, which ends what is read.
    Bytes body = run.Body();
    body.resize(body.size() - 2);
    const Bytes cut = HexToBytes("BF00 64000000 0102");
    body.insert(body.end(), cut.begin(), cut.end());
    const auto movie = LoadBody(body);
    const ScopedWarningHandler failing([](const std::string&) { throw std::runtime_error("stopped"); });
    EXPECT_THROW(movie->ScanTags(true, true), std::runtime_error);
    ASSERT_EQ(movie->Tags.size(), run.Count());
    for (size_t i = 0; i + 1 < run.Count(); ++i) ASSERT_NE(movie->Tags[i].TagObject, nullptr) << i;
    EXPECT_EQ(movie->Tags.back().TagObject, nullptr);
}

TEST(Reader, WritesTagsOfALargeMovieThatShareActionsOrDataAsTagByTag) {
    const auto movie = LoadBody(ShapesAndScripts(400).Body());
    // Writing changes what is shared: a list's labels and the distances measured to them, an action's fields, the
    // position of a stream.
    TSWFActionList borrowed;
    auto& jump = borrowed.Add<TSWFActionJump>();
    for (int i = 0; i < 20; ++i) borrowed.Add<TSWFActionPush>().AddValue(int64_t{i});
    borrowed.push_back(jump.GetLabel());
    const auto shared_push = std::make_shared<TSWFActionPush>();
    shared_push->AddValue(std::string(300, 'x'));
    TMemoryStream picture(Bytes(5000, 0xAB));
    const std::vector<std::function<std::unique_ptr<TSWFObject>()>> sharers = {
        [&] { return std::make_unique<TSWFDoAction>(borrowed); },
        [&] {
            auto script = std::make_unique<TSWFDoAction>();
            script->Actions().push_back(shared_push);
            return script;
        },
        [&] {
            auto image = std::make_unique<TSWFDefineBitsJPEG2>();
            image->SetData(&picture);
            image->SetDataSize(picture.Size());
            return image;
        },
    };
    for (size_t kind = 0; kind < sharers.size(); ++kind) {
        movie->ScanTags(true, true);
        // Far apart, so that they would lie in different runs.
        for (size_t index : {size_t{1}, movie->Tags.size() - 2}) movie->Tags[index].TagObject = sharers[kind]();
        movie->MakeStream();
        Bytes expected;
        for (const TSWFTagInfo& entry : movie->Tags) {
            const Bytes tag = BytesWrittenBy([&](TBitsEngine& engine) { entry.TagObject->WriteToStream(engine); });
            expected.insert(expected.end(), tag.begin(), tag.end());
        }
        EXPECT_TRUE(std::ranges::equal(movie->GetBodyStream().Data(), expected)) << kind;
    }
    EXPECT_EQ(picture.Position(), 0);

    // Data that the caller's code writes is written on the caller's thread, in order.
    movie->ScanTags(true, true);
    std::vector<std::pair<size_t, std::thread::id>> writers;
    for (size_t index : {size_t{1}, movie->Tags.size() - 2}) {
        auto image = std::make_unique<TSWFDefineBitsJPEG2>();
        image->OnDataWrite = [&writers, index](TSWFDataObject&, TBitsEngine& engine) {
            writers.emplace_back(index, std::this_thread::get_id());
            engine.WriteBytes(Bytes(100, 0xCD));
        };
        movie->Tags[index].TagObject = std::move(image);
    }
    movie->MakeStream();
    const auto here = std::this_thread::get_id();
    EXPECT_EQ(writers, (std::vector<std::pair<size_t, std::thread::id>>{{1, here}, {movie->Tags.size() - 2, here}}));
}

TEST(Reader, MovesResourcesBehindWhatMustLead) {
    TSWFStreamReader movie;
    Load(movie, "4011 0002 8000 4000  8001 0001 4000  8003 4000 0000", false);
    movie.MoveResources(0, 1, -1);
    EXPECT_THAT(CodesOf(movie), ElementsAre(tagFileAttributes, tagJPEGTables, tagDefineBits, tagDefineSound,
                                            tagDefineShape, 1, tagPlaceObject, 1, 1, 0));
}

TEST(Reader, NeverMovesAnImageAheadOfItsTables) {
    TSWFStreamReader movie;
    Load(movie, "4011 4002 0002 8000 4000  8001 4000", false);
    movie.MoveResources(0, 1, -1);
    EXPECT_THAT(CodesOf(movie), ElementsAre(tagFileAttributes, tagSetBackgroundColor, tagJPEGTables, tagDefineBits,
                                            tagDefineShape, 1, 1));
}

TEST(Reader, KeepsTheVersionOfACompressedMovieAndItsHandlers) {
    const Bytes content = Deflate(HexToBytes("00 0018 0100  9006 80 0100 0000 0100 0100 01000000 00 0000"));
    TMemoryStream file(HexToBytes("43575305 1F000000" + BytesToHex(content)));
    TSWFStreamReader movie(file);
    movie.ScanTags(true, true);
    EXPECT_EQ(RebuiltBody(movie), Hex("9006 80 0100 0000 0100 0100 01000000 00 0000"));
    TMemoryStream copy;
    movie.SaveToStream(copy);
    EXPECT_EQ(BytesToHex(copy.Data().first(4)), "43575305");
}

TEST(Reader, LoadsPixelsFromXmlAndReportsEachBadElement) {
    std::vector<std::string> warnings;
    ScopedWarningHandler handler([&](const std::string& message) { warnings.push_back(message); });
    TSWFStreamReader movie;
    EXPECT_FALSE(movie.LoadFromXML(ParseXml("<SWF XMax='550' YMax='400' FPS='12.5' Version='5' "
                                            "Compressed='true'><tag240/><RemoveObject2/><showframe/><tag82>0100</tag82>"
                                            "<tag40>01</tag40></SWF>"),
                                   true));
    EXPECT_THAT(CodesOf(movie), ElementsAre(tagShowFrame, TSWFByteCodeTag::kCode, tagNameCharacter));
    EXPECT_THAT(warnings, ElementsAre(testing::StartsWith("Error reading node: 1\r <RemoveObject2/>")));
    EXPECT_EQ(std::tuple(movie.FrameRect(), movie.GetFPS(), movie.Version(), movie.FrameCount),
              std::tuple(TRect{0, 0, 11000, 8000}, 12.5f, 5, 1));
}

TEST(Reader, RenumbersDefinitionsAndEveryReference) {
    const auto document = [](const std::string& a, const std::string& b) {
        return ParseXml(
            "<SWF XMax='0' YMax='0' FPS='1' Version='9'><DefineBits ID='" + a + "'/><DefineBinaryData ID='" + b +
            "'/>"
            "<DefineShape4 ID='7' XMax='0' YMax='0' UsesNonScalingStrokes='0' "
            "UsesScalingStrokes='0'><LineStyles><Style2 Width='1' HasFillFlag='1' CapStyle='0' JoinStyle='0' "
            "NoClose='0' NoHScaleFlag='0' NoVScaleFlag='0' PixelHintingFlag='0'><TileBitmap ID='" +
            a +
            "'/></Style2></LineStyles></DefineShape4>"
            "<DefineSprite ID='7'><PlaceObject2 ID='" +
            a +
            "' Depth='1'/><PlaceObject2 ID='99' Depth='2'/></DefineSprite>"
            "<SymbolClass><O ID='0' Name='Main'/><O ID='" +
            b + "' Name='B'/></SymbolClass><DefineScalingGrid ID='" + a +
            "' XMax='0' YMax='0'/>"
            "<DefineFontName FontID='" +
            b + "' Font='' Copyright=''/></SWF>");
    };
    TSWFStreamReader movie, expected;
    movie.LoadFromXML(document("0", "9"), true);
    expected.LoadFromXML(document("100", "101"), true);
    movie.OnRenumberFilter = [](TSWFObject& tag, bool& include) {
        include = tag.TagCode != tagDefineShape4 && tag.TagCode != tagDefineSprite;
    };
    EXPECT_EQ(movie.RenumberCharacterIds(100), 102);
    EXPECT_EQ(RebuiltBody(movie), RebuiltBody(expected));
}

TEST(FlashMovie, WritesNestedHandlersForTheFinalVersionAndShowsItsFrameBeforeTheEnd) {
    TFlashMovie movie(0, 0, 550, 400, 24, scPix);
    auto nested = std::make_unique<TSWFPlaceObject2>();
    nested->GetClipActions().AddRecord({ceLoad});
    static_cast<TSWFDefineSprite&>(movie.AddObject(CreateTagObject(tagDefineSprite)))
        .ControlTags.push_back(std::move(nested));
    movie.AddObject(CreateTagObject(tagPlaceObject3));
    movie.AddObject(CreateTagObject(tagEnd));
    movie.GetBackgroundColor().SetRGB({1, 2, 3});
    movie.MakeStream();
    TMemoryStream file;
    movie.SaveToStream(file);
    EXPECT_EQ(BytesToHex(file.Data()),
              Hex("46575308 44000000 7800055F00000FA000 0018 0100  4302010203"
                  "DE09 0000 0000 9606 80 0000 0000 01000000 01000000 01000000 00 00000000 0000"
                  "8411 0000 0000  4000 0000"));
}

TEST(FlashMovie, InsertsBeforeAFrameEndAndMovesALoneResource) {
    TFlashMovie movie(0, 0, 1, 1, 1, scTwips);
    for (int code : {tagDefineShape, tagShowFrame, tagDefineFont, tagShowFrame, tagEnd})
        movie.AddObject(CreateTagObject(code));
    movie.MoveResources(0, 1, 1);
    movie.InsertMode = movie::imBeforeFrameEnd;
    movie.InsertIndex = 3;
    movie.AddObject(CreateTagObject(tagDoAction));
    std::vector<int> codes;
    for (const auto& object : movie.ObjectList()) codes.push_back(CodeOf(*object));
    EXPECT_THAT(codes, ElementsAre(tagDefineFont, tagDefineShape, 1, tagDoAction, 1, 0));
}

}  // namespace
}  // namespace reelpost::swf
