#include <gtest/gtest.h>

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
