#include "image/core/color/icc_profile.h"

#include <algorithm>

#include "platform/base/byte_reader.h"

namespace reelpost::image {
namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kTagEntrySize = 12;
constexpr uint32_t kMaxTags = 1000;
constexpr size_t kTextLimit = 1000;

/// The zero-terminated text at `offset`; empty when it is unreasonably long.
std::string TextAt(ByteSpan profile, size_t offset) {
    if (offset >= profile.size()) return {};
    std::string_view text = AsText(profile).substr(offset, kTextLimit);
    text = text.substr(0, text.find('\0'));
    return std::string(text.size() < kTextLimit ? text : "");
}

constexpr uint16_t Widen(uint8_t byte) { return byte * 257; }

template <std::endian kOrder>
ColorCell ReadWords(const uint8_t* p) {
    return {Load<uint16_t>(p, kOrder), Load<uint16_t>(p + 2, kOrder), Load<uint16_t>(p + 4, kOrder)};
}
ColorCell ReadTriple(const uint8_t* p) { return {Widen(p[0]), Widen(p[1]), Widen(p[2])}; }
ColorCell ReadBGR(const uint8_t* p) { return {Widen(p[2]), Widen(p[1]), Widen(p[0])}; }
ColorCell ReadCMYK(const uint8_t* p) { return {Widen(~p[0]), Widen(~p[1]), Widen(~p[2]), Widen(~p[3])}; }
ColorCell ReadInk(const uint8_t* p) { return {Widen(p[0]), Widen(p[1]), Widen(p[2]), Widen(p[3])}; }
ColorCell ReadLab(const uint8_t* p) { return {Widen(p[0]), Widen(p[1] + 128), Widen(p[2] + 128)}; }
ColorCell ReadGray(const uint8_t* p) { return {Widen(p[0])}; }

void WriteBGR(const ColorCell& cell, uint8_t* p) {
    for (int i = 0; i < 3; ++i) p[i] = cell[2 - i] >> 8;
}
void WriteCMYK(const ColorCell& cell, uint8_t* p) {
    for (int i = 0; i < 4; ++i) p[i] = 255 - (cell[i] >> 8);
}

struct PixelLayout {
    ColorSpace space;
    size_t size;
    ColorCell (*read)(const uint8_t*);
    void (*write)(const ColorCell&, uint8_t*) = nullptr;
};

/// By `TColorModel`.
constexpr PixelLayout kLayouts[] = {
    {ColorSpace::kRGB, 3, ReadTriple},
    {ColorSpace::kRGB, 3, ReadBGR, WriteBGR},
    {ColorSpace::kCMYK, 4, ReadCMYK, WriteCMYK},
    {ColorSpace::kCMYK, 4, ReadInk},
    {ColorSpace::kLab, 3, ReadLab},
    {ColorSpace::kGray, 1, ReadGray},
    {ColorSpace::kRGB, 6, ReadWords<std::endian::little>},
    {ColorSpace::kRGB, 6, ReadWords<std::endian::big>},
    {ColorSpace::kThreeChannel, 3, ReadTriple},
};

void TranslatePixels(const ColorTransform& transform, const PixelLayout& from, const PixelLayout& to,
                     const uint8_t* input, uint8_t* output, size_t count) {
    std::vector<ColorCell> cells(count);
    for (size_t i = 0; i < count; ++i) cells[i] = from.read(input + i * from.size);
    transform.Translate(cells);
    for (size_t i = 0; i < count; ++i) to.write(cells[i], output + i * to.size);
}

}  // namespace

TRasterICC& TRasterICC::operator=(const TRasterICC& other) {
    Assign(other);
    return *this;
}

void TRasterICC::LoadFromBuffer(ByteSpan bytes) {
    Bytes copy(bytes.begin(), bytes.end());
    Clear();
    bytes_ = std::move(copy);
    OpenProfile();
}

void TRasterICC::LoadSRGBProfile() {
    Clear();
    is_srgb_ = true;
    OpenProfile();
}

void TRasterICC::Assign(const TRasterICC& source) {
    source.is_srgb_ ? LoadSRGBProfile() : LoadFromBuffer(source.bytes_);
}

void TRasterICC::Clear() {
    CloseProfile();
    bytes_.clear();
    copyright_.clear();
    description_.clear();
    is_srgb_ = false;
    Applied = false;
}

void TRasterICC::SaveToStream(TStream& stream, bool raw) const {
    if (!raw) stream.WriteValue<uint32_t>(bytes_.size());
    stream.WriteBytes(bytes_);
}

void TRasterICC::OpenProfile() {
    profile_ = is_srgb_ ? ColorProfile::OpenSRGB() : ColorProfile::Open(bytes_);
    ParseTextTags();
}

void TRasterICC::CloseProfile() {
    FreeTransform();
    profile_.reset();
}

void TRasterICC::FreeTransform() {
    if (transform_) Applied = true;
    transform_.reset();
    transform_settings_ = {};
}

bool TRasterICC::TransformPixels(const TRasterICC& target, TColorModel input_model, TColorModel output_model,
                                 int intent, int flags, const uint8_t* input, uint8_t* output, size_t count) {
    if (input_model >= std::size(kLayouts) || output_model >= std::size(kLayouts)) return false;
    const PixelLayout& from = kLayouts[input_model];
    const PixelLayout& to = kLayouts[output_model];
    if (!to.write || !HasProfile() || !target.HasProfile()) return false;

    const TransformSettings settings{target.profile_, input_model, output_model, intent, flags};
    if (!transform_ || settings != transform_settings_) {
        FreeTransform();
        transform_ = ColorTransform::Create(*profile_, from.space, *target.profile_, to.space);
        if (!transform_) return false;
        transform_settings_ = settings;
    }
    TranslatePixels(*transform_, from, to, input, output, count);
    return true;
}

void TRasterICC::ParseTextTags() {
    copyright_.clear();
    description_.clear();
    if (bytes_.size() < kHeaderSize + sizeof(uint32_t)) return;
    ByteReader in(bytes_, std::endian::big);
    in.Skip(kHeaderSize);
    const auto tag_count = in.Read<uint32_t>();
    if (tag_count > kMaxTags) return;

    for (uint32_t i = 0; i < tag_count && in.Remaining() >= kTagEntrySize; ++i) {
        const std::string_view signature = in.ReadText(4);
        const size_t offset = in.Read<uint32_t>();
        const size_t size = in.Read<uint32_t>();
        if (offset > bytes_.size() || size > bytes_.size()) return;
        if (size >= kTextLimit) continue;
        // Both start with a type and a reserved word; a description then gives its length.
        if (signature == "cprt") copyright_ = TextAt(bytes_, offset + 8);
        if (signature == "desc") description_ = TextAt(bytes_, offset + 12);
    }
}

}  // namespace reelpost::image
