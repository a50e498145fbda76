#include <cctype>

#include "image/codecs/common/codec_streams.h"
#include "image/codecs/common/read_target.h"
#include "image/codecs/dicom/dicom.h"
#include "image/codecs/dicom/dicom_dictionary.h"
#include "image/codecs/dicom/dicom_pixels.h"
#include "image/core/pixels/bits.h"
#include "image/core/support/decimal_text.h"
#include "platform/base/byte_reader.h"
#include "platform/base/text.h"

namespace reelpost::image {
namespace {

using namespace dicom;

constexpr int64_t kPreambleSize = 128;
constexpr uint32_t kUndefinedLength = 0xFFFFFFFF;
constexpr uint16_t kFileMetaGroup = 0x0002, kImageGroup = 0x0028, kItemGroup = 0xFFFE;
constexpr uint16_t kPixelDataGroup = 0x7FE0, kPixelDataElement = 0x0010;
constexpr uint16_t kItemDelimitation = 0xE00D, kSequenceDelimitation = 0xE0DD;

/// The representations whose explicit form has two reserved bytes and a 32-bit length.
bool HasLongLength(std::string_view vr) {
    constexpr std::string_view kLong[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV", "UC", "UN", "UR", "UT", "UV"};
    return std::ranges::find(kLong, vr) != std::end(kLong);
}

int ValueSize(std::string_view vr) {
    if (vr == "SS" || vr == "US") return 2;
    if (vr == "UL" || vr == "SL" || vr == "FL") return 4;
    if (vr == "FD") return 8;
    return 1;
}

std::string_view Trimmed(std::string_view text) {
    const size_t end = text.find_last_not_of(std::string_view(" \0", 2));
    const size_t start = text.find_first_not_of(' ');
    return end == std::string_view::npos || start > end ? std::string_view() : text.substr(start, end - start + 1);
}

/// The first of several decimal values.
double DecimalValue(std::string_view text) {
    return StrToFloatAnySeparator(Trimmed(text.substr(0, text.find('\\'))), -1);
}

struct Element {
    uint16_t group = 0, element = 0;
    std::string vr;
    uint32_t length = 0;
};

class DataSetReader {
public:
    DataSetReader(TStream& in, TIOParamsVals& params, TProgressRecord& progress, bool params_only)
        : in_(in), params_(params), progress_(progress), params_only_(params_only) {}

    /// Answers whether the walk reached the pixel data.
    bool Walk(TRasterBitmap& target) {
        SkipPreamble();
        while (in_.Remaining() >= 8 && !progress_.Aborted()) {
            const Element element = ReadElementHeader();
            if (element.group == kPixelDataGroup && element.element == kPixelDataElement && depth_ == 0) {
                ReportImage();
                if (!params_only_) DecodePixelData(in_, element.length, image_, params_, target, progress_);
                return true;
            }
            if (element.group == kItemGroup &&
                (element.element == kItemDelimitation || element.element == kSequenceDelimitation)) {
                depth_ = std::max(0, depth_ - 1);
                params_.DICOMTags.AddTag(element.group, element.element, element.vr);
                continue;
            }
            if (element.length == kUndefinedLength) {
                // A sequence or item whose end is marked: its elements follow.
                ++depth_;
                params_.DICOMTags.AddTag(element.group, element.element, element.vr);
                continue;
            }
            if (element.length > in_.Remaining()) {
                progress_.Abort();
                return false;
            }
            const Bytes value = in_.ReadBytes(element.length);
            HandleValue(element, value);
        }
        return false;
    }

private:
    void SkipPreamble() {
        const int64_t start = in_.Position();
        char magic[4] = {};
        if (in_.Remaining() >= kPreambleSize + 4) {
            in_.Seek(kPreambleSize, soCurrent);
            in_.ReadBuffer(magic, 4);
        }
        if (std::string_view(magic, 4) != "DICM") in_.SetPosition(start);
    }

    bool Swapped(uint16_t group) const { return !image_.little_endian && group != kFileMetaGroup; }

    uint16_t Read16(bool swapped) { return in_.ReadValue<uint16_t>(swapped ? std::endian::big : std::endian::little); }
    uint32_t Read32(bool swapped) { return in_.ReadValue<uint32_t>(swapped ? std::endian::big : std::endian::little); }

    Element ReadElementHeader() {
        Element element;
        const uint16_t group = in_.ReadValue<uint16_t>(), number = in_.ReadValue<uint16_t>();
        const bool swapped = Swapped(group);
        element.group = swapped ? ByteSwap16(group) : group;
        element.element = swapped ? ByteSwap16(number) : number;
        element.vr = FindValueRepresentation(element.group, element.element);
        char given[2];
        in_.ReadBuffer(given, 2);
        const std::string_view file_vr(given, 2);
        const bool looks_explicit = std::isupper(uint8_t(given[0])) && std::isupper(uint8_t(given[1]));
        // Once the file says its representations are implicit, letters in a length do not count.
        const bool is_explicit =
            element.group == kFileMetaGroup || (looks_explicit && image_.transfer_syntax != kImplicitLittleEndian);
        if (is_explicit && element.vr != "!!") {
            if (element.vr == "xs") element.vr = file_vr;
            if (HasLongLength(file_vr)) {
                in_.Seek(2, soCurrent);
                element.length = Read32(swapped);
            } else {
                element.length = Read16(swapped);
            }
        } else {
            in_.Seek(-2, soCurrent);
            element.length = Read32(swapped);
        }
        return element;
    }

    void HandleValue(const Element& element, const Bytes& value) {
        const int size = ValueSize(element.vr);
        const size_t count = value.size() / size;
        const bool swapped = Swapped(element.group);
        std::optional<uint32_t> number;
        if (count == 1 && (size == 1 || size == 2 || size == 4)) {
            ByteReader in(value, swapped ? std::endian::big : std::endian::little);
            number = size == 1 ? in.Read<uint8_t>() : size == 2 ? in.Read<uint16_t>() : in.Read<uint32_t>();
        }
        params_.DICOMTags.AddTag(element.group, element.element, element.vr, ByteSpan(value).first(count * size));
        const std::string_view text = AsText(value);
        if (element.group == kFileMetaGroup && element.element == 0x0010) {
            image_.transfer_syntax = Trimmed(text.substr(0, text.find('\0')));
            if (image_.transfer_syntax == kExplicitBigEndian) image_.little_endian = false;
        }
        // An icon inside a sequence has attributes of its own.
        if (element.group == kImageGroup && depth_ == 0)
            HandleImageAttribute(element.element, number.value_or(0), text);
    }

    void HandleImageAttribute(uint16_t element, uint32_t number, std::string_view text) {
        ImageAttributes& image = image_;
        switch (element) {
            case 0x0002: image.samples = int(number); break;
            case 0x0004: image.photometric = Trimmed(text); break;
            case 0x0006: image.planar = int(number); break;
            case 0x0008: {
                const std::optional<int64_t> frames = TryStrToInt64(std::string(Trimmed(text)));
                if (!frames) progress_.Abort();
                image.frames = int(std::clamp<int64_t>(frames.value_or(1), 0, INT32_MAX));
                break;
            }
            case 0x0010: image.rows = int(number); break;
            case 0x0011: image.columns = int(number); break;
            case 0x0100:
                image.bits_allocated = int(number);
                if (image.bits_stored == 0) image.bits_stored = int(number);
                break;
            case 0x0101:
                image.bits_stored = int(number);
                if (image.bits_allocated == 0) image.bits_allocated = int(number);
                break;
            case 0x0103: image.mapping.is_signed = number == 1; break;
            case 0x1050: {
                const double center = DecimalValue(text);
                image.mapping.window_center = center == 0 ? -1 : center;
                break;
            }
            case 0x1051: image.mapping.window_width = DecimalValue(text); break;
            case 0x1052: image.mapping.intercept = DecimalValue(text); break;
            case 0x1053: image.mapping.slope = DecimalValue(text); break;
            default: break;
        }
    }

    void ReportImage() {
        params_.BitsPerSample = image_.bits_stored;
        params_.SamplesPerPixel = image_.samples;
        params_.Width = image_.columns;
        params_.Height = image_.rows;
        params_.SetImageCount(image_.frames);
    }

    TStream& in_;
    TIOParamsVals& params_;
    TProgressRecord& progress_;
    const bool params_only_;
    ImageAttributes image_;
    /// How many sequences and items of undefined length the walk is inside.
    int depth_ = 0;
};

}  // namespace

bool IsDICOMStream(TStream& stream) {
    const PositionRestorer restore(stream);
    if (stream.Remaining() < kPreambleSize + 4) return false;
    stream.Seek(kPreambleSize, soCurrent);
    char magic[4];
    return stream.Read(magic, 4) == 4 && std::string_view(magic, 4) == "DICM";
}

void ReadDICOMStream(TStream& stream, TIOParamsVals& params, TRasterBitmap& bitmap, TProgressRecord& progress,
                     bool params_only) {
    ReadAhead in(stream);
    // A platform bitmap cannot hold grey samples, so they are decoded apart.
    std::optional<TRasterBitmap> work;
    if (bitmap.Location() == raTBitmap) work.emplace();
    TRasterBitmap& target = work ? *work : bitmap;
    bool found = false;
    try {
        found = DataSetReader(in, params, progress, params_only).Walk(target);
    } catch (const EReadError&) {
        progress.Abort();
    }
    if (!found && !params_only) progress.Abort();
    if (work && !work->HasNoImage()) {
        if (work->PixelFormat() != ra1g) work->ChangePixelFormat(ra24RGB);
        bitmap.Assign(*work);
    }
}

}  // namespace reelpost::image
