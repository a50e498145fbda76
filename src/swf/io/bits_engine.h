#pragma once

#include "platform/base/memory_stream.h"
#include "swf/io/plain_records.h"

namespace reelpost::swf {

/// Reads and writes the format's fields on a stream: bit fields most significant bit first, integers little-endian.
/// Reading past the end throws.
class TBitsEngine {
public:
    explicit TBitsEngine(TStream& stream)
        : stream_(stream), view_(dynamic_cast<ViewStream*>(&stream)), memory_(dynamic_cast<TMemoryStream*>(&stream)) {}
    /// The fast road for the many short bodies of a movie.
    explicit TBitsEngine(ViewStream& stream) : stream_(stream), view_(&stream) {}

    TStream& Stream() const { return stream_; }
    /// The stream, when it is a growing one in memory.
    TMemoryStream* MemoryStream() const { return memory_; }
    int64_t Position() const { return view_ ? view_->Offset() : memory_ ? memory_->Offset() : stream_.Position(); }
    int64_t Remaining() const {
        return view_ ? std::max<int64_t>(std::ssize(view_->ViewStream::Data()) - Position(), 0) : stream_.Remaining();
    }
    bool AtEnd() const { return Remaining() == 0; }
    /// The stream, when it is a view over memory.
    const ViewStream* View() const { return view_; }

    /// Where the next bit field starts, in bits from the stream's start, for a reader that takes a long run of fields
    /// straight from memory. `SetBitPosition` hands the place back, as if the fields had been read here.
    int64_t BitPosition() const { return Position() * 8 - count_; }
    void SetBitPosition(int64_t position);

    /// Ends a run of bit fields: a writer pads the byte with zeros, a reader drops its rest.
    void FlushBits(bool pad) {
        if (pad && count_ > 0) Put(buffer_ << (8 - count_));
        buffer_ = count_ = 0;
    }

    /// These write the low `bits` bits: up to 56 here, so that a whole record can go at once, and up to 32 below.
    void WriteBits(uint64_t value, int bits) {
        buffer_ = buffer_ << bits | (value & Mask(bits));
        count_ += bits;
        if (count_ >= 8) PutWholeBytes();
    }
    void WriteWordBits(uint16_t value, int bits) { WriteBits(value, bits); }
    void WriteByteBits(uint8_t value, int bits) { WriteBits(value, bits); }
    void WriteBit(bool flag) { WriteBits(flag, 1); }
    /// These throw for a value that needs more than `bits`.
    void WriteUnsignedBits(uint32_t value, int bits);
    void WriteSignedBits(int32_t value, int bits);

    /// Bytes and strings may follow bit fields unaligned; the wider writers pad first.
    void WriteByte(uint8_t value) { WriteBits(value, 8); }
    template <Scalar T>
    void Write(std::type_identity_t<T> value) {
        FlushBits(true);
        if (memory_ == nullptr) return stream_.WriteValue<T>(value);
        // The value's bytes, lowest first, lead the word as it lies in memory.
        const uint64_t bits = std::bit_cast<BitsOf<T>>(value);
        memory_->AppendPrefix(InByteOrder(bits, std::endian::little), sizeof(T));
    }
    void WriteWord(uint16_t value) { Write<uint16_t>(value); }
    void WriteDWord(uint32_t value) { Write<uint32_t>(value); }
    void WriteInt32(int32_t value) { Write<int32_t>(value); }
    void WriteFixed(double value) { WriteInt32(FloatToFixed(value)); }
    void WriteFloat(float value) { Write<float>(value); }
    void WriteDouble(double value) { Write<double>(value); }
    void WriteEncodedU32(uint32_t value);
    void WriteEncodedString(std::string_view text);
    /// A terminated string must not hold a zero byte.
    void WriteString(std::string_view text, bool terminator = true);
    /// With `terminator`, adds a zero byte unless the last one is zero.
    void WriteBytes(ByteSpan bytes, bool terminator = false);
    void WriteRGB(TSWFRGBRec color);
    void WriteRGBA(uint32_t packed) { WriteDWord(packed); }
    void WriteSWFRect(const SWFRectValues& values);
    void WriteRect(const TRect& rect) { WriteSWFRect(RectToSWFRect(rect)); }
    void WriteMatrix(const TSWFMatrixRec& matrix);
    void WriteColorTransform(const TSWFColorTransformRec& transform);

    /// Fills in a size or offset field that was written earlier.
    template <std::integral T>
    void Patch(int64_t position, int64_t value) {
        PositionRestorer restorer(stream_);
        stream_.SetPosition(position);
        stream_.WriteValue<T>(Narrow<T>(value));
    }

    uint32_t ReadBits(int bits) {
        if (bits > 32) throw ESWFError("A bit field is wider than 32 bits");
        for (; count_ < bits; count_ += 8) buffer_ = buffer_ << 8 | ReadByte();
        return bits < 1 ? 0 : buffer_ >> (count_ -= bits) & Mask(bits);
    }
    int32_t ReadSignedBits(int bits) {
        const uint32_t value = ReadBits(bits);
        return bits < 1 ? 0 : static_cast<int32_t>(value << (32 - bits)) >> (32 - bits);
    }

    /// The byte readers ignore any pending bits.
    uint8_t ReadByte() { return view_ != nullptr ? view_->ReadByte() : stream_.ReadValue<uint8_t>(); }
    template <Scalar T>
    T Read() {
        BitsOf<T> bits = 0;
        for (size_t i = 0; i < sizeof(T); ++i) bits |= BitsOf<T>{ReadByte()} << 8 * i;
        return std::bit_cast<T>(bits);
    }
    uint16_t ReadWord() { return Read<uint16_t>(); }
    uint32_t ReadDWord() { return Read<uint32_t>(); }
    float ReadFixed() { return FixedToFloat(Read<int32_t>()); }
    float ReadFloat() { return Read<float>(); }
    double ReadDouble() { return Read<double>(); }
    uint16_t ReadBigEndianWord() { return stream_.ReadValue<uint16_t>(std::endian::big); }
    double ReadBigEndianDouble() { return stream_.ReadValue<double>(std::endian::big); }
    uint32_t ReadBytesAsInt(int count);
    uint32_t ReadEncodedU32();
    /// Up to a zero byte; or, given a length, that many bytes cut at their first zero.
    std::string ReadString(uint8_t length = 0);
    /// An encoded length keeps every byte. A big-endian word, as in AMF, cuts short texts as `ReadString` does.
    std::string ReadLengthPrefixedString(bool encoded);
    TSWFRGBRec ReadRGB() { return {ReadByte(), ReadByte(), ReadByte()}; }
    uint32_t ReadRGBA() { return ReadDWord(); }
    TRect ReadRect();
    TSWFMatrixRec ReadMatrix();
    TSWFColorTransformRec ReadColorTransform(bool with_alpha);

    /// The next `count` bytes: in place when the stream is in memory, else in `storage`.
    ByteSpan ReadBlock(int64_t count, Bytes& storage);

private:
    static constexpr uint64_t Mask(int bits) { return (uint64_t{1} << bits) - 1; }
    void Put(uint8_t byte) { memory_ != nullptr ? memory_->WriteByte(byte) : stream_.WriteValue<uint8_t>(byte); }
    /// Moves the whole bytes of the buffer out, the first in the lowest address, in one store where it can.
    void PutWholeBytes() {
        const int whole = count_ >> 3;
        count_ &= 7;
        const uint64_t bytes = buffer_ >> count_ << (64 - 8 * whole);
        buffer_ &= Mask(count_);
        if (memory_ == nullptr) {
            for (int i = 0; i < whole; ++i) Put(bytes >> (56 - 8 * i));
            return;
        }
        memory_->AppendPrefix(InByteOrder(bytes, std::endian::big), whole);
    }
    void WriteSizedValues(std::span<const int32_t> values, int width_bits);

    TStream& stream_;
    ViewStream* view_ = nullptr;
    TMemoryStream* memory_ = nullptr;
    uint64_t buffer_ = 0;
    int count_ = 0;
};

/// The bytes that `write(engine)` produces.
template <typename Write>
Bytes BytesWrittenBy(Write write) {
    TMemoryStream stream;
    TBitsEngine engine(stream);
    write(engine);
    return stream.Take();
}

std::string StreamToHex(TStream& stream, int64_t count);
/// Replaces a memory stream's content, and rewinds the stream.
void HexToStream(std::string_view text, TStream& stream);

}  // namespace reelpost::swf
