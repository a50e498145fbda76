#include "picture/png_picture.h"

#include <numeric>

#include "picture/png_chunks.h"
#include "picture/png_errors.h"
#include "picture/png_header_chunk.h"
#include "picture/png_image_data.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/picture.h"

namespace reelpost::picture {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

bool IsCritical(std::string_view type) { return (type[0] & 0x20) == 0; }

}  // namespace

TPNGPicture::TPNGPicture() { ResetGamma(); }

TPNGPicture::~TPNGPicture() { ClearChunks(); }

void TPNGPicture::ResetGamma() {
    std::iota(GammaLookup.begin(), GammaLookup.end(), 0);
    std::iota(InverseGammaLookup.begin(), InverseGammaLookup.end(), 0);
}

void TPNGPicture::ClearChunks() {
    ResetGamma();
    ChunkList.SetCount(0);
}

bool TPNGPicture::HasHeader() const {
    return ChunkList.Count() > 0 && dynamic_cast<TChunkIHDR*>(ChunkList.Item(0)) != nullptr;
}

TChunkIHDR& TPNGPicture::HeaderChunk() const {
    if (!HasHeader()) throw EPNGHeaderNotPresent();
    return static_cast<TChunkIHDR&>(*ChunkList.Item(0));
}

int TPNGPicture::Width() const { return HasHeader() ? HeaderChunk().Width : 0; }

int TPNGPicture::Height() const { return HasHeader() ? HeaderChunk().Height : 0; }

size_t TPNGPicture::RowBytesFor(uint64_t count, int color_type, int bit_depth) {
    const uint64_t bits = count * bit_depth;
    switch (color_type) {
        case ctGrey:
        case ctPalette: return (bits + 7) / 8;
        case ctRGB: return bits * 3 / 8;
        case ctGreyAlpha: return bits * 2 / 8;
        case ctRGBAlpha: return bits * 4 / 8;
        default: return 0;
    }
}

TPNGPicture::RowShape TPNGPicture::RowGeometry() const {
    if (!HasHeader()) return {};
    const TChunkIHDR& header = HeaderChunk();
    const int depth = header.BitDepth;
    RowShape shape{RowBytesFor(header.Width, header.ColorType, depth), 0};
    switch (header.ColorType) {
        case ctGrey: shape.filter_offset = depth == 16 ? 2 : 1; break;
        case ctPalette: shape.filter_offset = 1; break;
        case ctRGB: shape.filter_offset = depth * 3 / 8; break;
        case ctGreyAlpha: shape.filter_offset = depth / 4; break;
        case ctRGBAlpha: shape.filter_offset = depth / 2; break;
        default: break;
    }
    return shape;
}

// Loading and saving

void TPNGPicture::LoadFromStream(TStream& stream) {
    ClearChunks();
    uint8_t signature[8];
    if (stream.Read(signature, 8) != 8 || !std::equal(signature, signature + 8, kSignature)) {
        throw EPNGInvalidFileHeader();
    }
    bool image_data_met = false;
    for (;;) {
        uint8_t fields[8];
        const size_t got = stream.Read(fields, 8);
        if (got < 8) throw EPngUnexpectedEnd();
        const uint32_t length = Load<uint32_t>(fields, std::endian::big);
        const std::string type(reinterpret_cast<const char*>(fields + 4), 4);
        if (ChunkList.Count() == 0 && type != "IHDR") {
            ClearChunks();
            throw EPNGIHDRNotFirst();
        }
        // Later IDAT chunks were read with the first; cHRM is never kept.
        if ((image_data_met && type == "IDAT") || type == "cHRM") {
            stream.Seek(int64_t{length} + 4, soCurrent);
            continue;
        }
        image_data_met |= type == "IDAT";
        std::unique_ptr<TChunk> chunk = CreateChunkForType(*this, type);
        const bool unknown = chunk->TypeName().empty();
        TChunk& added = *chunk;
        ChunkList.Add(std::move(chunk));
        if (unknown && IsCritical(type)) throw EPNGUnknownCriticalChunk();
        if (!added.LoadChunk(stream, type, length) || type == "IEND") break;
    }
    if (!image_data_met) throw EPNGNoImageData();
    Changed();
}

void TPNGPicture::SaveToStream(TStream& stream) const {
    stream.WriteBuffer(kSignature, sizeof kSignature);
    for (const auto& chunk : ChunkList) {
        if (chunk) chunk->SaveChunk(stream);
    }
}

// Palette and transparency

const std::vector<TColor>& TPNGPicture::Palette() const {
    static const std::vector<TColor> none;
    return HasHeader() ? HeaderChunk().DibPalette : none;
}

void TPNGPicture::ReplacePalette(std::span<const TColor> palette, bool copy_entries) {
    if (!HasHeader()) return;
    TChunkIHDR& header = HeaderChunk();
    if (!header.UsesPalette) return;
    if (copy_entries) header.CopyPaletteToDibInfo(palette);
    header.DibPalette.assign(palette.begin(), palette.end());
}

TTransparencyKind TPNGPicture::TransparencyKind() const {
    if (!HasHeader()) return tkOpaque;
    const auto* transparency = ChunkList.FindChunk<TChunktRNS>();
    switch (HeaderChunk().ColorType) {
        // A key too short to hold its samples is no key: nothing, black least of all, is left out.
        case ctGrey: return transparency && transparency->PayloadSize() >= 2 ? tkColorKey : tkOpaque;
        case ctRGB: return transparency && transparency->PayloadSize() >= 6 ? tkColorKey : tkOpaque;
        case ctPalette:
            if (!transparency) return tkOpaque;
            return transparency->SingleLevel ? tkColorKey : tkAlpha;
        case ctGreyAlpha:
        case ctRGBAlpha: return tkAlpha;
        default: return tkOpaque;
    }
}

TColor TPNGPicture::TransparentColour() const {
    const auto* transparency = ChunkList.FindChunk<TChunktRNS>();
    return transparency ? transparency->TransparentColour() : 0;
}

TCanvas& TPNGPicture::DibCanvas() { return HeaderChunk().Image.Canvas(); }

uint8_t* TPNGPicture::DibRow(int y) const { return HeaderChunk().DibRow(y); }

uint8_t* TPNGPicture::AlphaRow(int y) const { return HeaderChunk().AlphaRow(y); }

// Size and pixels

namespace {

/// Clears the bits after pixel `edge` in the byte that holds it. A packed row's last byte keeps whatever its unused
/// bits held, from the file or from pixels cut off before; the pixels that growing adds must start out 0.
void ClearBeyondEdge(TChunkIHDR& header, int edge, int rows) {
    const int bits = header.DibBitCount();
    const int used = edge * bits % 8;
    if (bits >= 8 || used == 0) return;
    const auto kept = static_cast<uint8_t>(0xFF << (8 - used));
    for (int y = 0; y < rows; ++y) header.DibRow(y)[size_t(edge) * bits / 8] &= kept;
}

}  // namespace

void TPNGPicture::Resize(int width, int height) {
    if (width < 1 || height < 1) throw EPNGInvalidNewSize();
    TChunkIHDR& header = HeaderChunk();
    const int old_width = header.Width, old_height = header.Height;
    try {
        Bytes alpha;
        if (!header.AlphaBytes.empty()) {
            alpha.assign(size_t(width) * height, 255);
            for (int y = 0; y < std::min(height, old_height); ++y) {
                std::copy_n(header.AlphaRow(y), std::min(width, old_width), alpha.data() + size_t(y) * width);
            }
        }
        header.Image.SetSize(width, height);
        header.AlphaBytes = std::move(alpha);
        header.FileSamples = {};
        ClearBeyondEdge(header, std::min(width, old_width), std::min(height, old_height));
    } catch (const EOutOfResources&) {
        throw EPNGOutMemory();
    } catch (const std::bad_alloc&) {
        throw EPNGOutMemory();
    }
    header.Width = width;
    header.Height = height;
    header.DibRowBytes = header.Image.RowLength();
    Changed();
}

namespace {

/// Where pixel `x` of a row of palette indexes lies.
struct IndexField {
    IndexField(int x, int bits) : byte(size_t(x) * bits / 8), shift(8 - bits - x * bits % 8), mask((1 << bits) - 1) {}
    size_t byte;
    int shift;
    int mask;
};

uint8_t NearestPaletteIndex(const std::vector<TColor>& palette, TColor color) {
    int best = 0, best_distance = INT32_MAX;
    for (size_t i = 0; i < palette.size(); ++i) {
        const int r = GetRValue(palette[i]) - GetRValue(color), g = GetGValue(palette[i]) - GetGValue(color),
                  b = GetBValue(palette[i]) - GetBValue(color);
        const int distance = r * r + g * g + b * b;
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return best;
}

}  // namespace

TColor TPNGPicture::PixelAt(int x, int y) const {
    if (!HasHeader() || x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
    const TChunkIHDR& header = HeaderChunk();
    const uint8_t* row = header.DibRow(y);
    switch (header.ColorType) {
        case ctGrey:
        case ctPalette: {
            const int bits = header.DibBitCount();
            const IndexField field(x, bits);
            const int sample = row[field.byte] >> field.shift & field.mask;
            if (header.ColorType == ctPalette) {
                // The entries carry the gamma already.
                const auto* palette = ChunkList.FindChunk<TChunkPLTE>();
                return palette ? palette->PaletteEntry(sample) : header.ColorTable[sample];
            }
            const uint8_t level = GammaLookup[255 * sample / ((1 << bits) - 1)];
            return RGB(level, level, level);
        }
        case ctGreyAlpha: return RGB(row[x], row[x], row[x]);
        case ctRGB:
        case ctRGBAlpha: return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        default: return 0;
    }
}

void TPNGPicture::SetPixelAt(int x, int y, TColor color) {
    if (!HasHeader() || x < 0 || y < 0 || x >= Width() || y >= Height()) return;
    TChunkIHDR& header = HeaderChunk();
    uint8_t* row = header.DibRow(y);
    const TColor rgb = ColorToRGB(color);
    switch (header.ColorType) {
        case ctGrey:
        case ctPalette: {
            const IndexField field(x, header.DibBitCount());
            const int index = NearestPaletteIndex(header.DibPalette, rgb);
            row[field.byte] = (row[field.byte] & ~(field.mask << field.shift)) | (index & field.mask) << field.shift;
            return;
        }
        case ctGreyAlpha: row[x] = GetRValue(rgb); return;
        case ctRGB:
        case ctRGBAlpha:
            row[3 * x + 2] = GetRValue(rgb);
            row[3 * x + 1] = GetGValue(rgb);
            row[3 * x] = GetBValue(rgb);
            return;
        default: return;
    }
}

// Copies and conversions

void TPNGPicture::CopyFrom(const TPNGPicture& source) {
    if (&source == this) return;
    InterlaceKind = source.InterlaceKind;
    SetIdatChunkLimit(source.IdatChunkLimit());
    DeflateLevel = source.DeflateLevel;
    FilterSet = source.FilterSet;
    ClearChunks();
    for (const auto& chunk : source.ChunkList) {
        if (!chunk) continue;
        std::unique_ptr<TChunk> copy = CreateChunkForType(*this, chunk->TypeCode);
        copy->AssignChunk(*chunk);
        ChunkList.Add(std::move(copy));
    }
    // The pixels were read with the source's gamma; without its tables a copy would be corrected twice on saving.
    GammaLookup = source.GammaLookup;
    InverseGammaLookup = source.InverseGammaLookup;
    Changed();
}

void TPNGPicture::AssignFromHandle(const TBitmap& bitmap, bool transparent, TColor key_color) {
    ClearChunks();
    auto header = std::make_unique<TChunkIHDR>(*this);
    TChunkIHDR& ihdr = *header;
    const int bits = bitmap.BitCount();
    ihdr.Width = bitmap.Width();
    ihdr.Height = bitmap.Height();
    ihdr.BitDepth = bits < 16 ? bits : 8;
    ihdr.ColorType = bits < 16 ? ctPalette : ctRGB;
    ChunkList.Add(std::move(header));
    ihdr.PrepareImage();
    if (ihdr.UsesPalette) {
        for (int y = 0; y < bitmap.Height(); ++y) std::copy_n(bitmap.ScanLine(y), ihdr.DibRowBytes, ihdr.DibRow(y));
        ihdr.CopyPaletteToDibInfo(bitmap.Palette());
    } else {
        std::vector<uint32_t> argb(bitmap.Width());
        for (int y = 0; y < bitmap.Height(); ++y) {
            bitmap.ReadArgb(0, y, argb);
            uint8_t* row = ihdr.DibRow(y);
            for (size_t x = 0; x < argb.size(); ++x) {
                row[3 * x] = argb[x] & 0xFF;
                row[3 * x + 1] = argb[x] >> 8 & 0xFF;
                row[3 * x + 2] = argb[x] >> 16 & 0xFF;
            }
        }
    }
    TChunkPLTE* palette = nullptr;
    if (ihdr.UsesPalette) {
        auto chunk = std::make_unique<TChunkPLTE>(*this);
        palette = chunk.get();
        ChunkList.Add(std::move(chunk));
    }
    TChunktRNS* transparency = nullptr;
    if (transparent) {
        auto chunk = std::make_unique<TChunktRNS>(*this);
        transparency = chunk.get();
        ChunkList.Add(std::move(chunk));
    }
    ChunkList.Add(std::make_unique<TChunkIDAT>(*this));
    ChunkList.Add(std::make_unique<TChunkIEND>(*this));
    if (palette) {
        palette->EntryCount = 1 << bits;
        ReplacePalette(std::span(ihdr.ColorTable).first(palette->EntryCount), false);
    }
    if (transparency) transparency->SetTransparentColour(key_color);
    Changed();
}

void TPNGPicture::Assign(const TPersistent& source) {
    if (const auto* png = dynamic_cast<const TPNGPicture*>(&source)) return CopyFrom(*png);
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&source)) {
        const std::optional<TColor> key = bitmap->TransparentColor();
        return AssignFromHandle(*bitmap, key.has_value(), key ? ColorToRGB(*key) : 0);
    }
    TGraphic::Assign(source);
}

void TPNGPicture::AssignTo(TPersistent& target) const {
    if (auto* png = dynamic_cast<TPNGPicture*>(&target)) return png->CopyFrom(*this);
    auto* bitmap = dynamic_cast<TBitmap*>(&target);
    if (bitmap != nullptr && HasHeader()) return AssignToBitmap(*bitmap);
    TGraphic::AssignTo(target);
}

void TPNGPicture::AssignToBitmap(TBitmap& bitmap) const {
    const TChunkIHDR& header = HeaderChunk();
    const TTransparencyKind kind = TransparencyKind();
    TPixelFormat format;
    if (kind == tkAlpha) {
        format = pf24bit;
    } else if (header.BitDepth == 1) {
        format = pf1bit;
    } else if (header.BitDepth == 2 || header.BitDepth == 4) {
        format = pf4bit;
    } else if ((header.BitDepth == 8 || header.BitDepth == 16) && header.ColorType != ctPalette) {
        format = pf24bit;
    } else if (header.BitDepth == 8 || header.BitDepth == 16) {
        format = pf8bit;
    } else {
        throw Exception("");
    }
    TBitmap result(Width(), Height(), format);
    // The colour table goes along, so that drawing finds every colour of the picture.
    if (header.UsesPalette && format != pf24bit) result.SetPalette(header.ColorTable);
    if (kind == tkColorKey) {
        // The pixels that the key leaves out take the key's colour, so that the bitmap leaves them out in turn.
        const TColor key = TransparentColour();
        result.Canvas().Brush.Color = key;
        result.Canvas().FillRect(result.Bounds());
        Draw(result.Canvas(), result.Bounds());
        result.SetTransparentColor(key);
    } else {
        Draw(result.Canvas(), result.Bounds());
    }
    bitmap = std::move(result);
}

void TPNGPicture::SaveToClipboardFormat(TBitmap& data) const {
    TBitmap bitmap(Width(), Height(), pf24bit);
    Draw(bitmap.Canvas(), bitmap.Bounds());
    data = std::move(bitmap);
}

void TPNGPicture::LoadFromClipboardFormat(const TBitmap& data) { AssignFromHandle(data, false, 0); }

void RegisterPngPictureFormat() {
    TPicture::RegisterFileFormat({"PNG", "Portable Network Graphics", "TPNGPicture",
                                  []() -> std::unique_ptr<TGraphic> { return std::make_unique<TPNGPicture>(); }});
}

}  // namespace reelpost::picture
