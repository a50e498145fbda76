// Files that netpbm makes, and netpbm reading what we make: a second judge beside ImageMagick, with its own readers
// and writers of these formats.
#include "image/codecs/ico/ico.h"
#include "image/codecs/pcx/pcx.h"
#include "image/codecs/pxm/pxm.h"
#include "image/codecs/targa/targa.h"
#include "image/codecs/wbmp/wbmp.h"
#include "made_by_others.h"
#include "platform/base/memory_stream.h"
#include "support/command.h"

namespace reelpost::image {
namespace {

using Pipeline = std::vector<std::vector<std::string>>;

/// `input` through each command in turn.
Bytes Through(const Pipeline& commands, ByteSpan input) {
    std::string data(AsText(input));
    for (const std::vector<std::string>& command : commands) {
        const test::CommandResult result = test::RunCommand(command, data);
        if (result.status != 0) throw std::runtime_error(command.front() + " failed: " + result.errors);
        data = result.output;
    }
    return Joined({AsBytes(data)});
}

enum class Reader { kPXM, kPCX, kTGA, kWBMP, kICO };

void ReadWith(Reader reader, Job& job) {
    switch (reader) {
        case Reader::kPXM: return ReadPXMStream(job.stream, job.bitmap, job.params, job.progress);
        case Reader::kPCX: return ReadPCXStream(job.stream, job.bitmap, job.params, 0, job.progress);
        case Reader::kTGA:
            return ReadTGAStream(job.stream, job.bitmap, job.params, job.progress, {.AlphaMask = &job.mask});
        case Reader::kWBMP: return ReadWBMPStream(job.stream, job.bitmap, job.params, job.progress);
        case Reader::kICO:
            return ReadICOStream(job.stream, job.bitmap, job.params, job.progress, {.AlphaMask = &job.mask});
    }
}

/// Forty colours at an odd width, as a binary pixmap.
Bytes Source() { return MadeByMagick(Patchwork(37, 11, 40), {}, "ppm"); }

TEST(Netpbm, ReadsWhatNetpbmWritesAsNetpbmReadsIt) {
    const Pipeline to_bits{{"ppmtopgm"}, {"pgmtopbm", "-threshold"}};
    // Netpbm's own reading of a portable map, brought to a maximum of 255.
    const Pipeline kNetpbm{{"pamdepth", "255"}};
    struct Case {
        const char* name;
        Reader reader;
        Pipeline make, judge;
    };
    const Case cases[] = {
        {"plain bitmap", Reader::kPXM, {to_bits[0], to_bits[1], {"pnmtoplainpnm"}}, {{"pamtopnm"}}},
        {"plain greymap", Reader::kPXM, {{"ppmtopgm"}, {"pnmtoplainpnm"}}, kNetpbm},
        {"plain pixmap, maximum 7", Reader::kPXM, {{"pamdepth", "7"}, {"pnmtoplainpnm"}}, kNetpbm},
        {"bitmap", Reader::kPXM, to_bits, {{"pamtopnm"}}},
        {"greymap, maximum 15", Reader::kPXM, {{"ppmtopgm"}, {"pamdepth", "15"}}, kNetpbm},
        {"greymap, maximum 1023", Reader::kPXM, {{"ppmtopgm"}, {"pamdepth", "1023"}}, kNetpbm},
        {"pixmap, maximum 100", Reader::kPXM, {{"pamdepth", "100"}}, kNetpbm},
        {"pixmap, maximum 4095", Reader::kPXM, {{"pamdepth", "4095"}}, kNetpbm},
        {"PCX, 24 bits", Reader::kPCX, {{"ppmtopcx"}}, {{"pcxtoppm"}}},
        {"PCX, 256 colours", Reader::kPCX, {{"ppmtopcx", "-8bit"}}, {{"pcxtoppm"}}},
        {"PCX, 16 colours in planes", Reader::kPCX, {{"pnmquant", "16"}, {"ppmtopcx"}}, {{"pcxtoppm"}}},
        {"PCX, 16 colours packed", Reader::kPCX, {{"pnmquant", "16"}, {"ppmtopcx", "-packed"}}, {{"pcxtoppm"}}},
        {"PCX, bilevel", Reader::kPCX, {to_bits[0], to_bits[1], {"ppmtopcx"}}, {{"pcxtoppm"}}},
        {"Targa, runs", Reader::kTGA, {{"ppmtotga", "-rgb"}}, {{"tgatoppm"}}},
        {"Targa, raw", Reader::kTGA, {{"ppmtotga", "-rgb", "-norle"}}, {{"tgatoppm"}}},
        {"Targa, colour map", Reader::kTGA, {{"pnmquant", "50"}, {"ppmtotga", "-cmap"}}, {{"tgatoppm"}}},
        {"Targa, grey", Reader::kTGA, {{"ppmtopgm"}, {"ppmtotga", "-mono", "-norle"}}, {{"tgatoppm"}}},
        {"WBMP", Reader::kWBMP, {to_bits[0], to_bits[1], {"pbmtowbmp"}}, {{"wbmptopbm"}}},
        {"icon, 32 bits", Reader::kICO, {{"pamtowinicon", "-truetransparent"}}, {{"winicontopam"}}},
        {"icon, 16 colours", Reader::kICO, {{"pnmquant", "16"}, {"pamtowinicon"}}, {{"winicontopam"}}},
    };
    const Bytes source = Source();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = Through(c.make, source);
        Job job{TMemoryStream(Copy(file))};
        ReadWith(c.reader, job);
        EXPECT_FALSE(job.Aborted());
        // Text samples may end in a line break.
        const ByteSpan rest = ByteSpan(file).subspan(job.stream.Position());
        EXPECT_TRUE(std::ranges::all_of(rest, [](uint8_t byte) { return std::isspace(byte); })) << rest.size();
        // Netpbm scales every maximum to full range; ours keeps 255 and 65535 exact and truncates the others.
        EXPECT_LE(LargestDifference(job.Result(), JudgedPixels("pnm", Through(c.judge, file))), 1);
    }
}

TEST(Netpbm, ReadsWhatWeWriteAsWeDo) {
    struct Case {
        const char* name;
        int bits, samples;
        Pipeline judge;
    };
    // Netpbm knows no Targa of one bit.
    const Case cases[] = {
        {"bitmap", 1, 1, {}},
        {"greymap", 8, 1, {}},
        {"pixmap", 8, 3, {}},
        {"pixmap, 16 bits", 16, 3, {}},
        {"PCX, bilevel", 1, 1, {{"pcxtoppm"}}},
        {"PCX, 16 colours", 4, 1, {{"pcxtoppm"}}},
        {"PCX, 256 colours", 8, 1, {{"pcxtoppm"}}},
        {"PCX, 24 bits", 8, 3, {{"pcxtoppm"}}},
        {"Targa, 256 colours", 8, 1, {{"tgatoppm"}}},
        {"Targa, 24 bits", 8, 3, {{"tgatoppm"}}},
        {"WBMP", 1, 1, {{"wbmptopbm"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        const int colors = c.bits == 1 ? 2 : c.bits == 4 ? 16 : c.samples == 1 ? 200 : 1000;
        // Greymaps are written as grey, so they start grey; black and white ones start as such.
        Job job{.bitmap = Patchwork(37, 11, colors)};
        if (name == "greymap") job.bitmap.ChangePixelFormat(ra8g), job.bitmap.ChangePixelFormat(ra24RGB);
        if (c.bits == 1) job.bitmap.ChangePixelFormat(ra1g);
        job.params.BitsPerSample = c.bits;
        job.params.SamplesPerPixel = c.samples;
        if (name.starts_with("PCX")) {
            WritePCXStream(job.stream, job.bitmap, job.params, job.progress);
        } else if (name.starts_with("Targa")) {
            job.params.TGACompressed = true;
            WriteTGAStream(job.stream, job.bitmap, job.params, job.progress);
        } else if (name == "WBMP") {
            WriteWBMPStream(job.stream, job.bitmap, job.progress);
        } else {
            WritePXMStream(job.stream, job.bitmap, job.params, job.progress);
        }
        ASSERT_FALSE(job.Aborted());
        Job back{TMemoryStream(Copy(job.stream.Data()))};
        ReadWith(name.starts_with("PCX")     ? Reader::kPCX
                 : name.starts_with("Targa") ? Reader::kTGA
                 : name == "WBMP"            ? Reader::kWBMP
                                             : Reader::kPXM,
                 back);
        ASSERT_FALSE(back.Aborted());
        EXPECT_EQ(JudgedPixels("pnm", Through(c.judge, job.stream.Data())), back.Result());
    }
}

}  // namespace
}  // namespace reelpost::image
