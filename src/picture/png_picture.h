#pragma once

#include <array>

#include "picture/png_chunk.h"
#include "platform/base/flag_set.h"
#include "platform/graphics/bitmap.h"

namespace reelpost::picture {

class TChunkIHDR;

/// The row filters of PNG, by their type byte.
enum TFilter : uint8_t { pfNone, pfSub, pfUp, pfAverage, pfPaeth };
using TFilters = FlagSet<TFilter, uint8_t>;

/// How a picture draws: opaque, leaving out one colour, or blending each pixel by its alpha.
enum TTransparencyKind { tkOpaque = 0, tkColorKey = 1, tkAlpha = 2 };

/// A Portable Network Graphics image, held as its chunks in file order. Saving writes them back in that order, so
/// that chunks this class does not know survive.
class TPNGPicture : public TGraphic {
public:
    TPNGPicture();
    TPNGPicture(const TPNGPicture&) = delete;
    ~TPNGPicture() override;

    void Assign(const TPersistent& source) override;
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    bool Empty() const override { return ChunkList.Count() == 0; }
    int Width() const override;
    int Height() const override;
    void SetWidth(int width) { Resize(width, Height()); }
    void SetHeight(int height) { Resize(Width(), height); }
    bool Transparent() const { return TransparencyKind() != tkOpaque; }

    /// The palette of a grey or palette image; none for the others.
    const std::vector<TColor>& Palette() const;
    void SetPalette(std::span<const TColor> palette) { ReplacePalette(palette, true); }
    /// Makes `palette` the picture's; `copy_entries` also puts its colours into the bitmap's colour table.
    void ReplacePalette(std::span<const TColor> palette, bool copy_entries);

    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;

    /// The clipboard carries a picture as a plain bitmap, of the picture's size with the picture drawn on it.
    void SaveToClipboardFormat(TBitmap& data) const;
    void LoadFromClipboardFormat(const TBitmap& data);

    /// The colour at a pixel; 0 outside the image.
    virtual TColor PixelAt(int x, int y) const;
    /// Nothing happens outside the image. The alpha stays.
    virtual void SetPixelAt(int x, int y, TColor color);

    /// Keeps the top left pixels that both sizes share; new pixels are black and opaque.
    void Resize(int width, int height);

    void ClearChunks();
    bool HasHeader() const;
    TChunkIHDR& HeaderChunk() const;
    TTransparencyKind TransparencyKind() const;
    /// The colour of the tRNS chunk; 0 without one.
    TColor TransparentColour() const;
    /// Whether the colour key leaves out pixel (`x`, `y`): by the samples it was read with while it still shows them,
    /// otherwise by the level or colour it shows.
    bool IsKeyedOut(int x, int y) const;

    /// The canvas over the image's pixels.
    TCanvas& DibCanvas();
    /// Row 0 is the top one.
    uint8_t* DibRow(int y) const;
    /// One byte a pixel; nothing for the colour types without alpha.
    uint8_t* AlphaRow(int y) const;

    /// Copies the settings and every chunk of `source`, with the gamma tables that its pixels were read with.
    void CopyFrom(const TPNGPicture& source);
    /// Makes a palette image of a bitmap below 16 bits, and an RGB image of any other.
    void AssignFromHandle(const TBitmap& bitmap, bool transparent, TColor key_color);

    int IdatChunkLimit() const { return idat_chunk_limit_; }
    /// Never below 65535.
    void SetIdatChunkLimit(int limit) { idat_chunk_limit_ = std::max(limit, kSmallestIdatChunk); }

    struct RowShape {
        size_t row_bytes = 0;
        /// From a byte to the same byte of the pixel on its left.
        size_t filter_offset = 0;
    };
    RowShape RowGeometry() const;
    /// The bytes of `count` pixels of a colour type and depth.
    static size_t RowBytesFor(uint64_t count, int color_type, int bit_depth);

    /// From a file sample to the displayed one, and back; identities until a gAMA chunk is read.
    std::array<uint8_t, 256> InverseGammaLookup;
    std::array<uint8_t, 256> GammaLookup;
    /// The filters that the encoder may choose from.
    TFilters FilterSet{pfSub};
    /// The zlib level of the image data and the zTXt chunks.
    uint8_t DeflateLevel = 7;
    /// 0 none, 1 Adam7. Loading takes it from the header, and saving puts it there.
    uint8_t InterlaceKind = 0;
    TPNGList ChunkList;

protected:
    void AssignTo(TPersistent& target) const override;

private:
    static constexpr int kSmallestIdatChunk = 65535;

    void ResetGamma();
    void AssignToBitmap(TBitmap& bitmap) const;
    void DrawColourKeyed(TCanvas& canvas, const TRect& rect) const;
    void DrawBlended(TCanvas& canvas, const TRect& rect) const;

    int idat_chunk_limit_ = kSmallestIdatChunk;
};

/// Registers the class as the ".png" picture file format.
void RegisterPngPictureFormat();

}  // namespace reelpost::picture
