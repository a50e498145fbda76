#include "picture/png_chunks.h"

#include <cmath>

#include "picture/png_errors.h"
#include "picture/png_header_chunk.h"
#include "picture/png_picture.h"
#include "picture/png_zlib_block.h"

namespace reelpost::picture {

namespace {

constexpr size_t kLargestPalette = 256;
/// A text chunk that inflates to more than this is refused as damaged.
constexpr size_t kLargestText = 64 << 20;

template <typename T>
const T& SameClass(const TChunk& source) {
    const auto* chunk = dynamic_cast<const T*>(&source);
    if (chunk == nullptr) throw EPngError(kPngIncompatibleChunks);
    return *chunk;
}

double PowerOf(double base, double exponent) {
    if (exponent == 0) return 1;
    if (base == 0) return 0;
    return std::exp(exponent * std::log(base));
}

TColor Grey(uint8_t level) { return RGB(level, level, level); }

}  // namespace

// PLTE

void TChunkPLTE::AssignChunk(const TChunk& source) {
    const auto& palette = SameClass<TChunkPLTE>(source);
    TChunk::AssignChunk(palette);
    EntryCount = palette.EntryCount;
}

bool TChunkPLTE::LoadChunk(TStream& stream, std::string_view type, uint32_t length) {
    const bool result = TChunk::LoadChunk(stream, type, length);
    if (PayloadSize() % 3 != 0 || PayloadSize() / 3 > kLargestPalette) throw EPNGInvalidPalette();
    EntryCount = PayloadSize() / 3;
    const auto& gamma = OwnerPicture().GammaLookup;
    std::vector<TColor> palette(EntryCount);
    for (int i = 0; i < EntryCount; ++i) {
        const uint8_t* entry = Payload().data() + 3 * i;
        palette[i] = RGB(gamma[entry[0]], gamma[entry[1]], gamma[entry[2]]);
    }
    OwnerPicture().SetPalette(palette);
    return result;
}

bool TChunkPLTE::SaveChunk(TStream& stream) {
    const TChunkIHDR& header = Header();
    if (header.ColorType != ctPalette) return TChunk::SaveChunk(stream);
    if (EntryCount == 0) EntryCount = header.UsedColors;
    const auto& gamma = OwnerPicture().GammaLookup;
    const auto& inverse = OwnerPicture().InverseGammaLookup;
    // An entry that still shows what it was read as keeps its bytes: the gamma does not map back exactly.
    const Bytes read(Payload().begin(), Payload().end());
    ResizePayload(3 * size_t(EntryCount));
    for (int i = 0; i < EntryCount; ++i) {
        const TColor color = size_t(i) < header.DibPalette.size() ? header.DibPalette[i] : clBlack;
        uint8_t* entry = Payload().data() + 3 * i;
        if (read.size() >= 3 * size_t(i) + 3) {
            const uint8_t* was = read.data() + 3 * i;
            if (color == RGB(gamma[was[0]], gamma[was[1]], gamma[was[2]])) {
                std::copy_n(was, 3, entry);
                continue;
            }
        }
        entry[0] = inverse[GetRValue(color)];
        entry[1] = inverse[GetGValue(color)];
        entry[2] = inverse[GetBValue(color)];
    }
    return TChunk::SaveChunk(stream);
}

TColor TChunkPLTE::PaletteEntry(int index) const {
    if (index < 0 || index >= EntryCount) throw EPngError(kPngNoSuchPaletteEntry);
    return Header().ColorTable[index];
}

// gAMA

TChunkgAMA::TChunkgAMA(TPNGPicture& owner) : TChunk(owner, "gAMA") { StoreGamma(1); }

uint32_t TChunkgAMA::GammaValue() {
    if (PayloadSize() != 4) {
        StoreGamma(1);
        return 1;
    }
    return Load<uint32_t>(Payload().data(), std::endian::big);
}

void TChunkgAMA::StoreGamma(uint32_t value) {
    ResizePayload(4);
    Store<uint32_t>(Payload().data(), value, std::endian::big);
}

void TChunkgAMA::AssignChunk(const TChunk& source) {
    TypeCode = source.TypeCode;
    StoreGamma(const_cast<TChunkgAMA&>(SameClass<TChunkgAMA>(source)).GammaValue());
}

bool TChunkgAMA::LoadChunk(TStream& stream, std::string_view type, uint32_t length) {
    const bool result = TChunk::LoadChunk(stream, type, length);
    const uint32_t gamma = GammaValue();
    if (gamma == 0) return result;
    TPNGPicture& owner = OwnerPicture();
    const double exponent = 1 / (gamma / 100000.0 * 2.2);
    for (int i = 0; i < 256; ++i) {
        const auto value = static_cast<uint8_t>(std::nearbyint(PowerOf(i / 255.0, exponent) * 255));
        owner.GammaLookup[i] = value;
        owner.InverseGammaLookup[value] = i;
    }
    return result;
}

// tRNS

void TChunktRNS::AssignChunk(const TChunk& source) {
    const auto& transparency = SameClass<TChunktRNS>(source);
    TChunk::AssignChunk(transparency);
    AlphaValues = transparency.AlphaValues;
    SingleLevel = transparency.SingleLevel;
}

bool TChunktRNS::LoadChunk(TStream& stream, std::string_view type, uint32_t length) {
    const bool result = TChunk::LoadChunk(stream, type, length);
    if (PayloadSize() > kLargestPalette) throw EPNGInvalidPalette();
    const TChunkIHDR& header = Header();
    if (header.ColorType == ctGrey || header.ColorType == ctRGB) {
        // Two-bit grey is held, and written, five times over; the key goes along. Sixteen-bit samples are written
        // as they were read, and so is their key.
        for (size_t i = 0; i + 1 < PayloadSize() && header.BitDepth == 2; i += 2) {
            const uint16_t sample = Load<uint16_t>(Payload().data() + i, std::endian::big);
            Store<uint16_t>(Payload().data() + i, 5 * (sample & 3), std::endian::big);
        }
    }
    AlphaValues.fill(255);
    std::copy(Payload().begin(), Payload().end(), AlphaValues.begin());
    if (header.ColorType == ctPalette) {
        const auto translucent = std::ranges::count_if(Payload(), [](uint8_t alpha) { return alpha != 255; });
        // A single entry that is only partly transparent still needs blending.
        SingleLevel = translucent == 1 && std::ranges::count(Payload(), 0) == 1;
    } else {
        SingleLevel = header.ColorType == ctGrey || header.ColorType == ctRGB;
    }
    return result;
}

bool TChunktRNS::SaveChunk(TStream& stream) {
    if (PayloadSize() <= kLargestPalette) std::copy_n(AlphaValues.begin(), PayloadSize(), Payload().begin());
    return TChunk::SaveChunk(stream);
}

uint16_t TChunktRNS::KeySample(int index) const {
    if (PayloadSize() < size_t(2 * index + 2)) return 0;
    return Load<uint16_t>(Payload().data() + 2 * index, std::endian::big);
}

bool TChunktRNS::HoldsKey(const uint8_t* file_samples) const {
    const TChunkIHDR& header = Header();
    const int channels = header.ColorType == ctGrey ? 1 : header.ColorType == ctRGB ? 3 : 0;
    if (channels == 0 || PayloadSize() < size_t(2 * channels)) return false;
    for (int channel = 0; channel < channels; ++channel) {
        const uint16_t sample = header.BitDepth == 16 ? Load<uint16_t>(file_samples + 2 * channel, std::endian::big)
                                                      : file_samples[channel];
        if (sample != KeySample(channel)) return false;
    }
    return true;
}

uint8_t TChunktRNS::KeyLevel(int index) const {
    const uint16_t sample = KeySample(index);
    // The image holds the high byte of a 16-bit sample.
    return Header().BitDepth == 16 ? sample >> 8 : sample & 0xFF;
}

std::optional<int> TChunktRNS::KeyIndex() const {
    const TChunkIHDR& header = Header();
    if (header.ColorType == ctGrey) return PayloadSize() >= 2 ? std::optional<int>(KeyLevel(0)) : std::nullopt;
    if (header.ColorType != ctPalette) return std::nullopt;
    for (size_t i = 0; i < PayloadSize(); ++i) {
        if (AlphaValues[i] == 0) return i;
    }
    return std::nullopt;
}

TColor TChunktRNS::TransparentColour() const {
    const TChunkIHDR& header = Header();
    const auto& gamma = OwnerPicture().GammaLookup;
    switch (header.ColorType) {
        case ctGrey: {
            const std::optional<int> index = KeyIndex();
            return index ? Grey(GetRValue(header.ColorTable[*index])) : 0;
        }
        case ctRGB:
            if (PayloadSize() < 6) return 0;
            return RGB(gamma[KeyLevel(0)], gamma[KeyLevel(1)], gamma[KeyLevel(2)]);
        case ctPalette: {
            const std::optional<int> index = KeyIndex();
            if (!index) return 0;
            const auto* palette = OwnerPicture().ChunkList.FindChunk<TChunkPLTE>();
            return palette ? palette->PaletteEntry(*index) : header.ColorTable[*index];
        }
        default: return 0;
    }
}

void TChunktRNS::SetTransparentColour(TColor color) {
    AlphaValues.fill(0);
    SingleLevel = true;
    TChunkIHDR& header = Header();
    // The new key is a level that the image shows, and the pixels that show it are the ones it leaves out; the
    // samples that the file held could keep some of them apart from it, so they are written as the image shows them.
    header.FileSamples = {};
    // Sixteen-bit samples are written as their byte twice, and the key with them.
    const int scale = header.BitDepth == 16 ? 0x101 : 1;
    const auto store_samples = [&](std::initializer_list<uint8_t> samples) {
        ResizePayload(2 * samples.size());
        uint8_t* at = Payload().data();
        for (uint8_t sample : samples) {
            Store<uint16_t>(at, sample * scale, std::endian::big);
            at += 2;
        }
        std::copy(Payload().begin(), Payload().end(), AlphaValues.begin());
    };
    switch (header.ColorType) {
        case ctGrey: return store_samples({GetRValue(color)});
        case ctRGB: return store_samples({GetRValue(color), GetGValue(color), GetBValue(color)});
        case ctPalette: {
            const int compared = std::min<int>(header.UsedColors, header.ColorTable.size());
            const TColor rgb = color & 0xFFFFFF;
            int k = 0;
            while (k < compared && (header.ColorTable[k] & 0xFFFFFF) != rgb) ++k;
            // A colour that no entry has makes no entry transparent, and so leaves nothing to key: the picture
            // reads as it will once saved and loaded again.
            SingleLevel = k < compared;
            const int count = k < compared ? k + 1 : std::max(k, 1);
            std::fill_n(AlphaValues.begin(), k < compared ? k : count, 255);
            ResizePayload(count);
            std::copy_n(AlphaValues.begin(), count, Payload().begin());
            return;
        }
        default: return;
    }
}

// pHYs

void TChunkpHYs::AssignChunk(const TChunk& source) {
    const auto& physical = SameClass<TChunkpHYs>(source);
    TChunk::AssignChunk(physical);
    PixelsPerUnitX = physical.PixelsPerUnitX;
    PixelsPerUnitY = physical.PixelsPerUnitY;
    UnitSpecifier = physical.UnitSpecifier;
    read_fields_ = physical.read_fields_;
}

bool TChunkpHYs::LoadChunk(TStream& stream, std::string_view type, uint32_t length) {
    const bool result = TChunk::LoadChunk(stream, type, length);
    read_fields_ = PayloadSize() == 9;
    if (read_fields_) {
        PixelsPerUnitX = Load<uint32_t>(Payload().data(), std::endian::big);
        PixelsPerUnitY = Load<uint32_t>(Payload().data() + 4, std::endian::big);
        UnitSpecifier = Payload()[8];
    }
    return result;
}

bool TChunkpHYs::SaveChunk(TStream& stream) {
    if (read_fields_ || PixelsPerUnitX != 0 || PixelsPerUnitY != 0 || UnitSpecifier != 0) {
        ResizePayload(9);
        Store<uint32_t>(Payload().data(), PixelsPerUnitX, std::endian::big);
        Store<uint32_t>(Payload().data() + 4, PixelsPerUnitY, std::endian::big);
        Payload()[8] = UnitSpecifier;
    }
    return TChunk::SaveChunk(stream);
}

// tIME

void TChunktIME::AssignChunk(const TChunk& source) {
    const auto& time = SameClass<TChunktIME>(source);
    TChunk::AssignChunk(time);
    Year = time.Year;
    Month = time.Month;
    Day = time.Day;
    Hour = time.Hour;
    Minute = time.Minute;
    Second = time.Second;
    read_fields_ = time.read_fields_;
}

bool TChunktIME::LoadChunk(TStream& stream, std::string_view type, uint32_t length) {
    const bool result = TChunk::LoadChunk(stream, type, length);
    read_fields_ = PayloadSize() == 7;
    if (read_fields_) {
        const uint8_t* fields = Payload().data();
        Year = Load<uint16_t>(fields, std::endian::big);
        Month = fields[2];
        Day = fields[3];
        Hour = fields[4];
        Minute = fields[5];
        Second = fields[6];
    }
    return result;
}

bool TChunktIME::SaveChunk(TStream& stream) {
    if (read_fields_ || Year != 0 || Month != 0 || Day != 0 || Hour != 0 || Minute != 0 || Second != 0) {
        ResizePayload(7);
        uint8_t* fields = Payload().data();
        Store<uint16_t>(fields, Year, std::endian::big);
        fields[2] = Month;
        fields[3] = Day;
        fields[4] = Hour;
        fields[5] = Minute;
        fields[6] = Second;
    }
    return TChunk::SaveChunk(stream);
}

// tEXt

void TChunktEXt::AssignChunk(const TChunk& source) {
    const auto& text = SameClass<TChunktEXt>(source);
    TChunk::AssignChunk(text);
    Keyword = text.Keyword;
    TextValue = text.TextValue;
    read_fields_ = text.read_fields_;
}

bool TChunktEXt::LoadChunk(TStream& stream, std::string_view type, uint32_t length) {
    const bool result = TChunk::LoadChunk(stream, type, length);
    read_fields_ = PayloadSize() > 2;
    if (read_fields_) {
        const std::string_view payload = AsText(Payload());
        const size_t zero = std::min(payload.find('\0'), payload.size());
        Keyword = payload.substr(0, zero);
        TextValue = zero < payload.size() ? payload.substr(zero + 1) : std::string_view();
    }
    return result;
}

bool TChunktEXt::SaveChunk(TStream& stream) {
    if (!KeepsPayload()) {
        const std::string payload = Keyword + '\0' + TextValue;
        Payload().assign(payload.begin(), payload.end());
    }
    return TChunk::SaveChunk(stream);
}

// zTXt

void TChunkzTXt::AssignChunk(const TChunk& source) {
    TChunktEXt::AssignChunk(source);
    decoded_ = SameClass<TChunkzTXt>(source).decoded_;
}

bool TChunkzTXt::LoadChunk(TStream& stream, std::string_view type, uint32_t length) {
    const bool result = TChunktEXt::LoadChunk(stream, type, length);
    decoded_ = false;
    if (PayloadSize() >= 4) {
        const std::string_view payload = AsText(Payload());
        const size_t zero = std::min(payload.find('\0'), payload.size());
        Keyword = payload.substr(0, zero);
        TextValue.clear();
        if (zero + 1 < payload.size() && payload[zero + 1] == 0) {
            const ZlibBlock text = InflateBlock(ByteSpan(Payload()).subspan(zero + 2), kLargestText);
            if (text.ok) TextValue = AsText(text.data);
            decoded_ = text.ok;
        }
    }
    read_fields_ = decoded_;
    return result;
}

bool TChunkzTXt::SaveChunk(TStream& stream) {
    // A text that could not be inflated keeps its bytes, rather than becoming a blank.
    if (!decoded_ && TextValue.empty()) return TChunk::SaveChunk(stream);
    if (TextValue.empty()) TextValue = " ";
    const ZlibBlock compressed = DeflateBlock(AsBytes(TextValue), OwnerPicture().DeflateLevel);
    if (!compressed.ok) return false;
    Payload().assign(Keyword.begin(), Keyword.end());
    Payload().push_back(0);
    Payload().push_back(0);
    Payload().insert(Payload().end(), compressed.data.begin(), compressed.data.end());
    return TChunk::SaveChunk(stream);
}

}  // namespace reelpost::picture
