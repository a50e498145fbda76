#pragma once

#include <array>

#include "picture/png_chunk.h"
#include "platform/graphics/bitmap.h"

namespace reelpost::picture {

/// The PNG colour types.
enum TPngColorType : uint8_t {
    ctGrey = 0,
    ctRGB = 2,
    ctPalette = 3,
    ctGreyAlpha = 4,
    ctRGBAlpha = 6,
};

/// The image header, which also holds the decoded image: a bitmap of 1, 4, 8 or 24 bits with its colour table,
/// a palette, and for the colour types with alpha a plane of one byte a pixel, top row first.
class TChunkIHDR : public TChunk {
public:
    explicit TChunkIHDR(TPNGPicture& owner);
    ~TChunkIHDR() override;

    std::string TypeName() const override { return "IHDR"; }
    void AssignChunk(const TChunk& source) override;
    bool LoadChunk(TStream& stream, std::string_view type, uint32_t length) override;
    bool SaveChunk(TStream& stream) override;

    /// Makes a cleared image of the header's size and kind, with the colour table that suits it.
    void PrepareImage();
    void FreeImage();
    /// Copies `palette` into the colour table, and makes its size the count of colours used.
    void CopyPaletteToDibInfo(std::span<const TColor> palette);

    /// 1, 4, 8 or 24; 0 for a colour type and depth that the image cannot be held in.
    int DibBitCount() const;
    /// Makes room for the file's samples when the image cannot hold them as they are: samples of 16 bits, or colours
    /// read through `gamma`.
    void KeepFileSamples(const std::array<uint8_t, 256>& gamma);
    /// The bytes of one pixel's samples in the file; 0 when they are not kept.
    size_t FileSampleBytes() const;
    uint8_t* FileSampleRow(int y) { return FileSamples.data() + size_t(y) * Width * FileSampleBytes(); }
    const uint8_t* FileSampleRow(int y) const { return FileSamples.data() + size_t(y) * Width * FileSampleBytes(); }
    uint8_t* DibRow(int y) { return Image.ScanLine(y); }
    const uint8_t* DibRow(int y) const { return Image.ScanLine(y); }
    /// Nothing for the colour types without alpha.
    uint8_t* AlphaRow(int y) { return AlphaBytes.empty() ? nullptr : AlphaBytes.data() + size_t(y) * Width; }
    const uint8_t* AlphaRow(int y) const {
        return AlphaBytes.empty() ? nullptr : AlphaBytes.data() + size_t(y) * Width;
    }

    /// The pixel rows; its canvas is the picture's canvas.
    TBitmap Image;
    /// The palette that nearest colours are looked up in and that the picture reports.
    std::vector<TColor> DibPalette;
    bool UsesPalette = false;
    /// The bitmap's colour table in full: drawing uses as many entries as the depth gives.
    std::array<TColor, 256> ColorTable{};
    int UsedColors = 0;
    Bytes AlphaBytes;
    /// The samples of each pixel as the file held them, top row first; empty when the image holds them all. A pixel
    /// that still looks as it was read is written with them again.
    Bytes FileSamples;

    uint32_t Width = 0;
    uint32_t Height = 0;
    uint8_t BitDepth = 0;
    uint8_t ColorType = 0;
    uint8_t CompressionMethod = 0;
    uint8_t FilterMethod = 0;
    uint8_t InterlaceMethod = 0;
    size_t DibRowBytes = 0;

private:
    /// Refuses what cannot be held, and an image that the rest of the file cannot fill by far.
    void CheckFields(TStream& stream) const;
    void SyncImagePalette();
};

/// Grey levels with the picture's gamma: 2 to the power of `bit_depth` entries, 256 for 16 bits.
std::vector<TColor> CreateGreyPalette(const TPNGPicture& owner, int bit_depth);

}  // namespace reelpost::picture
