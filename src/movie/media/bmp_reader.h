#pragma once

#include <array>
#include <filesystem>
#include <vector>

#include "platform/base/memory_stream.h"
#include "platform/graphics/bitmap.h"

namespace reelpost::movie {

struct EBMPError : Exception {
    using Exception::Exception;
};

/// The 40-byte header that describes a device-independent bitmap.
struct BitmapInfoHeader {
    uint32_t Size = 40;
    int32_t Width = 0;
    /// Positive for rows stored from the bottom up.
    int32_t Height = 0;
    uint16_t Planes = 1;
    uint16_t BitCount = 0;
    uint32_t Compression = 0;
    uint32_t SizeImage = 0;
    int32_t XPelsPerMeter = 0, YPelsPerMeter = 0;
    uint32_t ClrUsed = 0, ClrImportant = 0;
};

enum BitmapCompression : uint32_t { biRGB = 0, biRLE8 = 1, biRLE4 = 2, biBitFields = 3 };

/// The header and its colour table. For 16 and 32 bits with bit fields, the first three entries are the red, green
/// and blue masks. A colour is blue in the low byte, then green, red and a reserved or alpha byte.
struct BitmapInfo {
    BitmapInfoHeader Header;
    std::array<uint32_t, 256> Colors{};
};

/// A colour as a pixel holds it.
struct TBGR {
    uint8_t Blue = 0, Green = 0, Red = 0;
    friend bool operator==(const TBGR&, const TBGR&) = default;
};

constexpr uint32_t PackBGR(TBGR color) { return color.Blue | color.Green << 8 | color.Red << 16; }

/// One device-independent bitmap in memory: loaded from BMP data, saved as BMP data, read and written pixel by pixel.
/// Row i is the i-th row in memory, so for a bitmap stored bottom-up row 0 is the bottom row.
class TBMPReader {
public:
    TBMPReader() = default;
    TBMPReader(const TBMPReader& other) { Assign(other, true); }
    TBMPReader& operator=(const TBMPReader& other);

    int32_t Width() const { return info_.Header.Width; }
    int32_t Height() const { return info_.Header.Height; }
    int RowCount() const { return row_count_; }
    int BitCount() const { return info_.Header.BitCount; }
    uint32_t Compression() const { return info_.Header.Compression; }
    uint32_t ImageSize() const { return info_.Header.SizeImage; }
    uint32_t RedMask() const { return info_.Colors[0]; }
    uint32_t GreenMask() const { return info_.Colors[1]; }
    uint32_t BlueMask() const { return info_.Colors[2]; }
    int RedBits() const { return red_bits_; }
    int GreenBits() const { return green_bits_; }
    int BlueBits() const { return blue_bits_; }
    const BitmapInfo& Info() const { return info_; }

    void SetWidthField(int32_t width) { info_.Header.Width = width; }
    void SetHeightField(int32_t height) { info_.Header.Height = height; }
    void SetBitCountField(uint16_t bits) { info_.Header.BitCount = bits; }
    void SetCompressionField(uint32_t compression) { info_.Header.Compression = compression; }
    void SetImageSize(uint32_t size) { info_.Header.SizeImage = size; }

    /// Lays out the bitmap over `pixels`, which the caller keeps alive, or over memory of its own when that is null.
    /// A bit count of 0 means 32 bits. Channel widths make the bitmap one with bit fields.
    void Setup(uint8_t* pixels, int width, int blue_bits, int green_bits, int red_bits, int bit_count, int height);
    void SetSize(int width, int height, int bit_count) { Setup(nullptr, width, 0, 0, 0, bit_count, height); }
    /// Raises `EBMPError` when a bitmap of this size cannot be held, before anything is read or allocated for it.
    static void CheckSize(int64_t width, int64_t height, int bit_count);
    void SetFormat(const BitmapInfo& info) { SetFormatWithBits(nullptr, info); }
    void SetFormatWithBits(uint8_t* pixels, const BitmapInfo& info);
    void Assign(const TBMPReader& other, bool copy_pixels);

    /// Throws for data shorter than its headers; pixel data that ends early leaves the rest of the rows black.
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const std::filesystem::path& path);
    /// Takes the format, palette and pixels of a platform bitmap, which is device-independent on every platform
    /// this runs on. The rows are stored bottom-up, as a bitmap section's are.
    void LoadFromHandle(const TBitmap& bitmap);
    void SaveToStream(TMemoryStream& stream) const;
    /// Copies the 2^bit count palette entries into a platform bitmap's colour table; answers how many it copied,
    /// which is 0 when the bitmap has a colour table of another size, or none.
    int ApplyPalette(TBitmap& section) const;

    TBGR GetPixelColor(int row, int column) const;
    /// `color` is blue in the low byte; palette bitmaps take the nearest entry.
    void SetPixelColor(int row, int column, uint32_t color);
    int GetPixelIndex(int row, int column) const;
    void SetPixelIndex(int row, int column, int index);
    uint8_t* ScanLine(int row) { return pixels_ + int64_t{row} * stride_; }
    const uint8_t* ScanLine(int row) const { return pixels_ + int64_t{row} * stride_; }
    /// The row table index of the row `y` counted from the top.
    int RowFromTop(int y) const { return Height() > 0 ? row_count_ - 1 - y : y; }
    int RowStride() const { return stride_; }
    int RowPadding() const { return padding_; }
    uint8_t* Pixels() { return pixels_; }

    uint32_t PaletteEntry(int index) const { return info_.Colors[index]; }
    void SetPaletteEntry(int index, uint32_t color) { info_.Colors[index] = color; }
    /// The palette entry whose alpha is 0, or -1.
    int TransparentIndex() const { return transparent_index_; }

    /// Copies a rectangle of `source`; y is counted from the top in both bitmaps.
    void CopyRect(const TBMPReader& source, int x, int y, int source_x, int source_y, int width, int height);
    /// Takes each 32-bit pixel's alpha byte from the same pixel of an 8-bit bitmap.
    void CopyAlphaFrom8(const TBMPReader& alpha);
    void SetAlpha(uint8_t value);
    /// Black pixels become transparent, the others get `value`.
    void SetAlphaNonBlack(uint8_t value);
    bool HasAlpha() const;

    void FillColor(uint32_t color);
    /// A colour with its alpha byte, for 32-bit bitmaps.
    void FillColor32(uint32_t color) { FillValue(color); }
    void FillValue(uint32_t value);

    /// Distinct colours. For 4 and 8 bits the palette is compacted to the entries in use, and the pixels renumbered;
    /// a 1-bit bitmap of one colour moves that colour to entry 0.
    int ColorCount();

private:
    void PresetPaletteAlpha();
    void DeriveChannelBits();
    void DecodeRLE8(ByteSpan data) { DecodeRLE(data, false); }
    void DecodeRLE4(ByteSpan data) { DecodeRLE(data, true); }
    /// Both run-length codings: runs of nibbles alternate when `four_bits`.
    void DecodeRLE(ByteSpan data, bool four_bits);
    int FindNearestPaletteEntry(uint32_t color) const;
    uint32_t RawPixel(int row, int column) const;
    void SetRawPixel(int row, int column, uint32_t value);
    bool HasMasks() const;

    BitmapInfo info_;
    int transparent_index_ = -1;
    std::vector<uint8_t> storage_;
    uint8_t* pixels_ = nullptr;
    int stride_ = 0, padding_ = 0, row_count_ = 0;
    int blue_bits_ = 0, green_bits_ = 0, red_bits_ = 0;
    int blue_right_ = 0, green_right_ = 0, red_right_ = 0;
    int green_shift_ = 0, red_shift_ = 0;
};

/// The pixel size in the first SOF0 or SOF1 segment of a JPEG file; the values stay as they are when there is none.
void GetJPEGSize(const std::filesystem::path& path, int& width, int& height);

}  // namespace reelpost::movie
