#include "swf/io/bits_engine.h"

#include <cstring>

namespace reelpost::swf {

void TBitsEngine::SetBitPosition(int64_t position) {
    stream_.SetPosition(position / 8);
    FlushBits(false);
    ReadBits(position % 8);
}

void TBitsEngine::WriteUnsignedBits(uint32_t value, int bits) {
    if (bits > 32 || UnsignedBitCount(value) > bits) FailToFit(value);
    WriteBits(value, bits);
}

void TBitsEngine::WriteSignedBits(int32_t value, int bits) {
    if (!FitsSignedBits(value, bits)) FailToFit(value);
    WriteBits(value, bits);
}

void TBitsEngine::WriteEncodedU32(uint32_t value) {
    for (; value >= 0x80; value >>= 7) WriteByte(value | 0x80);
    WriteByte(value);
}

void TBitsEngine::WriteEncodedString(std::string_view text) {
    WriteEncodedU32(Narrow<uint32_t>(text.size()));
    WriteString(text, false);
}

void TBitsEngine::WriteString(std::string_view text, bool terminator) {
    if (terminator && text.find('\0') != std::string_view::npos) throw ESWFError("A string holds a zero byte");
    WriteBytes(AsBytes(text), terminator);
}

void TBitsEngine::WriteBytes(ByteSpan bytes, bool terminator) {
    if (count_ == 0) {
        memory_ != nullptr ? memory_->Append(bytes.data(), bytes.size()) : stream_.WriteBytes(bytes);
    } else {
        for (uint8_t byte : bytes) WriteByte(byte);
    }
    if (terminator && (bytes.empty() || bytes.back() != 0)) WriteByte(0);
}

void TBitsEngine::WriteRGB(TSWFRGBRec color) {
    for (uint8_t channel : {color.Red, color.Green, color.Blue}) WriteByte(channel);
}

void TBitsEngine::WriteSizedValues(std::span<const int32_t> values, int width_bits) {
    int width = 0;
    for (int32_t value : values) width = std::max(width, SignedBitCount(value));
    // The most negative value of the widest field still fits it.
    width = std::min<int>(width, Mask(width_bits));
    WriteBits(width, width_bits);
    for (int32_t value : values) WriteSignedBits(value, width);
}

void TBitsEngine::WriteSWFRect(const SWFRectValues& values) {
    WriteSizedValues(values, 5);
    FlushBits(true);
}

void TBitsEngine::WriteMatrix(const TSWFMatrixRec& matrix) {
    WriteBit(matrix.HasScale);
    if (matrix.HasScale) WriteSizedValues(std::array{matrix.ScaleX, matrix.ScaleY}, 5);
    WriteBit(matrix.HasRotate);
    if (matrix.HasRotate) WriteSizedValues(std::array{matrix.RotateSkew0, matrix.RotateSkew1}, 5);
    WriteSizedValues(std::array{matrix.TranslateX, matrix.TranslateY}, 5);
    FlushBits(true);
}

void TBitsEngine::WriteColorTransform(const TSWFColorTransformRec& transform) {
    WriteBit(transform.HasAddTerms);
    WriteBit(transform.HasMultTerms);
    std::vector<int32_t> terms;
    if (transform.HasMultTerms) std::copy_n(transform.Mult.begin(), transform.Channels(), std::back_inserter(terms));
    if (transform.HasAddTerms) std::copy_n(transform.Add.begin(), transform.Channels(), std::back_inserter(terms));
    WriteSizedValues(terms, 4);
    FlushBits(true);
}

uint32_t TBitsEngine::ReadBytesAsInt(int count) {
    uint32_t value = 0;
    for (int i = 0; i < std::min(count, 4); ++i) value |= uint32_t{ReadByte()} << 8 * i;
    return value;
}

uint32_t TBitsEngine::ReadEncodedU32() {
    uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 7) {
        const uint8_t byte = ReadByte();
        value |= (byte & 0x7Fu) << shift;
        if (byte < 0x80) break;
    }
    return value;
}

std::string TBitsEngine::ReadString(uint8_t length) {
    std::string text;
    if (length == 0 && view_ != nullptr) {
        // In memory the end is found at once, and the text taken whole.
        const ByteSpan rest = view_->Data().subspan(std::min<size_t>(view_->Offset(), view_->Data().size()));
        const auto* end = static_cast<const uint8_t*>(std::memchr(rest.data(), 0, rest.size()));
        view_->SetPosition(view_->Offset() + (end != nullptr ? end - rest.data() + 1 : std::ssize(rest)));
        if (end == nullptr) throw EReadError("Stream read error");
        return text.assign(AsText(rest.first(end - rest.data())));
    }
    if (length == 0) {
        while (const char c = ReadByte()) text += c;
        return text;
    }
    text = AsText(stream_.ReadBytes(length));
    return text.substr(0, text.find('\0'));
}

std::string TBitsEngine::ReadLengthPrefixedString(bool encoded) {
    const uint32_t length = encoded ? ReadEncodedU32() : ReadBigEndianWord();
    if (!encoded && length >= 1 && length <= 255) return ReadString(length);
    Bytes storage;
    return std::string(AsText(ReadBlock(length, storage)));
}

ByteSpan TBitsEngine::ReadBlock(int64_t count, Bytes& storage) {
    if (view_ == nullptr) return storage = stream_.ReadBytes(count);
    const int64_t start = Position();
    if (count < 0 || count > static_cast<int64_t>(view_->Data().size()) - start) throw EReadError("Stream read error");
    view_->SetPosition(start + count);
    return view_->Data().subspan(start, count);
}

TRect TBitsEngine::ReadRect() {
    const int width = ReadBits(5);
    TRect rect;
    for (int* edge : {&rect.Left, &rect.Right, &rect.Top, &rect.Bottom}) *edge = ReadSignedBits(width);
    FlushBits(false);
    return rect;
}

TSWFMatrixRec TBitsEngine::ReadMatrix() {
    const auto read_pair = [&](int32_t& first, int32_t& second) {
        const int width = ReadBits(5);
        first = ReadSignedBits(width);
        second = ReadSignedBits(width);
    };
    TSWFMatrixRec matrix;
    matrix.HasScale = ReadBits(1);
    if (matrix.HasScale) read_pair(matrix.ScaleX, matrix.ScaleY);
    matrix.HasRotate = ReadBits(1);
    if (matrix.HasRotate) read_pair(matrix.RotateSkew0, matrix.RotateSkew1);
    read_pair(matrix.TranslateX, matrix.TranslateY);
    FlushBits(false);
    return matrix;
}

TSWFColorTransformRec TBitsEngine::ReadColorTransform(bool with_alpha) {
    TSWFColorTransformRec transform{
        .HasAddTerms = ReadBits(1) != 0, .HasMultTerms = ReadBits(1) != 0, .HasAlpha = with_alpha};
    const int width = ReadBits(4);
    const auto read_term = [&] { return ReadSignedBits(width); };
    if (transform.HasMultTerms) std::generate_n(transform.Mult.begin(), transform.Channels(), read_term);
    if (transform.HasAddTerms) std::generate_n(transform.Add.begin(), transform.Channels(), read_term);
    FlushBits(false);
    return transform;
}

std::string StreamToHex(TStream& stream, int64_t count) {
    return stream.Size() == 0 ? "" : BytesToHex(stream.ReadBytes(count));
}

void HexToStream(std::string_view text, TStream& stream) {
    const Bytes bytes = HexToBytes(text);
    if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) memory->Clear();
    stream.WriteBytes(bytes);
    stream.SetPosition(0);
}

}  // namespace reelpost::swf
