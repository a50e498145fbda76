#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <random>

#include "movie/flash_movie.h"
#include "platform/base/file_stream.h"
#include "platform/base/xml_document.h"
#include "support/command.h"
#include "support/locations.h"
#include "support/peak_memory.h"
#include "support/temp_folder.h"
#include "swf/io/model_allowance.h"
#include "swf/io/stream_reader.h"
#include "swf/tags/tag_table.h"

namespace reelpost::swf {
namespace {

using movie::TFlashMovie;

std::string SwfCopy() { return test::BuildFolder() / "tools/swf-copy"; }

void PutLittle(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char(value >> (8 * i) & 0xFF);
}

/// A PCM sound of `seconds`: silence, or a tone.
std::string Wave(int rate, int channels, int bits, double seconds, bool tone) {
    const uint32_t frames = uint32_t(rate * seconds), frame_bytes = uint32_t(channels * bits / 8);
    std::string out = "RIFF";
    PutLittle(out, 36 + frames * frame_bytes, 4);
    out += "WAVEfmt ";
    PutLittle(out, 16, 4);
    PutLittle(out, 1, 2);
    PutLittle(out, channels, 2);
    PutLittle(out, rate, 4);
    PutLittle(out, rate * frame_bytes, 4);
    PutLittle(out, frame_bytes, 2);
    PutLittle(out, bits, 2);
    out += "data";
    PutLittle(out, frames * frame_bytes, 4);
    out.reserve(out.size() + frames * frame_bytes);
    for (uint32_t i = 0; i < frames; ++i) {
        const double value = tone ? 0.5 * std::sin(2 * M_PI * 440 * i / rate) : 0;
        for (int c = 0; c < channels; ++c) {
            if (bits == 16)
                PutLittle(out, uint16_t(int16_t(value * 32767)), 2);
            else
                out += char(uint8_t(128 + value * 127));
        }
    }
    return out;
}

/// A 24-bit bitmap, flat or of noise.
std::string Bitmap(int width, int height, std::mt19937& random, bool noise) {
    const uint32_t row = uint32_t(width * 3 + 3) / 4 * 4;
    std::string out = "BM";
    PutLittle(out, 54 + row * height, 4);
    PutLittle(out, 0, 4);
    PutLittle(out, 54, 4);
    PutLittle(out, 40, 4);
    PutLittle(out, width, 4);
    PutLittle(out, height, 4);
    PutLittle(out, 1, 2);
    PutLittle(out, 24, 2);
    for (int i = 0; i < 6; ++i) PutLittle(out, 0, 4);
    const uint8_t flat = uint8_t(random());
    for (int y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < row; ++x) out += char(noise ? uint8_t(random()) : flat);
    }
    return out;
}

/// Writes the pieces of one description: each generator adds elements, and files beside it.
struct Generator {
    const char* name;
    std::function<std::string(std::mt19937&, const test::TempFolder&, int)> make;
};

int Between(std::mt19937& random, int low, int high) { return std::uniform_int_distribution(low, high)(random); }

const Generator kGenerators[] = {
    {"sound",
     [](std::mt19937& random, const test::TempFolder& folder, int n) {
         const int rates[] = {5512, 11025, 22050, 44100};
         const int rate = rates[Between(random, 0, 3)], channels = Between(random, 1, 2);
         const bool tone = Between(random, 0, 3) == 0;
         // Silence is written as it stands, in the largest samples a sound track has.
         const bool loudest = !tone;
         // Up to two minutes of a silent sound track, which packs a thousandfold.
         const double seconds = tone ? Between(random, 1, 5) : std::array{60, 120, 120}[Between(random, 0, 2)];
         const std::string name = (folder / ("sound" + std::to_string(n) + ".wav")).string();
         folder.Write(name, loudest ? Wave(44100, 2, 16, seconds, false)
                                    : Wave(rate, channels, Between(random, 0, 1) ? 16 : 8, seconds, tone));
         const int bits = loudest ? 0 : std::array{0, 2, 3, 4, 5}[Between(random, 0, 4)];
         const std::string frames = "<Frame Repeat=\"" + std::to_string(int(seconds * 12)) + "\"/>";
         switch (Between(random, 0, 2)) {
             case 0:
                 return "<Sound IDStr=\"s" + std::to_string(n) + "\" File=\"" + name + "\" WaveCompressBit=\"" +
                        std::to_string(bits) + "\"/><StartSound IDStr=\"s" + std::to_string(n) +
                        "\" SyncStop=\"false\" SyncNoMultiple=\"false\"/>";
             // The movie's own track takes only its file; a sprite's takes the size of its samples too.
             case 1: return "<BackgroundSound File=\"" + name + "\"/>" + frames;
             default:
                 return "<Sprite IDStr=\"track" + std::to_string(n) + "\"><BackgroundSound File=\"" + name +
                        "\" WaveCompressBit=\"" + std::to_string(bits) + "\"/>" + frames + "</Sprite>";
         }
     }},
    {"sprites",
     [](std::mt19937& random, const test::TempFolder&, int n) {
         std::string out;
         // Sprites of thousands of empty frames pack into a few bytes; the XML form of each frame is an element.
         for (int i = Between(random, 0, 2) == 0 ? 30 : Between(random, 1, 4); i > 0; --i) {
             const int frames = Between(random, 0, 1) ? 20000 : Between(random, 1, 20000);
             out += "<Sprite IDStr=\"clip" + std::to_string(n) + "_" + std::to_string(i) + "\"><Frame Repeat=\"" +
                    std::to_string(frames) + "\"/></Sprite>";
         }
         return out;
     }},
    {"frames",
     [](std::mt19937& random, const test::TempFolder&, int) {
         std::string out;
         for (int i = Between(random, 1, 20); i > 0; --i)
             out += "<Frame Repeat=\"" + std::to_string(Between(random, 1, 200)) + "\"/>";
         return out;
     }},
    {"shapes",
     [](std::mt19937& random, const test::TempFolder&, int n) {
         std::string out;
         for (int i = Between(random, 1, 200); i > 0; --i) {
             out += "<Shape Depth=\"" + std::to_string(n * 200 + i) + "\"><SolidColor Color=\"#" +
                    std::to_string(100000 + Between(random, 0, 899999)) + "\"/><Edges><Rectangle XMin=\"" +
                    std::to_string(Between(random, 0, 300)) + "\" YMin=\"" + std::to_string(Between(random, 0, 300)) +
                    "\" Width=\"" + std::to_string(Between(random, 1, 200)) + "\" Height=\"" +
                    std::to_string(Between(random, 1, 200)) + "\"/></Edges></Shape>";
         }
         return out;
     }},
    {"texts",
     [](std::mt19937& random, const test::TempFolder&, int n) {
         std::string value;
         for (int i = Between(random, 1, 3000); i > 0; --i) value += char(Between(random, 'a', 'z'));
         return "<Text Dynamic=\"" + std::string(Between(random, 0, 1) ? "true" : "false") + "\" Depth=\"" +
                std::to_string(50000 + n) +
                "\" XMax=\"400\" YMax=\"300\"><Font Name=\"DejaVu Sans\" Size=\"12\" Device=\"false\"/><Value>" +
                value + "</Value></Text>";
     }},
    {"bitmaps",
     [](std::mt19937& random, const test::TempFolder& folder, int n) {
         const std::string name = (folder / ("picture" + std::to_string(n) + ".bmp")).string();
         folder.Write(name,
                      Bitmap(Between(random, 1, 1500), Between(random, 1, 1500), random, Between(random, 0, 1) == 0));
         return "<Image File=\"" + name + "\" Depth=\"" + std::to_string(60000 + n) + "\"/>";
     }},
    {"scripts",
     [](std::mt19937& random, const test::TempFolder&, int n) {
         std::string script;
         for (int i = Between(random, 1, 300); i > 0; --i) {
             script += "var v" + std::to_string(i) + " = " + std::to_string(Between(random, 0, 1000)) + "; if (v" +
                       std::to_string(i) + " > 500) { trace(\"big " + std::to_string(n) + "\"); }\n";
         }
         return "<Actions CodeType=\"AS\">" + script + "</Actions><Frame/>";
     }},
};

/// Expects that `movie` copies whole every way that `swf-copy` copies: directly, through its XML form, and to that
/// form and from it again.
void ExpectCopiedEveryWay(const Path& movie, const test::TempFolder& folder, const std::string& context) {
    const std::vector<std::vector<std::string>> commands{
        {SwfCopy(), movie, folder / "copy.swf"},
        {SwfCopy(), "--via-xml", movie, folder / "copy.swf"},
        {SwfCopy(), "--to-xml", movie, folder / "copy.xml"},
        {SwfCopy(), "--from-xml", folder / "copy.xml", folder / "copy.swf"},
    };
    for (const std::vector<std::string>& command : commands) {
        const auto copied = test::RunCommand(command);
        EXPECT_EQ(copied.status, 0) << context << " " << command[1] << copied.errors;
        EXPECT_EQ(copied.errors, "") << context << " " << command[1];
    }
}

/// Builds a description as the movie builder does, and answers the movie it writes.
Path Build(const std::string& description, const test::TempFolder& folder, const std::string& name) {
    const Path xml = folder.Write(name + ".xml", description);
    TFlashMovie movie(0, 0, 550, 400, 12, scPix);
    movie.XMLSettings.XMLFolder = folder.Root();
    EXPECT_TRUE(movie.LoadFromXML(LoadXmlFile(xml), true)) << name;
    EXPECT_EQ(movie.SkippedElements, 0) << name;
    movie.MakeStream();
    const Path swf = folder / (name + ".swf");
    TFileStream out(swf, fmCreate);
    movie.SaveToStream(out);
    return swf;
}

// Whatever the builder writes comes back whole: copied, through its XML, and brought into another movie.
TEST(ReadBack, OpensEveryMovieTheBuilderWrites) {
    const test::TempFolder folder;
    std::mt19937 random(20261230);
    // ThreadSanitizer, which slows reading tens of times, takes one round led by each kind.
    const int rounds = REELPOST_TEST_SANITIZER == 2 ? int(std::size(kGenerators)) : 30;
    for (int round = 0; round < rounds; ++round) {
        std::string elements, kinds;
        for (int piece = Between(random, 1, 4); piece > 0; --piece) {
            // Each kind leads a round of its own first.
            const size_t kind = round < std::ssize(kGenerators) && piece == 1
                                    ? size_t(round)
                                    : size_t(Between(random, 0, std::size(kGenerators) - 1));
            const Generator& generator = kGenerators[kind];
            kinds += std::string(" ") + generator.name;
            elements += generator.make(random, folder, round * 10 + piece);
        }
        // Compressed from version 6 on.
        const std::string version = std::to_string(Between(random, round < std::ssize(kGenerators) ? 6 : 5, 10));
        const std::string context = "round " + std::to_string(round) + " version " + version + ":" + kinds;
        const Path built = Build("<Flash XMin=\"0\" YMin=\"0\" XMax=\"400\" YMax=\"300\" FPS=\"12\" Version=\"" +
                                     version + "\">" + elements + "<Frame/></Flash>",
                                 folder, "movie");
        ExpectCopiedEveryWay(built, folder, context);
        for (const char* type : {"", " Type=\"sprite\" IDStr=\"other\""}) {
            SCOPED_TRACE(context + type);
            Build(std::string("<Flash XMin=\"0\" YMin=\"0\" XMax=\"400\" YMax=\"300\" FPS=\"12\" Version=\"10\">") +
                      "<ExternalSWF File=\"" + (folder / "movie.swf").string() + "\"" + type + "/><Frame/></Flash>",
                  folder, "outer");
        }
    }
}

int64_t TreeBytes(const XmlNode& node) {
    int64_t bytes = node.OwnBytes();
    for (const XmlNode& child : node.Children()) bytes += TreeBytes(child);
    return bytes;
}

// The XML form of a movie is charged what its elements take in memory, their attributes and texts too, as they are
// made: shapes, texts, fonts, scripts, placements and sprites.
TEST(ReadBack, ChargesTheXmlFormWhatItsElementsTake) {
    const test::TempFolder folder;
    std::mt19937 random(7);
    std::string elements;
    for (const char* kind : {"shapes", "texts", "scripts", "sprites"}) {
        const auto generator = std::ranges::find_if(kGenerators, [&](const Generator& g) { return g.name == kind; });
        elements += generator->make(random, folder, 1);
    }
    const Path built = Build("<Flash XMin=\"0\" YMin=\"0\" XMax=\"400\" YMax=\"300\" FPS=\"12\" Version=\"8\">" +
                                 elements + "<Frame/></Flash>",
                             folder, "movie");
    TSWFStreamReader movie;
    movie.LoadFromFile(built);
    movie.ScanTags(true, true);
    XmlNode root("SWF");
    ModelAllowance allowance = ModelAllowance::ForXml(int64_t(1) << 30);
    {
        ModelAllowance::Scope charging(&allowance);
        for (const TSWFTagInfo& entry : movie.Tags) WriteTagToXML(*entry.TagObject, root, movie.XMLSettings);
        charging.Settle();
    }
    const int64_t made = TreeBytes(root) - root.OwnBytes();
    EXPECT_GE(allowance.Charged(), made);
    EXPECT_LE(allowance.Charged(), made + made / 10);
}

/// A body of `count` empty tags of two bytes each, of a code that has no class, then one of `zeros` zero bytes, and
/// the End tag.
Bytes TagsOfNothing(int64_t count, uint32_t zeros) {
    Bytes body;
    body.reserve(2 * count + zeros + 8);
    for (int64_t i = 0; i < count; ++i) body.insert(body.end(), {0x00, 0x32});
    if (zeros > 0) {
        body.insert(body.end(), {0x3F, 0x32});
        for (int i = 0; i < 4; ++i) body.push_back(uint8_t(zeros >> (8 * i)));
        body.resize(body.size() + zeros);
    }
    body.insert(body.end(), {0x00, 0x00});
    return body;
}

// Empty tags take their entries' memory, far more than their two bytes, and runs of zeros inflate far beyond what
// real movies do: beyond what a movie of their size may hold the reader refuses them. The writer refuses such a movie
// too, so that whatever it writes opens again.
TEST(ReadBack, WritesNoMovieThatCouldNotBeReadAgain) {
    struct Case {
        bool compressed;
        int64_t tags;
        uint32_t zeros = 0;
        int64_t trailing_zeros = 0;
        bool written = true;
        /// The tags follow a body of one frame with no End tag, where the reader takes them as tags too.
        bool after_body = false;
    };
    for (const Case& c : {
             Case{false, 500'000},
             Case{false, 2'500'000, 0, 0, false},
             Case{true, 250'000},
             Case{true, 350'000, 0, 0, false},
             Case{false, 0, 100'000'000},
             Case{true, 0, 100'000'000, 0, false},
             Case{false, 0, 0, 40'000'000},
             Case{true, 0, 0, 60'000'000, false},
             Case{true, 350'000, 0, 0, false, true},
             Case{true, 0, 0, 1'000'000, true, true},
         }) {
        const std::string context = std::string(c.compressed ? "compressed " : "plain ") + std::to_string(c.tags) +
                                    " " + std::to_string(c.zeros) + " " + std::to_string(c.trailing_zeros) +
                                    (c.after_body ? " after" : "");
        TSWFStreamReader movie;
        movie.SetVersion(8);
        movie.SetCompressed(c.compressed);
        movie.SetMovieRect(0, 0, 8000, 6000);
        movie.GetBodyStream().WriteBytes(c.after_body ? Bytes{0x40, 0x00} : TagsOfNothing(c.tags, c.zeros));
        if (c.after_body && c.tags > 0) movie.Trailer.bytes = TagsOfNothing(c.tags, c.zeros);
        movie.Trailer.zeros = c.trailing_zeros;
        TMemoryStream file;
        try {
            movie.SaveToStream(file);
        } catch (const EOutOfResources& error) {
            EXPECT_FALSE(c.written) << context << error.what();
            EXPECT_THAT(error.what(), testing::HasSubstr("could not be read again: The "));
            // A plain movie is refused before any of it is written.
            if (!c.compressed) {
                EXPECT_EQ(file.Size(), 0) << context;
            }
            continue;
        }
        EXPECT_TRUE(c.written) << context;
        file.SetPosition(0);
        TSWFStreamReader back;
        EXPECT_NO_THROW(back.LoadFromStream(file)) << context;
    }
    // The tools write no such movie either, and leave what was at the name.
    const test::TempFolder folder;
    std::string form = "<SWF XMax=\"400\" YMax=\"300\" FPS=\"12\" Version=\"8\" Compressed=\"true\">\n";
    for (int i = 0; i < 350'000; ++i) form += "<tag200/>\n";
    const Path xml = folder.Write("tags.xml", form + "<End/>\n</SWF>\n");
    const Path earlier = folder.Write("tags.swf", "earlier");
    const auto copied = test::RunCommand({SwfCopy(), "--from-xml", xml, earlier});
    EXPECT_EQ(copied.status, 1);
    EXPECT_THAT(copied.errors, testing::HasSubstr("could not be read again"));
    EXPECT_EQ(AsText(ReadFileBytes(earlier)), "earlier");
    std::string description = "<Flash XMax=\"400\" YMax=\"300\" FPS=\"12\" Version=\"8\">";
    for (int i = 0; i < 350'000; ++i) description += "<tag200/>";
    TFlashMovie built(0, 0, 550, 400, 12, scPix);
    ASSERT_TRUE(built.LoadFromXML(ParseXml(description + "<Frame/></Flash>"), true));
    built.MakeStream();
    TMemoryStream file;
    EXPECT_THROW(built.SaveToStream(file), EOutOfResources);
}

}  // namespace
}  // namespace reelpost::swf

namespace reelpost::swf {
namespace {

// An empty frame of a sprite is a tag of two bytes, which packs some thousandfold: a movie is judged by what its tags
// take in memory, which is little for these, and their XML form by what its elements take, one a frame.
TEST(ReadBack, OpensSpritesOfThousandsOfEmptyFrames) {
    const test::TempFolder folder;
    std::string sprites;
    for (int i = 0; i < 30; ++i)
        sprites += "<Sprite IDStr=\"clip" + std::to_string(i) + "\"><Frame Repeat=\"20000\"/></Sprite>";
    const Path built = Build("<Flash XMin=\"0\" YMin=\"0\" XMax=\"400\" YMax=\"300\" FPS=\"12\" Version=\"8\">" +
                                 sprites + "<Frame/></Flash>",
                             folder, "sprites");
    ExpectCopiedEveryWay(built, folder, "sprites");
    Build(std::string("<Flash XMin=\"0\" YMin=\"0\" XMax=\"400\" YMax=\"300\" FPS=\"12\" Version=\"10\">") +
              "<ExternalSWF File=\"" + built.string() + "\"/><Frame/></Flash>",
          folder, "outer");
}

}  // namespace
}  // namespace reelpost::swf

namespace reelpost::swf {
namespace {

/// Writes `seconds` of 44.1 kHz stereo silence, the sound of the largest blocks, in pieces.
Path SilentWave(const test::TempFolder& folder, const std::string& name, int seconds) {
    const std::string header = Wave(44100, 2, 16, 0, false);
    const uint32_t second = 44100 * 4;
    std::string head = header.substr(0, 4);
    PutLittle(head, 36 + seconds * second, 4);
    head += header.substr(8, 32);
    PutLittle(head, seconds * second, 4);
    const Path file = folder / name;
    TFileStream out(file, fmCreate);
    out.WriteBytes(AsBytes(head));
    const Bytes silence(second);
    for (int i = 0; i < seconds; ++i) out.WriteBytes(silence);
    return file;
}

/// Whether ffmpeg decodes `seconds` or more of silence from the movie's sound track.
bool SoundsSilentFor(const Path& movie, int seconds) {
    const std::string samples =
        test::OutputOf({"ffmpeg", "-v", "error", "-i", movie, "-map", "0:a", "-f", "s16le", "-ac", "2", "-"});
    return std::ssize(samples) >= int64_t{seconds} * 44100 * 4 && samples.find_first_not_of('\0') == std::string::npos;
}

// A silent sound track packs some 650 times, for its blocks of zeros are parted only by their headers. Many minutes of
// it, and an hour, read back through every path, and sound as they did.
TEST(ReadBack, OpensLongSilentSoundTracks) {
    const test::TempFolder folder;
    // The thread checker, which the tests also run under, slows the builder's encoding tens of times: there a quarter
    // of an hour shows what an hour does.
    std::vector<int> lengths{15};
    if (test::kSanitizerTimeCost < 16) lengths.push_back(60);
    for (const int minutes : lengths) {
        SCOPED_TRACE(std::to_string(minutes) + " minutes");
        const Path sound = SilentWave(folder, "silence.wav", minutes * 60);
        const Path built = Build(
            "<Flash XMin=\"0\" YMin=\"0\" XMax=\"400\" YMax=\"300\" FPS=\"12\" Version=\"8\">"
            "<BackgroundSound File=\"" +
                sound.string() + "\"/><Frame Repeat=\"" + std::to_string(minutes * 60 * 12) + "\"/><Frame/></Flash>",
            folder, "track");
        std::filesystem::remove(sound);
        // Judged by an independent decoder, which takes a while over an hour.
        const bool judged = minutes == 15;
        if (judged) {
            EXPECT_TRUE(SoundsSilentFor(built, minutes * 60));
        }
        const auto copy = [&](const Path& movie, const char* option) {
            std::vector<std::string> command{SwfCopy()};
            if (*option != 0) command.push_back(option);
            command.insert(command.end(), {movie, folder / "copy.swf"});
            const auto copied = test::RunCommand(command);
            EXPECT_EQ(copied.status, 0) << option << copied.errors;
        };
        for (const char* option : {"", "--via-xml"}) {
            copy(built, option);
            if (judged) {
                EXPECT_TRUE(SoundsSilentFor(folder / "copy.swf", minutes * 60)) << option;
            }
        }
        // Brought into another movie, as it is or as a sprite, which is read back in its turn.
        for (const char* type : {"", " Type=\"sprite\" IDStr=\"other\""}) {
            SCOPED_TRACE(type);
            const Path outer =
                Build(std::string("<Flash XMin=\"0\" YMin=\"0\" XMax=\"400\" YMax=\"300\" FPS=\"12\" Version=\"10\">") +
                          "<ExternalSWF File=\"" + built.string() + "\"" + type + "/><Frame/></Flash>",
                      folder, "outer");
            if (judged && *type == 0) {
                EXPECT_TRUE(SoundsSilentFor(outer, minutes * 60));
            }
            copy(outer, "");
        }
    }
}

}  // namespace
}  // namespace reelpost::swf
