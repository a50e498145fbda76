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
         // Sprites of thousands of empty frames pack into a few bytes.
         for (int i = Between(random, 1, 4); i > 0; --i) {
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
    for (int round = 0; round < 30; ++round) {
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
        for (const char* option : {"", "--via-xml"}) {
            std::vector<std::string> command{SwfCopy()};
            if (*option != 0) command.push_back(option);
            command.insert(command.end(), {built, folder / "copy.swf"});
            const auto copied = test::RunCommand(command);
            EXPECT_EQ(copied.status, 0) << context << " " << option << copied.errors;
            EXPECT_EQ(copied.errors, "") << context << " " << option;
        }
        for (const char* type : {"", " Type=\"sprite\" IDStr=\"other\""}) {
            SCOPED_TRACE(context + type);
            Build(std::string("<Flash XMin=\"0\" YMin=\"0\" XMax=\"400\" YMax=\"300\" FPS=\"12\" Version=\"10\">") +
                      "<ExternalSWF File=\"" + (folder / "movie.swf").string() + "\"" + type + "/><Frame/></Flash>",
                  folder, "outer");
        }
    }
}

}  // namespace
}  // namespace reelpost::swf

namespace reelpost::swf {
namespace {

// An empty frame of a sprite is a tag of two bytes, which packs some thousandfold: a movie is judged by what its tags
// take in memory, which is little for these.
TEST(ReadBack, OpensSpritesOfThousandsOfEmptyFrames) {
    const test::TempFolder folder;
    std::string sprites;
    for (int i = 0; i < 30; ++i)
        sprites += "<Sprite IDStr=\"clip" + std::to_string(i) + "\"><Frame Repeat=\"20000\"/></Sprite>";
    const Path built = Build("<Flash XMin=\"0\" YMin=\"0\" XMax=\"400\" YMax=\"300\" FPS=\"12\" Version=\"8\">" +
                                 sprites + "<Frame/></Flash>",
                             folder, "sprites");
    const auto copied = test::RunCommand({SwfCopy(), built, folder / "copy.swf"});
    EXPECT_EQ(copied.status, 0) << copied.errors;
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
