#include "image/codecs/zlib/z_streams.h"

#include <random>

#include "pictures.h"
#include "platform/base/zlib_stream.h"

namespace reelpost::image {
namespace {

Bytes Noise(size_t size) {
    Bytes bytes(size);
    std::ranges::generate(bytes, std::minstd_rand());
    return bytes;
}

TEST(ZStreams, CompressesInPlaceThoughTheTargetIsMoved) {
    for (size_t size : {0, 200'000}) {
        const Bytes data = Noise(size);
        TMemoryStream target;
        int blocks = 0;
        {
            TZCompressionStream stream(target, zcFastest);
            stream.OnProgress = [&](auto&) { ++blocks, target.SetPosition(0); };
            stream.WriteBytes(data);
            EXPECT_EQ(stream.Position(), size);
            EXPECT_THROW(stream.SetPosition(0), EZCompressionError);
        }
        EXPECT_EQ(blocks, size / 65536);
        EXPECT_EQ(Inflate(target.Data(), size), data);
    }
}

TEST(ZStreams, FinishReportsAShortWrite) {
    ViewStream full({});
    TZCompressionStream stream(full, zcMax);
    EXPECT_THROW(stream.Finish(), EWriteError);
}

TEST(ZStreams, SeeksForwardAndBackToWhereTheDataBegan) {
    const Bytes data = Noise(100'000), other(7, 1);
    TMemoryStream source(Joined({other, Deflate(data), other}));
    source.SetPosition(other.size());
    TZDecompressionStream stream(source);
    stream.SetPosition(70'000);
    EXPECT_EQ(stream.ReadValue<uint8_t>(), data[70'000]);
    EXPECT_THROW(stream.SetPosition(5), EZDecompressionError);
    EXPECT_EQ(stream.Seek(0, soEnd), data.size());
    EXPECT_EQ(source.Remaining(), other.size());
    stream.SetPosition(0);
    EXPECT_EQ(stream.ReadValue<uint8_t>(), data[0]);
}

TEST(ZStreams, DecompressesABlockOrSaysWhyNot) {
    const Bytes data(50'000, 9), packed = Deflate(data);
    for (size_t estimate : {0, 1, 50'000, 90'000}) EXPECT_EQ(ZDecompress(packed, estimate, data.size()), data);
    const auto fails_with = [](const char* text) {
        return testing::ThrowsMessage<EZDecompressionError>(testing::StrEq(text));
    };
    const Bytes needs_dictionary = HexToBytes("78BB 00000001 0300");
    EXPECT_THAT([&] { ZDecompress(needs_dictionary); }, fails_with("data error"));
    EXPECT_THAT([&] { ZDecompress(ByteSpan(packed).first(20)); }, fails_with("buffer error"));
    EXPECT_THAT([&] { ZDecompress(packed, 0, 49'999); }, fails_with("insufficient memory"));
}

}  // namespace
}  // namespace reelpost::image
