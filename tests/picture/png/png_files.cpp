#include "png_files.h"

#include <zlib.h>

#include <cmath>

#include "picture/png_chunks.h"
#include "picture/png_header_chunk.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace reelpost::picture {

Bytes Joined(std::initializer_list<ByteSpan> parts) {
    Bytes result;
    for (ByteSpan part : parts) result.insert(result.end(), part.begin(), part.end());
    return result;
}

Bytes Chunk(std::string_view type, ByteSpan body) {
    const Bytes typed = Joined({AsBytes(type), body});
    Bytes length(4), crc(4);
    Store<uint32_t>(length.data(), body.size(), std::endian::big);
    Store<uint32_t>(crc.data(), crc32(0, typed.data(), typed.size()), std::endian::big);
    return Joined({length, typed, crc});
}

Bytes Header(uint32_t width, uint32_t height, int depth, int color_type, int interlace) {
    Bytes body(13);
    Store<uint32_t>(body.data(), width, std::endian::big);
    Store<uint32_t>(body.data() + 4, height, std::endian::big);
    body[8] = depth;
    body[9] = color_type;
    body[12] = interlace;
    return Chunk("IHDR", body);
}

Bytes PngFile(std::initializer_list<ByteSpan> chunks) {
    Bytes file = HexToBytes("89504E470D0A1A0A");
    for (ByteSpan chunk : chunks) file.insert(file.end(), chunk.begin(), chunk.end());
    return file;
}

Bytes Deflate(ByteSpan data, int level) {
    uLongf size = compressBound(data.size());
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), data.size(), level), Z_OK);
    out.resize(size);
    return out;
}

Bytes JudgedSamples(ByteSpan file) {
    const test::TempFolder folder;
    const test::CommandResult result =
        test::RunCommand({"convert-im6", folder.Write("in.png", AsText(file)).string(), "-set", "colorspace", "sRGB",
                          "-depth", "16", "-endian", "MSB", "rgba:-"});
    return result.status == 0 ? Joined({AsBytes(result.output)}) : Bytes{};
}

Rgba JudgedPixels(ByteSpan file) {
    const Bytes samples = JudgedSamples(file);
    Rgba pixels(samples.size() / 2);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = samples[2 * i];
    return pixels;
}

std::string PngcheckSays(ByteSpan file) {
    const test::TempFolder folder;
    const test::CommandResult result = test::RunCommand({"pngcheck", "-v", folder.Write("a.png", AsText(file))});
    return result.output + result.errors;
}

Rgba PixelsOf(const TPNGPicture& picture) {
    const TChunkIHDR& header = picture.HeaderChunk();
    const auto* transparency = picture.ChunkList.FindChunk<TChunktRNS>();
    const TTransparencyKind kind = picture.TransparencyKind();
    const int bits = header.DibBitCount();
    Rgba pixels;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const TColor color = picture.PixelAt(x, y);
            int alpha = 255;
            if (bits <= 8 && header.ColorType != ctGreyAlpha) {
                const uint8_t* row = header.DibRow(y);
                const int sample = row[x * bits / 8] >> (8 - bits - x * bits % 8) & ((1 << bits) - 1);
                if (kind == tkAlpha) alpha = transparency->AlphaValues[sample];
            } else if (kind == tkAlpha) {
                alpha = header.AlphaRow(y)[x];
            }
            if (picture.IsKeyedOut(x, y)) alpha = 0;
            pixels.insert(pixels.end(), {GetRValue(color), GetGValue(color), GetBValue(color), uint8_t(alpha)});
        }
    }
    return pixels;
}

void LoadPicture(TPNGPicture& picture, ByteSpan file) {
    TMemoryStream stream(Bytes(file.begin(), file.end()));
    try {
        picture.LoadFromStream(stream);
    } catch (const Exception& error) {
        ADD_FAILURE() << error.what();
    }
}

Bytes Saved(const TPNGPicture& picture) {
    TMemoryStream stream;
    picture.SaveToStream(stream);
    return stream.Take();
}

std::array<uint8_t, 256> GammaOf(ByteSpan file) {
    std::array<uint8_t, 256> table;
    for (int i = 0; i < 256; ++i) table[i] = i;
    const std::string_view text = AsText(file);
    const size_t at = text.find("gAMA");
    if (at == std::string_view::npos || at + 8 > text.size()) return table;
    const double gamma = Load<uint32_t>(file.data() + at + 4, std::endian::big) / 100000.0;
    if (gamma == 0) return table;
    for (int i = 0; i < 256; ++i) table[i] = std::nearbyint(255 * std::pow(i / 255.0, 1 / (gamma * 2.2)));
    return table;
}

int LargestDifference(const Rgba& a, const Rgba& b) {
    if (a.size() != b.size()) return 256;
    int largest = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        const bool clear = a[i + 3] == 0 && b[i + 3] == 0;
        for (size_t c = clear ? 3 : 0; c < 4; ++c) largest = std::max(largest, std::abs(a[i + c] - b[i + c]));
    }
    return largest;
}

}  // namespace reelpost::picture
