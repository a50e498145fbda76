#pragma once

#include <optional>

#include "picture/png_chunk.h"
#include "platform/base/color.h"

namespace reelpost::picture {

class TChunkIEND : public TChunk {
public:
    explicit TChunkIEND(TPNGPicture& owner) : TChunk(owner, "IEND") {}
    std::string TypeName() const override { return "IEND"; }
};

/// The palette: three bytes an entry, red, green and blue.
class TChunkPLTE : public TChunk {
public:
    explicit TChunkPLTE(TPNGPicture& owner) : TChunk(owner, "PLTE") {}
    std::string TypeName() const override { return "PLTE"; }
    void AssignChunk(const TChunk& source) override;
    bool LoadChunk(TStream& stream, std::string_view type, uint32_t length) override;
    /// A palette image writes its palette; in any other image the chunk only suggests colours and is written as read.
    bool SaveChunk(TStream& stream) override;

    /// The colour-table entry `index`; `EPngError` at or past the count.
    TColor PaletteEntry(int index) const;

    int EntryCount = 0;
};

/// The gamma of the file's samples, times 100000.
class TChunkgAMA : public TChunk {
public:
    explicit TChunkgAMA(TPNGPicture& owner);
    std::string TypeName() const override { return "gAMA"; }
    void AssignChunk(const TChunk& source) override;
    /// Fills the picture's gamma tables, for the chunks that follow.
    bool LoadChunk(TStream& stream, std::string_view type, uint32_t length) override;

    uint32_t GammaValue();
    void StoreGamma(uint32_t value);
};

/// Transparency: one colour key for grey and RGB images, an alpha for each entry of a palette.
class TChunktRNS : public TChunk {
public:
    explicit TChunktRNS(TPNGPicture& owner) : TChunk(owner, "tRNS") {}
    std::string TypeName() const override { return "tRNS"; }
    void AssignChunk(const TChunk& source) override;
    bool LoadChunk(TStream& stream, std::string_view type, uint32_t length) override;
    bool SaveChunk(TStream& stream) override;

    /// The colour that is left out; 0 when there is none.
    TColor TransparentColour() const;
    void SetTransparentColour(TColor color);
    /// The sample of a grey or palette image that is left out, as the image holds it.
    std::optional<int> KeyIndex() const;
    /// Whether the samples of a grey or RGB pixel, as the file holds them, are the key.
    bool HoldsKey(const uint8_t* file_samples) const;

    /// One transparent colour, or else alphas to blend with.
    bool SingleLevel = false;
    std::array<uint8_t, 256> AlphaValues{};

private:
    /// A key sample as the file gives it.
    uint16_t KeySample(int index) const;
    /// The level of a key sample that the image's pixels are compared with.
    uint8_t KeyLevel(int index) const;
};

/// The physical size of a pixel.
class TChunkpHYs : public TChunk {
public:
    explicit TChunkpHYs(TPNGPicture& owner) : TChunk(owner, "pHYs") {}
    std::string TypeName() const override { return "pHYs"; }
    void AssignChunk(const TChunk& source) override;
    bool LoadChunk(TStream& stream, std::string_view type, uint32_t length) override;
    bool SaveChunk(TStream& stream) override;

    uint32_t PixelsPerUnitX = 0;
    uint32_t PixelsPerUnitY = 0;
    uint8_t UnitSpecifier = 0;

private:
    /// A payload of another size is written back as it came.
    bool read_fields_ = true;
};

/// When the image was last changed.
class TChunktIME : public TChunk {
public:
    explicit TChunktIME(TPNGPicture& owner) : TChunk(owner, "tIME") {}
    std::string TypeName() const override { return "tIME"; }
    void AssignChunk(const TChunk& source) override;
    bool LoadChunk(TStream& stream, std::string_view type, uint32_t length) override;
    bool SaveChunk(TStream& stream) override;

    uint16_t Year = 0;
    uint8_t Month = 0;
    uint8_t Day = 0;
    uint8_t Hour = 0;
    uint8_t Minute = 0;
    uint8_t Second = 0;

private:
    bool read_fields_ = true;
};

/// A keyword and its text.
class TChunktEXt : public TChunk {
public:
    explicit TChunktEXt(TPNGPicture& owner, std::string_view type_name = "tEXt") : TChunk(owner, type_name) {}
    std::string TypeName() const override { return "tEXt"; }
    void AssignChunk(const TChunk& source) override;
    bool LoadChunk(TStream& stream, std::string_view type, uint32_t length) override;
    bool SaveChunk(TStream& stream) override;

    std::string Keyword;
    std::string TextValue;

protected:
    /// Whether a payload that the fields could not be read from is still untouched, so that it is written as read.
    bool KeepsPayload() const { return !read_fields_ && Keyword.empty() && TextValue.empty(); }
    bool read_fields_ = true;
};

/// A keyword and its deflated text.
class TChunkzTXt : public TChunktEXt {
public:
    explicit TChunkzTXt(TPNGPicture& owner) : TChunktEXt(owner, "zTXt") {}
    std::string TypeName() const override { return "zTXt"; }
    void AssignChunk(const TChunk& source) override;
    bool LoadChunk(TStream& stream, std::string_view type, uint32_t length) override;
    bool SaveChunk(TStream& stream) override;

private:
    bool decoded_ = true;
};

}  // namespace reelpost::picture
