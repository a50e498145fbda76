#include "image/codecs/tiff/tiff_entry_list.h"

#include <algorithm>

#include "platform/base/rounding.h"

namespace reelpost::image {

TIFFRational FloatToRational(double value) {
    constexpr double kLargestNumerator = 2'147'483'640;
    int32_t denominator = 1'000'000;
    while (denominator * std::abs(value) > kLargestNumerator) denominator /= 10;
    return {Round(denominator * value), denominator};
}

void WriteTIFFEntry(ByteWriter& out, const TTIFFEntry& entry) {
    out.Write<uint16_t>(entry.Tag);
    out.Write<uint16_t>(entry.Type);
    out.Write<uint32_t>(entry.Count);
    out.Write<uint32_t>(entry.Value);
}

uint32_t TIFFOffsetOf(TStream& stream) {
    const int64_t position = stream.Position();
    if (!std::in_range<uint32_t>(position)) throw EWriteError("The TIFF file is too large");
    return position;
}

uint32_t TIFFEntryList::AlignTIFFStream() {
    if (stream_.Position() % 2 != 0) stream_.WriteValue<uint8_t>(0);
    return TIFFOffsetOf(stream_);
}

void TIFFEntryList::Add(uint16_t tag, TTIFFFieldType type, ByteSpan values) {
    const size_t size = TIFFFieldSize(type);
    TTIFFEntry entry{tag, type, uint32_t((values.size() + size - 1) / size)};
    if (values.size() <= kTIFFInlineSize) {
        for (size_t i = 0; i < values.size(); ++i) entry.Value |= uint32_t{values[i]} << 8 * i;
    } else {
        entry.Value = AlignTIFFStream();
        stream_.WriteBytes(values);
        stream_.WriteBytes(Bytes(entry.Count * size - values.size()));
    }
    entries_.push_back(entry);
}

void TIFFEntryList::AddUnlessEmpty(uint16_t tag, TTIFFFieldType type, ByteSpan values) {
    if (!values.empty()) Add(tag, type, values);
}

void TIFFEntryList::AddTIFFShorts(uint16_t tag, std::span<const uint16_t> values) {
    ByteWriter out;
    for (const uint16_t value : values) out.Write<uint16_t>(value);
    Add(tag, ttShort, out.Data());
}

void TIFFEntryList::AddTIFFLongs(uint16_t tag, std::span<const uint32_t> values) {
    ByteWriter out;
    for (const uint32_t value : values) out.Write<uint32_t>(value);
    Add(tag, ttLong, out.Data());
}

void TIFFEntryList::AddTIFFRationals(uint16_t tag, std::span<const TIFFRational> values, TTIFFFieldType type) {
    ByteWriter out;
    for (const TIFFRational& value : values) {
        out.Write<int32_t>(value.Numerator);
        out.Write<int32_t>(value.Denominator);
    }
    Add(tag, type, out.Data());
}

void TIFFEntryList::AddTIFFAscii(uint16_t tag, const std::string& text) {
    AddUnlessEmpty(tag, ttAscii, AsBytes({text.c_str(), text.size() + (text.size() > kTIFFInlineSize)}));
}

void TIFFEntryList::AddTIFFAsciiInline(uint16_t tag, std::string_view text) {
    Add(tag, ttAscii, AsBytes(text.substr(0, kTIFFInlineSize)));
}

void TIFFEntryList::AddTIFFWideText(uint16_t tag, std::u16string_view text) {
    if (text.empty()) return;
    ByteWriter out;
    for (const char16_t unit : text) out.Write<uint16_t>(unit);
    out.Write<uint16_t>(0);
    Add(tag, ttByte, out.Data());
}

uint32_t TIFFEntryList::WriteDirectory(uint32_t next_directory) {
    std::ranges::sort(entries_, {}, &TTIFFEntry::Tag);
    ByteWriter out;
    out.Write<uint16_t>(entries_.size());
    for (const TTIFFEntry& entry : entries_) WriteTIFFEntry(out, entry);
    out.Write<uint32_t>(next_directory);
    const uint32_t offset = AlignTIFFStream();
    stream_.WriteBytes(out.Data());
    return offset;
}

}  // namespace reelpost::image
