#include "image/codecs/tiff/tiff_directory.h"

#include <algorithm>
#include <unordered_set>

namespace reelpost::image {
namespace {

constexpr uint32_t kLongestText = (1 << 20) - 1;

/// 0 when the entries are not all there.
size_t EntryCountAt(const TIFFFile& file, uint32_t offset) {
    const Bytes field = file.ReadAt(offset, 2);
    if (offset == 0 || field.size() < 2) return 0;
    const size_t count = Load<uint16_t>(field.data(), file.Order);
    return 2 + count * kTIFFEntrySize <= file.BytesFrom(offset) ? count : 0;
}

}  // namespace

TTIFFEntry ReadTIFFEntry(ByteReader& in) {
    return {in.Read<uint16_t>(), in.Read<uint16_t>(), in.Read<uint32_t>(), in.Read<uint32_t>()};
}

std::optional<TIFFFile> TIFFFile::Open(TStream& stream, int64_t base) {
    uint8_t header[kTIFFHeaderSize];
    if (stream.Read(header, sizeof header) < sizeof header) return {};
    const std::string_view mark = AsText({header, 2});
    if (mark != "II" && mark != "MM") return {};
    const std::endian order = mark == "II" ? std::endian::little : std::endian::big;
    return TIFFFile{&stream, base, uint64_t(stream.Size() - base), order, Load<uint32_t>(header + 4, order)};
}

Bytes TIFFFile::ReadAt(uint64_t offset, uint64_t count) const {
    Bytes bytes(std::min(count, BytesFrom(offset)));
    if (bytes.empty()) return bytes;
    Stream->SetPosition(Base + offset);
    bytes.resize(Stream->Read(bytes.data(), bytes.size()));
    return bytes;
}

std::vector<TIFFChainLink> WalkTIFFChain(const TIFFFile& file, uint32_t offset) {
    std::vector<TIFFChainLink> chain;
    std::unordered_set<uint32_t> seen;
    while (offset >= kTIFFHeaderSize && seen.insert(offset).second) {
        const size_t count = EntryCountAt(file, offset);
        if (count == 0) break;
        chain.push_back({offset, uint64_t{offset} + 2 + count * kTIFFEntrySize});
        const Bytes next = file.ReadAt(chain.back().NextField, 4);
        offset = next.size() == 4 ? Load<uint32_t>(next.data(), file.Order) : 0;
    }
    return chain;
}

TTIFFDirectory::TTIFFDirectory(const TIFFFile& file, uint32_t offset) : file_(file) {
    const Bytes entries = file.ReadAt(uint64_t{offset} + 2, EntryCountAt(file, offset) * kTIFFEntrySize);
    for (ByteReader in(entries, file.Order); in.Remaining() >= kTIFFEntrySize;) entries_.push_back(ReadTIFFEntry(in));
}

const TTIFFEntry* TTIFFDirectory::FindTIFFTag(uint16_t tag) const {
    const auto found = std::ranges::find(entries_, tag, &TTIFFEntry::Tag);
    return found != entries_.end() ? &*found : nullptr;
}

Bytes TTIFFDirectory::ValueBytes(const TTIFFEntry& entry) const {
    const uint64_t size = TIFFValueSize(entry);
    if (size > kTIFFInlineSize) return file_.ReadAt(entry.Value, size);
    Bytes bytes(kTIFFInlineSize);
    Store<uint32_t>(bytes.data(), entry.Value, file_.Order);
    bytes.resize(size);
    return bytes;
}

int TTIFFDirectory::GetTIFFTagInt(uint16_t tag, int fallback) const {
    const TTIFFEntry* entry = FindTIFFTag(tag);
    if (!entry) return fallback;
    uint8_t field[kTIFFInlineSize];
    Store<uint32_t>(field, entry->Value, file_.Order);
    switch (TIFFFieldSize(entry->Type)) {
        case 1: return field[0];
        case 2: return Load<uint16_t>(field, file_.Order);
        default: return entry->Value;
    }
}

uint32_t TTIFFDirectory::GetTIFFTagIntAt(uint16_t tag, int index) const {
    const std::vector<uint32_t> values = ReadTIFFTagInts(tag);
    if (values.size() == 1) return values[0];
    return size_t(index) < values.size() ? values[index] : 0;
}

std::vector<uint32_t> TTIFFDirectory::ReadTIFFTagInts(uint16_t tag) const {
    const TTIFFEntry* entry = FindTIFFTag(tag);
    if (!entry || (entry->Type != ttShort && entry->Type != ttLong)) return {};
    const Bytes bytes = ValueBytes(*entry);
    ByteReader in(bytes, file_.Order);
    std::vector<uint32_t> values(bytes.size() / TIFFFieldSize(entry->Type));
    for (uint32_t& value : values) value = entry->Type == ttShort ? in.Read<uint16_t>() : in.Read<uint32_t>();
    return values;
}

double TTIFFDirectory::GetTIFFTagRational(uint16_t tag, uint32_t index) const {
    constexpr uint64_t kSize = TIFFFieldSize(ttRational);
    const TTIFFEntry* entry = FindTIFFTag(tag);
    if (!entry || index >= entry->Count) return 0;
    const Bytes bytes = file_.ReadAt(entry->Value + index * kSize, kSize);
    if (bytes.size() < kSize) return 0;
    // Signed for both types, since some writers put negative values in the unsigned one.
    ByteReader in(bytes, file_.Order);
    const double numerator = in.Read<int32_t>(), denominator = in.Read<int32_t>();
    return denominator != 0 ? numerator / denominator : numerator;
}

Bytes TTIFFDirectory::ReadTIFFTagBytes(uint16_t tag) const {
    const TTIFFEntry* entry = FindTIFFTag(tag);
    return entry ? ValueBytes(*entry) : Bytes();
}

std::string TTIFFDirectory::GetTIFFTagString(uint16_t tag) const {
    const TTIFFEntry* entry = FindTIFFTag(tag);
    if (!entry || entry->Count > kLongestText) return {};
    std::string text(AsText(ValueBytes(*entry)));
    if (text.size() > kTIFFInlineSize && text.back() == '\0') text.pop_back();
    return text;
}

std::u16string TTIFFDirectory::GetTIFFTagWideString(uint16_t tag) const {
    const TTIFFEntry* entry = FindTIFFTag(tag);
    if (!entry || entry->Count > kLongestText) return {};
    const Bytes bytes = ValueBytes(*entry);
    std::u16string text;
    for (ByteReader in(bytes); in.Remaining() >= 2;) text += in.Read<uint16_t>();
    if (text.ends_with(u'\0')) text.pop_back();
    return text;
}

}  // namespace reelpost::image
