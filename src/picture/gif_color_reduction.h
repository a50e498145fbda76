#pragma once

#include "picture/gif_picture.h"

namespace reelpost::picture {

/// Maps a colour to the index of a palette entry, and gives that entry's colour.
class TColorLookup {
public:
    explicit TColorLookup(int colors) : Colors(colors) {}
    virtual ~TColorLookup() = default;
    virtual int Lookup(int red, int green, int blue, int& r, int& g, int& b) = 0;

    const int Colors;
};

/// Remembers the nearest entry of every 15-bit colour once it is found.
class TFastColorLookup : public TColorLookup {
public:
    explicit TFastColorLookup(const HPALETTE& palette);
    int Lookup(int red, int green, int blue, int& r, int& g, int& b) override;

private:
    std::vector<TPaletteEntry> entries_;
    std::vector<int16_t> cache_;
};

class TSlowColorLookup : public TColorLookup {
public:
    explicit TSlowColorLookup(const HPALETTE& palette);
    int Lookup(int red, int green, int blue, int& r, int& g, int& b) override;

private:
    HPALETTE palette_;
};

/// The 216 colours of six levels per channel; (v + 3) div 51 picks the level.
class TNetscapeColorLookup : public TColorLookup {
public:
    TNetscapeColorLookup() : TColorLookup(216) {}
    int Lookup(int red, int green, int blue, int& r, int& g, int& b) override;
};

class TGrayScaleLookup : public TColorLookup {
public:
    TGrayScaleLookup() : TColorLookup(256) {}
    int Lookup(int red, int green, int blue, int& r, int& g, int& b) override;
};

class TMonochromeLookup : public TColorLookup {
public:
    TMonochromeLookup() : TColorLookup(2) {}
    int Lookup(int red, int green, int blue, int& r, int& g, int& b) override;
};

/// Scans rows left to right and right to left in turn; the base only looks colours up.
class TDitherEngine {
public:
    TDitherEngine(int width, TColorLookup& lookup) : Width(width), Lookup(lookup) {}
    virtual ~TDitherEngine() = default;

    virtual int Dither(int red, int green, int blue, int& r, int& g, int& b);
    virtual void NextLine();
    void NextColumn() { Column += Direction; }

    int Direction = 1;
    int Column = 0;
    const int Width;
    TColorLookup& Lookup;
};

std::unique_ptr<TDitherEngine> MakeDitherer(TGIFDitherKind kind, int width, TColorLookup& lookup);

HPALETTE WebPalette();
HPALETTE GrayScalePalette();
HPALETTE BlackWhitePalette();
HPALETTE FourGrayPalette();
/// Any fixed table of these sizes serves; these are the usual ones.
HPALETTE HalftonePalette();
HPALETTE SystemPalette20();

/// An octree palette of at most `colors` colours for the bitmap, read as 24 bits. With the system colours it has
/// 256 entries: the first and last ten are the system palette's, and `colors` becomes 236.
HPALETTE CreateOptimizedPaletteFromSingleBitmap(TBitmap& bitmap, int colors, int color_bits, bool with_system_colors);

/// A new bitmap of `bitmap`'s pixels in 8 bits (24 bits for `grmNone`). `bitmap` itself becomes 24-bit.
std::unique_ptr<TBitmap> ReduceColors(TBitmap& bitmap, TGIFReduceMethod method, TGIFDitherKind dither,
                                      const HPALETTE& custom_palette, int reduction_bits);

}  // namespace reelpost::picture
