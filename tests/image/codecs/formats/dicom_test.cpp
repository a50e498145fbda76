#include "image/codecs/dicom/dicom.h"

#include "image/codecs/ljpeg/lossless_jpeg.h"
#include "made_by_others.h"
#include "platform/base/byte_writer.h"
#include "platform/base/memory_stream.h"
#include "support/command.h"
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
    DataSet& Short(uint16_t group, uint16_t element, uint16_t value) {
        ByteWriter bytes;
        bytes.Write<uint16_t>(value);
        return Add(group, element, "US", bytes.Data());
    }

    /// A part-10 file: the preamble, "DICM" and the file meta group, which names explicit little-endian data.
    Bytes File() const {
        DataSet meta;
        meta.Text(0x0002, 0x0010, "UI", "1.2.840.10008.1.2.1");
        return Joined({Bytes(128), AsBytes(std::string_view("DICM")), meta.out_.Data(), out_.Data()});
    }

private:
    ByteWriter out_;
};

struct Image {
    int width = 0, height = 0, frames = 1;
    int samples = 1, bits = 16;
    bool is_signed = false;
    std::string photometric = "MONOCHROME2";
    std::string window_center, window_width, intercept = "0", slope = "1";
    /// Little-endian samples, frame after frame.
    Bytes pixels;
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
    set.Short(0x0028, 0x0101, image.bits);
    set.Short(0x0028, 0x0102, image.bits - 1);
    set.Short(0x0028, 0x0103, image.is_signed ? 1 : 0);
    if (!image.window_center.empty()) {
        set.Text(0x0028, 0x1050, "DS", image.window_center);
        set.Text(0x0028, 0x1051, "DS", image.window_width);
    }
    set.Text(0x0028, 0x1052, "DS", image.intercept);
    set.Text(0x0028, 0x1053, "DS", image.slope);
    if (before_pixels) before_pixels(set);
    set.Add(0x7FE0, 0x0010, image.bits == 16 ? "OW" : "OB", image.pixels);
    return set.File();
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
    const Image images[] = {
        Grey16(37, 11),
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

}  // namespace
}  // namespace reelpost::image
