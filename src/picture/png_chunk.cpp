#include "picture/png_chunk.h"

#include <array>

#include "picture/png_errors.h"
#include "picture/png_header_chunk.h"
#include "picture/png_picture.h"

namespace reelpost::picture {

namespace {

/// Eight tables, so that the CRC takes eight bytes a step.
constexpr auto kCrcTables = [] {
    std::array<std::array<uint32_t, 256>, 8> tables{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >> 1) : c >> 1;
        tables[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n) {
        for (int t = 1; t < 8; ++t) tables[t][n] = tables[t - 1][n] >> 8 ^ tables[0][tables[t - 1][n] & 0xFF];
    }
    return tables;
}();

}  // namespace

void PngCrc::Add(ByteSpan bytes) {
    const auto& t = kCrcTables;
    uint32_t c = value_;
    const uint8_t* p = bytes.data();
    size_t n = bytes.size();
    for (; n >= 8; n -= 8, p += 8) {
        const uint32_t low = c ^ Load<uint32_t>(p), high = Load<uint32_t>(p + 4);
        c = t[7][low & 0xFF] ^ t[6][low >> 8 & 0xFF] ^ t[5][low >> 16 & 0xFF] ^ t[4][low >> 24] ^ t[3][high & 0xFF] ^
            t[2][high >> 8 & 0xFF] ^ t[1][high >> 16 & 0xFF] ^ t[0][high >> 24];
    }
    for (; n > 0; --n, ++p) c = t[0][(c ^ *p) & 0xFF] ^ c >> 8;
    value_ = c;
}

TChunk::TChunk(TPNGPicture& owner, std::string_view type_name) : owner_(owner) {
    if (type_name.size() == 4) TypeCode = type_name;
}

TChunk::~TChunk() = default;

void TChunk::AssignChunk(const TChunk& source) {
    TypeCode = source.TypeCode;
    payload_ = source.payload_;
}

void TChunk::ReadExactly(TStream& stream, void* buffer, size_t count) {
    if (stream.Read(buffer, count) != count) throw EPngUnexpectedEnd();
}

uint32_t TChunk::ReadBigEndian(TStream& stream) {
    uint8_t bytes[4];
    ReadExactly(stream, bytes, 4);
    return Load<uint32_t>(bytes, std::endian::big);
}

bool TChunk::LoadChunk(TStream& stream, std::string_view type, uint32_t length) {
    if (length > stream.Remaining()) throw EPngUnexpectedEnd();
    ResizePayload(length);
    if (length > 0) ReadExactly(stream, payload_.data(), length);
    const uint32_t stored = ReadBigEndian(stream);
    PngCrc crc;
    crc.Add(type);
    crc.Add(payload_);
    if (crc.Result() != stored) throw EPngInvalidCRC();
    return true;
}

bool TChunk::SaveChunk(TStream& stream) {
    stream.WriteValue<uint32_t>(payload_.size(), std::endian::big);
    stream.WriteText(TypeCode);
    stream.WriteBytes(payload_);
    PngCrc crc;
    crc.Add(TypeCode);
    crc.Add(payload_);
    stream.WriteValue<uint32_t>(crc.Result(), std::endian::big);
    return true;
}

TChunkIHDR& TChunk::Header() const { return owner_.HeaderChunk(); }

std::unique_ptr<TChunk> TPNGList::Extract(const TChunk* chunk) {
    for (auto item = items_.rbegin(); item != items_.rend(); ++item) {
        if (item->get() != chunk) continue;
        std::unique_ptr<TChunk> found = std::move(*item);
        items_.erase(std::next(item).base());
        return found;
    }
    return nullptr;
}

void TPNGList::SetItem(size_t index, std::unique_ptr<TChunk> chunk) {
    if (index < items_.size()) items_[index] = std::move(chunk);
}

}  // namespace reelpost::picture
