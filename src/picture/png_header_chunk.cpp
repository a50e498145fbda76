#include "picture/png_header_chunk.h"

#include "picture/png_errors.h"
#include "picture/png_picture.h"
#include "platform/base/rounding.h"

namespace reelpost::picture {

namespace {

constexpr size_t kHeaderSize = 13;
constexpr uint32_t kLargestSide = 65535;
/// No deflate stream holds more than this many bytes for each byte of its own.
constexpr uint64_t kLargestInflation = 1032;

TPixelFormat FormatForBitCount(int bits) {
    switch (bits) {
        case 1: return pf1bit;
        case 4: return pf4bit;
        case 8: return pf8bit;
        default: return pf24bit;
    }
}

/// Any fixed table serves as the palette of a palette image until its PLTE comes.
std::vector<TColor> HalftonePalette() { return TBitmap(0, 0, pf8bit).Palette(); }

}  // namespace

std::vector<TColor> CreateGreyPalette(const TPNGPicture& owner, int bit_depth) {
    const int entries = 1 << std::min(bit_depth, 8);
    std::vector<TColor> palette(entries);
    for (int k = 0; k < entries; ++k) {
        const uint8_t level = owner.GammaLookup[MulDiv(k, 255, entries - 1)];
        palette[k] = RGB(level, level, level);
    }
    return palette;
}

TChunkIHDR::TChunkIHDR(TPNGPicture& owner) : TChunk(owner, "IHDR") {}

TChunkIHDR::~TChunkIHDR() { FreeImage(); }

int TChunkIHDR::DibBitCount() const {
    const bool colour = ColorType == ctRGB || ColorType == ctRGBAlpha;
    const bool packed = ColorType == ctGrey || ColorType == ctPalette;
    if (!colour && !packed && ColorType != ctGreyAlpha) return 0;
    switch (BitDepth) {
        case 1:
        case 4: return packed ? BitDepth : 0;
        case 2: return packed ? 4 : 0;
        case 8:
        case 16: return colour ? 24 : 8;
        default: return 0;
    }
}

size_t TChunkIHDR::FileSampleBytes() const {
    if (FileSamples.empty()) return 0;
    return TPNGPicture::RowBytesFor(1, ColorType, BitDepth);
}

void TChunkIHDR::KeepFileSamples(const std::array<uint8_t, 256>& gamma) {
    FileSamples = {};
    const bool colour = ColorType == ctRGB || ColorType == ctRGBAlpha;
    bool identity = true;
    for (int i = 0; i < 256 && identity; ++i) identity = gamma[i] == i;
    if (BitDepth != 16 && !(colour && BitDepth == 8 && !identity)) return;
    try {
        FileSamples.assign(size_t{Width} * Height * TPNGPicture::RowBytesFor(1, ColorType, BitDepth), 0);
    } catch (const std::bad_alloc&) {
        throw EPNGOutMemory();
    }
}

void TChunkIHDR::CheckFields(TStream& stream) const {
    if (Width > kLargestSide || Height > kLargestSide) throw EPNGSizeExceeds();
    if (CompressionMethod != 0) throw EPNGUnknownCompression();
    if (InterlaceMethod > 1) throw EPNGUnknownInterlace();
    if (Width == 0 || Height == 0 || DibBitCount() == 0) throw EPngInvalidIHDR();
    const uint64_t filtered = uint64_t{Height} * (TPNGPicture::RowBytesFor(Width, ColorType, BitDepth) + 1);
    if (filtered / kLargestInflation > uint64_t(stream.Remaining())) throw EPngUnexpectedEnd();
}

bool TChunkIHDR::LoadChunk(TStream& stream, std::string_view type, uint32_t length) {
    const bool result = TChunk::LoadChunk(stream, type, length);
    if (PayloadSize() < kHeaderSize) throw EPngInvalidIHDR();
    const uint8_t* fields = Payload().data();
    Width = Load<uint32_t>(fields, std::endian::big);
    Height = Load<uint32_t>(fields + 4, std::endian::big);
    BitDepth = fields[8];
    ColorType = fields[9];
    CompressionMethod = fields[10];
    FilterMethod = fields[11];
    InterlaceMethod = fields[12];
    CheckFields(stream);
    OwnerPicture().InterlaceKind = InterlaceMethod;
    PrepareImage();
    return result;
}

bool TChunkIHDR::SaveChunk(TStream& stream) {
    // The image holds two-bit samples in four bits, and is written so.
    if (BitDepth == 2) BitDepth = 4;
    InterlaceMethod = OwnerPicture().InterlaceKind;
    ResizePayload(kHeaderSize);
    uint8_t* fields = Payload().data();
    Store<uint32_t>(fields, Width, std::endian::big);
    Store<uint32_t>(fields + 4, Height, std::endian::big);
    fields[8] = BitDepth;
    fields[9] = ColorType;
    fields[10] = CompressionMethod;
    fields[11] = FilterMethod;
    fields[12] = InterlaceMethod;
    return TChunk::SaveChunk(stream);
}

void TChunkIHDR::FreeImage() {
    Image = TBitmap();
    AlphaBytes = {};
    FileSamples = {};
    DibPalette = {};
}

void TChunkIHDR::PrepareImage() {
    ColorTable = {};
    UsedColors = 0;
    FreeImage();
    const int bits = DibBitCount();
    if (bits == 0) throw EPngInvalidIHDR();
    UsesPalette = bits <= 8;
    try {
        Image = TBitmap(Width, Height, FormatForBitCount(bits));
        if (ColorType == ctGreyAlpha || ColorType == ctRGBAlpha) AlphaBytes.assign(size_t{Width} * Height, 0);
    } catch (const EOutOfResources&) {
        FreeImage();
        throw EPNGOutMemory();
    } catch (const std::bad_alloc&) {
        FreeImage();
        throw EPNGOutMemory();
    }
    DibRowBytes = Image.RowLength();
    if (UsesPalette) {
        std::vector<TColor> palette =
            ColorType == ctPalette ? HalftonePalette() : CreateGreyPalette(OwnerPicture(), BitDepth);
        palette.resize(size_t{1} << bits, clBlack);
        DibPalette = palette;
        CopyPaletteToDibInfo(palette);
    }
}

void TChunkIHDR::CopyPaletteToDibInfo(std::span<const TColor> palette) {
    const size_t count = std::min(palette.size(), ColorTable.size());
    std::copy_n(palette.begin(), count, ColorTable.begin());
    UsedColors = count;
    SyncImagePalette();
}

void TChunkIHDR::SyncImagePalette() {
    if (Image.Palette().empty()) return;
    Image.SetPalette(std::span(ColorTable).first(Image.Palette().size()));
}

void TChunkIHDR::AssignChunk(const TChunk& source) {
    const auto* header = dynamic_cast<const TChunkIHDR*>(&source);
    if (header == nullptr) throw EPngError(kPngIncompatibleChunks);
    TypeCode = header->TypeCode;
    Width = header->Width;
    Height = header->Height;
    BitDepth = header->BitDepth;
    ColorType = header->ColorType;
    CompressionMethod = header->CompressionMethod;
    FilterMethod = header->FilterMethod;
    InterlaceMethod = header->InterlaceMethod;
    PrepareImage();
    Image = header->Image;
    AlphaBytes = header->AlphaBytes;
    FileSamples = header->FileSamples;
    ColorTable = header->ColorTable;
    UsedColors = header->UsedColors;
    DibPalette = header->DibPalette;
}

}  // namespace reelpost::picture
