#include "image/codecs/dicom/dicom.h"

#include "image/codecs/ljpeg/lossless_jpeg.h"
#include "made_by_others.h"
#include "platform/base/byte_writer.h"
#include "platform/base/memory_stream.h"
#include "support/command.h"
#include "support/locations.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

using test::OutputOf;

/// A data set in explicit little-endian form, element by element.
class DataSet {
public:
    DataSet& Add(uint16_t group, uint16_t element, std::string_view vr, ByteSpan value) {
        out_.Write<uint16_t>(group);
        out_.Write<uint16_t>(element);
        out_.WriteText(vr);
        if (vr == "OB" || vr == "OW" || vr == "UT" || vr == "SQ" || vr == "UN") {
            out_.Write<uint16_t>(0);
            out_.Write<uint32_t>(value.size());
        } else {
            out_.Write<uint16_t>(value.size());
        }
        out_.WriteBytes(value);
        return *this;
    }
    DataSet& Text(uint16_t group, uint16_t element, std::string_view vr, std::string text) {
        if (text.size() % 2 != 0) text += vr == "UI" ? '\0' : ' ';
        return Add(group, element, vr, AsBytes(text));
    }
    /// Bytes as they stand, for item and delimitation tags.
    DataSet& Raw(std::string_view hex) {
        out_.WriteBytes(HexToBytes(hex));
        return *this;
    }
    DataSet& Short(uint16_t group, uint16_t element, uint16_t value) {
        ByteWriter bytes;
        bytes.Write<uint16_t>(value);
        return Add(group, element, "US", bytes.Data());
    }

    /// A part-10 file: the preamble, "DICM" and the file meta group, which names the transfer syntax.
    Bytes File(std::string_view syntax = "1.2.840.10008.1.2.1") const {
        DataSet meta;
        meta.Text(0x0002, 0x0010, "UI", std::string(syntax));
        return Joined({Bytes(128), AsBytes(std::string_view("DICM")), meta.out_.Data(), out_.Data()});
    }

private:
    ByteWriter out_;
};

struct Image {
    int width = 0, height = 0, frames = 1;
    int samples = 1, bits = 16;
    /// Bits stored, when fewer than those allocated.
    int stored = 0;
    bool is_signed = false;
    std::string photometric = "MONOCHROME2";
    std::string window_center, window_width, intercept = "0", slope = "1";
    /// Little-endian samples, frame after frame.
    Bytes pixels;
    /// Else a run-length frame, in one item.
    std::optional<Bytes> run_length;
};

Bytes DicomFile(const Image& image, const std::function<void(DataSet&)>& before_pixels = {}) {
    DataSet set;
    set.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7");
    set.Text(0x0008, 0x0018, "UI", "1.2.3.4.5");
    set.Text(0x0008, 0x0060, "CS", "OT");
    set.Short(0x0028, 0x0002, image.samples);
    set.Text(0x0028, 0x0004, "CS", image.photometric);
    if (image.samples == 3) set.Short(0x0028, 0x0006, 0);
    if (image.frames > 1) set.Text(0x0028, 0x0008, "IS", std::to_string(image.frames));
    set.Short(0x0028, 0x0010, image.height);
    set.Short(0x0028, 0x0011, image.width);
    set.Short(0x0028, 0x0100, image.bits);
    const int stored = image.stored != 0 ? image.stored : image.bits;
    set.Short(0x0028, 0x0101, stored);
    set.Short(0x0028, 0x0102, stored - 1);
    set.Short(0x0028, 0x0103, image.is_signed ? 1 : 0);
    if (!image.window_center.empty()) {
        set.Text(0x0028, 0x1050, "DS", image.window_center);
        set.Text(0x0028, 0x1051, "DS", image.window_width);
    }
    set.Text(0x0028, 0x1052, "DS", image.intercept);
    set.Text(0x0028, 0x1053, "DS", image.slope);
    if (before_pixels) before_pixels(set);
    if (!image.run_length) {
        set.Add(0x7FE0, 0x0010, image.bits == 16 ? "OW" : "OB", image.pixels);
        return set.File();
    }
    // Undefined length, an empty table of offsets, the frame's item and the end of the sequence.
    ByteWriter item;
    item.Write<uint32_t>(image.run_length->size());
    set.Raw("E07F1000 4F420000 FFFFFFFF FEFF00E0 00000000 FEFF00E0" + BytesToHex(item.Data()));
    set.Raw(BytesToHex(*image.run_length) + "FEFFDDE0 00000000");
    return set.File("1.2.840.10008.1.2.5");
}

/// Samples that use the whole range of `bits`, with runs and noise.
Bytes Samples(int count, int bits, uint32_t seed) {
    ByteWriter out;
    const uint32_t most = (1u << bits) - 1;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245 + 12345;
        const uint32_t value = i == 0 ? 0 : i == 1 ? most : (i / 7 % 3 == 0 ? (i / 21) * 977 : seed >> 8) & most;
        bits == 16 ? out.Write<uint16_t>(value) : out.Write<uint8_t>(value);
    }
    return out.Take();
}

Image Grey16(int width, int height, int frames = 1) {
    return {.width = width,
            .height = height,
            .frames = frames,
            .intercept = "-1024",
            .pixels = Samples(width * height * frames, 16, width)};
}

/// Samples as the reader leaves them: grey words, grey bytes, or red, green and blue bytes.
Bytes Decoded(const TRasterBitmap& image) {
    Bytes out;
    for (int y = 0; y < image.Height(); ++y) {
        const uint8_t* row = image.RowPointer(y);
        for (int x = 0; x < image.Width(); ++x) {
            if (image.PixelFormat() == ra16g) {
                const uint16_t word = reinterpret_cast<const uint16_t*>(row)[x];
                out.insert(out.end(), {uint8_t(word >> 8), uint8_t(word)});
            } else if (image.PixelFormat() == ra24RGB) {
                out.insert(out.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
            } else {
                out.push_back(row[x]);
            }
        }
    }
    return out;
}

/// What dcmtk shows of frame `frame`, grey with a window over the smallest and largest value, as big-endian samples.
/// This dcm2pnm has no JPEG decoder, so dcmtk's own decompressor goes first.
Bytes JudgedByDcmtk(const test::TempFolder& folder, Path file, const Image& image, int frame = 0) {
    const Path out = folder / "judged.pnm", plain = folder / "plain.dcm";
    if (test::RunCommand({"dcmdjpeg", file, plain}).status == 0) file = plain;
    std::vector<std::string> command{"dcm2pnm", "+F", std::to_string(frame + 1)};
    if (image.samples == 1) command.push_back("+Wm");
    if (image.bits > 8) command.insert(command.end(), {"+opn", "16"});
    command.insert(command.end(), {file.string(), out.string()});
    OutputOf(command);
    const std::string pnm = OutputOf({"convert-im6", out, "-depth", image.bits > 8 ? "16" : "8", "-endian", "MSB",
                                      image.samples == 3 ? "rgb:-" : "gray:-"});
    return Bytes(AsBytes(pnm).begin(), AsBytes(pnm).end());
}

int LargestSampleDifference(const Bytes& a, const Bytes& b, bool wide) {
    if (a.size() != b.size() || a.empty()) return 65536;
    int largest = 0;
    for (size_t i = 0; i < a.size(); i += wide ? 2 : 1) {
        const int x = wide ? a[i] << 8 | a[i + 1] : a[i], y = wide ? b[i] << 8 | b[i + 1] : b[i];
        largest = std::max(largest, std::abs(x - y));
    }
    return largest;
}

void Read(Job& job, int index = 0) {
    job.params.SetImageIndex(index);
    ReadDICOMStream(job.stream, job.params, job.bitmap, job.progress);
}

/// dcmtk's transcoders, by the transfer syntax that they write.
const std::vector<std::pair<std::string, std::vector<std::string>>> kTranscoders{
    {"explicit little endian", {}},
    {"implicit little endian", {"dcmconv", "+ti"}},
    {"explicit big endian", {"dcmconv", "+tb"}},
    {"run length", {"dcmcrle"}},
    {"lossless, first order", {"dcmcjpeg", "+e1"}},
    {"lossless, predictor 2", {"dcmcjpeg", "+el", "+sv", "2"}},
    {"lossless, predictor 3", {"dcmcjpeg", "+el", "+sv", "3"}},
    {"lossless, predictor 4", {"dcmcjpeg", "+el", "+sv", "4"}},
    {"lossless, predictor 5", {"dcmcjpeg", "+el", "+sv", "5"}},
    {"lossless, predictor 6", {"dcmcjpeg", "+el", "+sv", "6"}},
    {"lossless, predictor 7", {"dcmcjpeg", "+el", "+sv", "7"}},
    {"lossless, point transform", {"dcmcjpeg", "+el", "+sv", "1", "+pt", "2"}},
    {"baseline", {"dcmcjpeg", "+eb"}},
};

/// Writes `file` and answers it as the transcoder turns it.
Path Transcoded(const test::TempFolder& folder, ByteSpan file, std::vector<std::string> transcoder) {
    const Path source = folder.Write("source.dcm", AsText(file));
    if (transcoder.empty()) return source;
    const Path target = folder / "target.dcm";
    transcoder.insert(transcoder.end(), {source.string(), target.string()});
    OutputOf(transcoder);
    return target;
}

TEST(DICOM, ReadsEveryTransferSyntaxThatDcmtkWrites) {
    const test::TempFolder folder;
    // Samples of 12 stored bits with noise above them, unsigned and signed.
    Image overlaid = Grey16(37, 11);
    overlaid.stored = 12;
    Image overlaid_signed = overlaid;
    overlaid_signed.is_signed = true;
    const Image images[] = {
        Grey16(37, 11),
        overlaid,
        overlaid_signed,
        {.width = 37, .height = 11, .bits = 8, .pixels = Samples(37 * 11, 8, 5)},
        {.width = 37,
         .height = 11,
         .samples = 3,
         .bits = 8,
         .photometric = "RGB",
         .pixels = Samples(37 * 11 * 3, 8, 9)},
    };
    for (const Image& image : images) {
        for (const auto& [name, transcoder] : kTranscoders) {
            // Baseline coding takes 8-bit samples; dcmtk codes its colours as YCbCr, each side rounding its own way.
            if (name == "baseline" && image.bits > 8) continue;
            SCOPED_TRACE(testing::Message() << image.samples << " x " << image.bits << ", " << name);
            const Path file = Transcoded(folder, DicomFile(image), transcoder);
            const Bytes bytes = ReadFile(file);
            Job job{TMemoryStream(Copy(bytes))};
            Read(job);
            EXPECT_FALSE(job.Aborted());
            const int allowed = name == "baseline" && image.samples == 3 ? 2 : image.bits > 8 ? 1 : 0;
            EXPECT_LE(LargestSampleDifference(Decoded(job.bitmap), JudgedByDcmtk(folder, file, image), image.bits > 8),
                      allowed);
        }
    }
}

TEST(DICOM, DecodesTheFrameAskedFor) {
    const test::TempFolder folder;
    const Image image = Grey16(9, 4, 3);
    const std::vector<std::pair<std::string, std::vector<std::string>>> transcoders{
        {"uncompressed", {}},
        {"run length", {"dcmcrle"}},
        {"lossless, offset table", {"dcmcjpeg", "+e1"}},
        {"lossless, empty offset table", {"dcmcjpeg", "+e1", "-ot"}},
        {"lossless, small fragments", {"dcmcjpeg", "+e1", "-ot", "+fs", "1"}},
    };
    for (const auto& [name, transcoder] : transcoders) {
        const Path file = Transcoded(folder, DicomFile(image), transcoder);
        for (int index : {1, 5}) {
            SCOPED_TRACE(name + " " + std::to_string(index));
            Job job{TMemoryStream(ReadFile(file))};
            Read(job, index);
            EXPECT_FALSE(job.Aborted());
            EXPECT_EQ(job.params.ImageCount, 3);
            EXPECT_EQ(job.params.ImageIndex, std::min(index, 2));
            EXPECT_LE(LargestSampleDifference(Decoded(job.bitmap),
                                              JudgedByDcmtk(folder, file, image, std::min(index, 2)), true),
                      1);
        }
    }
}

/// Stored samples as the reader leaves them, for a one-row image of `samples`.
std::vector<int> Mapped(Image image, std::vector<int> samples) {
    image.width = int(samples.size());
    image.height = 1;
    ByteWriter pixels;
    for (int sample : samples) pixels.Write<uint16_t>(uint16_t(sample));
    image.pixels = pixels.Take();
    Job job{TMemoryStream(DicomFile(image))};
    Read(job);
    EXPECT_FALSE(job.Aborted());
    std::vector<int> out;
    const auto* row = reinterpret_cast<const uint16_t*>(job.bitmap.RowPointer(0));
    for (size_t i = 0; i < samples.size(); ++i) out.push_back(row[i]);
    return out;
}

TEST(DICOM, MapsGreysThroughRescaleWindowAndStretch) {
    // Values up to 40 - 0.5 - 199.5 = -160 go black, from 239 white.
    const Image windowed{.window_center = "40\\60", .window_width = "400", .intercept = "-1024"};
    EXPECT_EQ(Mapped(windowed, {0, 1024 - 160, 1024 + 40, 1024 + 239, 4000}),
              (std::vector<int>{0, 0, 32849, 65535, 65535}));
    // Negative values are lifted by what the most negative one needs, wherever it stands.
    const Image ct{.is_signed = true, .intercept = "0"};
    EXPECT_EQ(Mapped(ct, {100, 100, -100, 100, 300}), (std::vector<int>{32767, 32767, 0, 32767, 65535}));
    Image inverted = ct;
    inverted.photometric = "MONOCHROME1";
    EXPECT_EQ(Mapped(inverted, {100, -100, 300}), (std::vector<int>{65535 - 32767, 65535, 0}));
    // All samples alike.
    EXPECT_EQ(Mapped(Image{}, {7, 7}), (std::vector<int>{7, 7}));
}

TEST(DICOM, ReadsBareDataSetsAndParametersAlone) {
    const test::TempFolder folder;
    const Image image = Grey16(5, 3);
    const Path file = Transcoded(folder, DicomFile(image), {"dcmconv", "-F", "+ti"});
    const Bytes bytes = ReadFile(file);
    ASSERT_NE(AsText(bytes).substr(128, 4), "DICM");
    Job only{TMemoryStream(Copy(bytes)), Patchwork(2, 2, 2)};
    ReadDICOMStream(only.stream, only.params, only.bitmap, only.progress, true);
    EXPECT_FALSE(only.Aborted());
    EXPECT_EQ(std::tuple(only.params.Width, only.params.Height, only.params.BitsPerSample, only.params.ImageCount),
              std::tuple(5, 3, 16, 1));
    EXPECT_GT(only.params.DICOMTags.Count(), 10);
    EXPECT_EQ(only.Result(), PixelsOf(Patchwork(2, 2, 2)));

    Job job{TMemoryStream(Copy(bytes))};
    Read(job);
    EXPECT_FALSE(job.Aborted());
    EXPECT_EQ(Decoded(job.bitmap), JudgedByDcmtk(folder, file, image));
}

TEST(DICOM, LongElementsOfEveryKindKeepTheWalkInStep) {
    const Image image = Grey16(4, 2);
    const Bytes file = DicomFile(image, [](DataSet& set) {
        set.Add(0x0028, 0x3006, "UT", AsBytes(std::string(70000, 'x')));
        set.Add(0x0029, 0x0010, "UN", AsBytes(std::string_view("ab")));
        // An icon in a sequence and an item of undefined length, with its own size, depth and pixels.
        set.Raw("8800 0002 5351 0000 FFFFFFFF  FEFF 00E0 FFFFFFFF");
        set.Short(0x0028, 0x0010, 1).Short(0x0028, 0x0011, 3).Short(0x0028, 0x0100, 8).Short(0x0028, 0x0101, 8);
        set.Add(0x7FE0, 0x0010, "OB", HexToBytes("010203 00"));
        set.Raw("FEFF 0DE0 00000000  FEFF DDE0 00000000");
    });
    Job job{TMemoryStream(Copy(file))};
    Read(job);
    EXPECT_FALSE(job.Aborted());
    EXPECT_EQ(job.bitmap.Size(), (TSize{4, 2}));
    EXPECT_EQ(job.bitmap.PixelFormat(), ra16g);
    EXPECT_EQ(job.params.BitsPerSample, 16);
    const auto& tags = job.params.DICOMTags.Tags();
    const auto text = std::ranges::find_if(tags, [](const TRasterDICOMTag& tag) { return tag.Element == 0x3006; });
    ASSERT_NE(text, tags.end());
    EXPECT_EQ(text->Data.size(), 70000u);
}

TEST(DICOM, RefusesWhatItCannotDecode) {
    const test::TempFolder folder;
    const Image grey = Grey16(6, 3);
    Image deep = grey;
    deep.bits = 32;
    deep.pixels = Bytes(6 * 3 * 4);
    const Bytes plain = DicomFile(grey);
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"JPEG-LS", ReadFile(Transcoded(folder, plain, {"dcmcjpls"}))},
        {"32-bit samples", DicomFile(deep)},
        {"cut pixels", Bytes(plain.begin(), plain.end() - 5)},
        {"no pixels", Bytes(plain.begin(), plain.end() - 6 * 3 * 2 - 12)},
        {"frame count not a number", DicomFile(grey, [](DataSet& set) { set.Text(0x0028, 0x0008, "IS", "x"); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job{TMemoryStream(Copy(c.file))};
        Read(job);
        EXPECT_TRUE(job.Aborted());
    }
    EXPECT_TRUE(IsDICOMStream(*std::make_unique<TMemoryStream>(Copy(plain))));
}

// A frame whose bytes cannot hold it is refused before its image is made: run-length segments that share one run,
// and samples that a pixel element only claims.
TEST(DICOM, RefusesAFrameItsBytesCannotHoldBeforeMakingIt) {
    const Image colour{.width = 5792, .height = 5792, .samples = 3, .bits = 8, .photometric = "RGB"};
    Image shared = colour;
    // Three segments at the same offset, of a run of 128 zeros.
    shared.run_length = HexToBytes("03000000 40000000 40000000 40000000" + std::string(2 * 48, '0') + "8100");
    Image claimed = colour;
    claimed.pixels = Bytes(10);
    Bytes claimed_file = DicomFile(claimed);
    Store<uint32_t>(&claimed_file[claimed_file.size() - 14], 5792 * 5792 * 3);
    const test::TempFolder folder;
    for (const auto& [name, file] : {std::pair{"run length", DicomFile(shared)}, {"claimed", claimed_file}}) {
        SCOPED_TRACE(name);
        // dcmtk refuses them too.
        EXPECT_NE(test::RunCommand(
                      {"dcm2pnm", folder.Write("frame.dcm", AsText(file)).string(), (folder / "frame.pnm").string()})
                      .status,
                  0);
        Job job{TMemoryStream(Copy(file))};
        test::ExpectCostWithin(CostOf([&] { Read(job); }), 100 << 20, 1);
        EXPECT_TRUE(job.Aborted());
        EXPECT_TRUE(job.bitmap.HasNoImage());
    }
    // The same segments apart, each long enough, make the picture.
    Image apart{.width = 64, .height = 2, .samples = 3, .bits = 8, .photometric = "RGB"};
    apart.run_length = HexToBytes("03000000 40000000 42000000 44000000" + std::string(2 * 48, '0') + "81108120 8130");
    Job job{TMemoryStream(DicomFile(apart))};
    Read(job);
    EXPECT_FALSE(job.Aborted());
    EXPECT_EQ(job.bitmap.GetPixelRGB(63, 1), MakeRGB(0x10, 0x20, 0x30));
}

TEST(DICOM, ReadsTheSamplesAsDcmtkDoes) {
    const test::TempFolder folder;
    for (const Path& path : test::SampleFiles("dicom")) {
        SCOPED_TRACE(path.filename().string());
        Job job{TMemoryStream(ReadFile(path))};
        Read(job);
        EXPECT_FALSE(job.Aborted());
        const Image shape{.samples = job.bitmap.PixelFormat() == ra24RGB ? 3 : 1,
                          .bits = job.bitmap.PixelFormat() == ra16g ? 16 : 8};
        EXPECT_LE(LargestSampleDifference(Decoded(job.bitmap), JudgedByDcmtk(folder, path, shape), shape.bits > 8), 1);
    }
}

TEST(LosslessJPEG, AStreamCutShortIsNoImage) {
    const test::TempFolder folder;
    const Bytes file = ReadFile(Transcoded(folder, DicomFile(Grey16(40, 30)), {"dcmcjpeg", "+e1"}));
    const std::string_view text = AsText(file);
    const size_t start = text.find("\xFF\xD8"), end = text.rfind("\xFF\xD9");
    ASSERT_TRUE(start != std::string_view::npos && end != std::string_view::npos);
    const Bytes whole(file.begin() + start, file.begin() + end + 2);
    for (size_t size : {whole.size(), whole.size() * 3 / 5}) {
        TMemoryStream stream(Bytes(whole.begin(), whole.begin() + size));
        TRasterBitmap target(40, 30, ra16g);
        EXPECT_EQ(DecodeLosslessJPEG(stream, target, stream.Size()), size == whole.size()) << size;
    }
}

TEST(LosslessJPEG, RefusesShortAndOtherStreams) {
    TRasterBitmap target(4, 4, ra8g);
    TMemoryStream short_stream(HexToBytes("FFD8 FFC3 0011 08 0004 0004 01 011100 FFD9"));
    EXPECT_FALSE(DecodeLosslessJPEG(short_stream, target, short_stream.Size()));
    // Three codes of one bit.
    TMemoryStream crowded(
        HexToBytes("FFD8 FFC3 000B 08 0004 0004 01 011100 FFC4 0017 00 0300000000000000 0000000000000000"
                   "000102 FFDA 0008 01 0100 01 00 00 00000000000000000000"));
    EXPECT_FALSE(DecodeLosslessJPEG(crowded, target, crowded.Size()));
    // A baseline frame is no lossless one.
    TMemoryStream baseline(MadeByMagick(Patchwork(4, 4, 9), {"-colorspace", "gray"}, "jpeg"));
    EXPECT_FALSE(DecodeLosslessJPEG(baseline, target, baseline.Size()));
}

}  // namespace
}  // namespace reelpost::image
