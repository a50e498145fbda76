#include "platform/graphics/metafile.h"

#include "platform/base/byte_reader.h"
#include "platform/base/rounding.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/emf_fields.h"
#include "platform/graphics/emf_records.h"
#include "platform/graphics/emf_writer.h"
#include "platform/graphics/metafile_player.h"
#include "platform/graphics/wmf_conversion.h"

namespace reelpost::inline platform {
namespace {

/// What a record of the header's size claims must fit in the file; no metafile is near this.
constexpr size_t kMaxDescriptionCharacters = 1 << 16;

[[noreturn]] void Invalid() { throw EInvalidGraphic("Metafile is not valid"); }

/// An inclusive stretch of the frame; none when it runs backwards.
int FrameLength(int first, int last) {
    return int(std::clamp<int64_t>(int64_t(last) - first + 1, 0, std::numeric_limits<int>::max()));
}

/// Hundredths of a millimetre, in pixels of a device of that many pixels to that many millimetres.
int ToPixels(int hundredths, int pixels, int millimeters) {
    const double value = std::round(double(hundredths) * pixels / (double(millimeters) * 100));
    return int(std::clamp(value, 0.0, double(std::numeric_limits<int>::max())));
}

}  // namespace

EmfHeader ReadEmfHeader(ByteSpan record) try {
    ByteReader in(record);
    if (in.Read<uint32_t>() != EMR_HEADER) Invalid();
    const uint32_t size = in.Read<uint32_t>();
    if (size < 88 || size > record.size()) Invalid();
    EmfHeader header;
    header.Bounds = ReadRect(in);
    header.Frame = ReadRect(in);
    if (in.Read<uint32_t>() != kEmfSignature) Invalid();
    in.Skip(4);  // version
    header.Bytes = in.Read<uint32_t>();
    header.Records = in.Read<uint32_t>();
    header.Handles = in.Read<uint16_t>();
    in.Skip(2);
    const uint32_t characters = in.Read<uint32_t>();
    const uint32_t description_offset = in.Read<uint32_t>();
    in.Skip(4);  // palette entries
    header.Device = {in.Read<int32_t>(), in.Read<int32_t>()};
    header.Millimeters = {in.Read<int32_t>(), in.Read<int32_t>()};
    // A reference device of no size, or of one beyond any screen, stands for the usual one.
    constexpr int kLargest = 1 << 20;
    auto unusable = [](TSize size) {
        return size.Width <= 0 || size.Height <= 0 || size.Width > kLargest || size.Height > kLargest;
    };
    if (unusable(header.Device) || unusable(header.Millimeters)) {
        header.Device = kReferencePixels;
        header.Millimeters = kReferenceMillimeters;
    }
    if (characters && characters < kMaxDescriptionCharacters && description_offset >= 88 &&
        uint64_t(description_offset) + uint64_t(characters) * 2 <= size) {
        ByteReader text(record.subspan(description_offset, size_t(characters) * 2));
        for (uint32_t i = 0; i < characters; ++i) header.Description.push_back(char16_t(text.Read<uint16_t>()));
    }
    return header;
} catch (const EReadError&) {
    Invalid();
}

std::vector<size_t> SplitEmfRecords(ByteSpan emf) {
    std::vector<size_t> offsets;
    size_t position = 0;
    while (position < emf.size()) {
        if (emf.size() - position < 8) Invalid();
        const uint32_t type = Load<uint32_t>(&emf[position], std::endian::little);
        const uint32_t size = Load<uint32_t>(&emf[position + 4], std::endian::little);
        if (size < 8 || size % 4 != 0 || size > emf.size() - position) Invalid();
        if (offsets.empty() && type != EMR_HEADER) Invalid();
        offsets.push_back(position);
        position += size;
        if (type == EMR_EOF) break;
    }
    if (offsets.empty()) Invalid();
    return offsets;
}

TMetafile::TMetafile(Bytes emf) { Adopt(std::move(emf)); }

void TMetafile::Adopt(Bytes emf) {
    std::vector<size_t> offsets = SplitEmfRecords(emf);
    header_ = ReadEmfHeader(ByteSpan(emf).subspan(0, Load<uint32_t>(&emf[4], std::endian::little)));
    emf_ = std::move(emf);
    offsets_ = std::move(offsets);
}

void TMetafile::Assign(const TPersistent& source) {
    if (const auto* other = dynamic_cast<const TMetafile*>(&source)) {
        *this = *other;
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

ByteSpan TMetafile::Record(size_t index) const {
    const size_t offset = offsets_.at(index);
    return ByteSpan(emf_).subspan(offset, Load<uint32_t>(&emf_[offset + 4], std::endian::little));
}

int TMetafile::MMWidth() const { return FrameLength(header_.Frame.Left, header_.Frame.Right); }
int TMetafile::MMHeight() const { return FrameLength(header_.Frame.Top, header_.Frame.Bottom); }

// The screen has 96 dots per inch, whatever device the metafile was recorded for.
int TMetafile::Width() const { return Empty() ? 0 : ToPixels(MMWidth(), kPixelsPerInch * 10, 254); }
int TMetafile::Height() const { return Empty() ? 0 : ToPixels(MMHeight(), kPixelsPerInch * 10, 254); }

void TMetafile::Draw(TCanvas& canvas, const TRect& rect) const {
    if (Empty()) return;
    TMetafilePlayer player(*this, canvas, rect);
    player.PlayAll();
}

void TMetafile::LoadFromStream(TStream& stream) {
    Bytes bytes = stream.ReadToEnd();
    if (IsEmfData(bytes)) {
        Adopt(std::move(bytes));
        wmf_.clear();
        enhanced_ = true;
    } else if (IsWmfData(bytes)) {
        Adopt(ConvertWmfToEmf(bytes));
        wmf_ = std::move(bytes);
        enhanced_ = false;
    } else {
        Invalid();
    }
    Changed();
}

void TMetafile::SaveToStream(TStream& stream) const {
    const Bytes& bytes = enhanced_ ? emf_ : wmf_;
    stream.WriteBuffer(bytes.data(), bytes.size());
}

}  // namespace reelpost::inline platform
