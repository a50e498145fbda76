#include <gtest/gtest.h>

#include <random>

#include "movie_bytes.h"

namespace reelpost::swf {
namespace {

using namespace std::string_literals;

std::string Written(const std::function<void(TBitsEngine&)>& write) { return BytesToHex(BytesWrittenBy(write)); }

/// An engine over the bytes of hexadecimal text.
struct Source {
    explicit Source(std::string_view hex) : stream(HexToBytes(hex)) {}

    TMemoryStream stream;
    TBitsEngine engine{stream};
};

TEST(BitsEngine, PacksBitsFromTheTopAndAlignsOnlyWords) {
    const std::string packed = Written([](TBitsEngine& out) {
        out.WriteBits(0b101, 3);
        out.WriteByte(0xFF);
        out.WriteSignedBits(-2, 32);
        out.WriteWord(0x1234);
        out.FlushBits(true);
    });
    EXPECT_EQ(packed, Hex("BF FF FF FF FF C0 3412"));

    Source in(packed);
    EXPECT_EQ(in.engine.ReadSignedBits(3), -3);
    EXPECT_EQ(in.engine.ReadSignedBits(0), 0);
    EXPECT_EQ(in.engine.ReadBits(8), 0xFF);
    EXPECT_EQ(in.engine.ReadSignedBits(32), -2);
    in.engine.FlushBits(false);
    EXPECT_EQ(in.engine.ReadBigEndianWord(), 0x3412);
    EXPECT_THROW(in.engine.ReadBits(1), EReadError);
}

TEST(BitsEngine, OnlyEncodedAndLongStringsKeepZeroBytes) {
    EXPECT_EQ(Source("03 410042").engine.ReadLengthPrefixedString(true), "A\0B"s);
    EXPECT_EQ(Source("012C" + std::string(600, '0')).engine.ReadLengthPrefixedString(false).size(), 300);

    Source amf("0003 410042 0000 4029000000000000");
    EXPECT_EQ(amf.engine.ReadLengthPrefixedString(false), "A");
    EXPECT_EQ(amf.engine.ReadLengthPrefixedString(false), "");
    EXPECT_EQ(amf.engine.ReadBigEndianDouble(), 12.5);
}

/// Holds what is written to it, without being a memory stream, so that an engine writes to it byte by byte.
struct PlainStream : TStream {
    size_t Read(void*, size_t) override { return 0; }
    size_t Write(const void* buffer, size_t count) override {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        written.insert(written.end(), bytes, bytes + count);
        return count;
    }
    int64_t Seek(int64_t, TSeekOrigin) override { return std::ssize(written); }
    Bytes written;
};

TEST(BitsEngine, FieldsOfEveryWidthAtEveryOffsetComeOutAsTheirBits) {
    std::mt19937 random;
    std::vector<bool> bits;
    TMemoryStream memory;
    PlainStream plain;
    TBitsEngine to_memory(memory), to_plain(plain);
    for (int field = 0; field < 2000; ++field) {
        const int width = 1 + random() % 56;
        const uint64_t value = uint64_t{random()} << 32 | random();
        for (int bit = width - 1; bit >= 0; --bit) bits.push_back(value >> bit & 1);
        for (TBitsEngine* out : {&to_memory, &to_plain}) out->WriteBits(value, width);
        if (field % 7 == 0) {
            bits.resize((bits.size() + 7) / 8 * 8);
            const uint32_t word = random();
            for (int bit = 0; bit < 32; ++bit) bits.push_back(word >> (bit / 8 * 8 + 7 - bit % 8) & 1);
            for (TBitsEngine* out : {&to_memory, &to_plain}) out->WriteDWord(word);
        }
    }
    for (TBitsEngine* out : {&to_memory, &to_plain}) out->FlushBits(true);
    Bytes expected((bits.size() + 7) / 8);
    for (size_t i = 0; i < bits.size(); ++i) expected[i / 8] |= bits[i] << (7 - i % 8);
    EXPECT_EQ(BytesToHex(memory.Data()), BytesToHex(expected));
    EXPECT_EQ(BytesToHex(plain.written), BytesToHex(expected));
}

TEST(BitsEngine, AStringEndsAtItsZeroAndAMissingOneIsAnError) {
    const Bytes bytes = HexToBytes("4142 00 00 4344");
    ViewStream view(bytes);
    TMemoryStream memory(bytes);
    for (TBitsEngine engine : {TBitsEngine(view), TBitsEngine(memory)}) {
        EXPECT_EQ(engine.ReadString(), "AB");
        EXPECT_EQ(engine.ReadString(), "");
        EXPECT_THROW(engine.ReadString(), EReadError);
        EXPECT_TRUE(engine.AtEnd());
    }
}

TEST(BitsEngine, KnowsWhichSkewComesFirst) {
    // 1, 2 bits: 1, -1; 1, 3 bits: 2, 3; 2 bits: 0, 1
    const TSWFMatrixRec matrix = Source("89E34C42").engine.ReadMatrix();
    EXPECT_EQ(std::tuple(matrix.ScaleY, matrix.RotateSkew0, matrix.RotateSkew1, matrix.TranslateY),
              std::tuple(-1, 2, 3, 1));
    EXPECT_EQ(Written([&](TBitsEngine& out) { out.WriteMatrix(matrix); }), "89E34C42");
}

TEST(BitsEngine, WritesTheWidestRectangleAndRefusesAWiderOne) {
    const TRect widest{-(1 << 30), 0, (1 << 30) - 1, 0};
    EXPECT_EQ(Source(Written([&](TBitsEngine& out) { out.WriteRect(widest); })).engine.ReadRect(), widest);
    EXPECT_THROW(Written([](TBitsEngine& out) { out.WriteRect({0, 0, 1 << 30, 0}); }), ESWFError);
}

}
}
