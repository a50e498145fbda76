#include "movie/media/bmp_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/base/byte_reader.h"
#include "platform/base/file_stream.h"

namespace reelpost::movie {

namespace {

constexpr int kFileHeaderSize = 14, kInfoHeaderSize = 40, kCoreHeaderSize = 12;
/// Larger pictures are refused before their rows are allocated.
constexpr int64_t kMaxImageBytes = int64_t{512} << 20;
constexpr int kMaxSide = 1 << 16;
constexpr int64_t kMaxShortImageBytes = int64_t{16} << 20;
/// The most that run-length data can expand.
constexpr int64_t kMaxExpansion = 128;
constexpr std::array kDepths{1, 4, 8, 16, 24, 32};

uint8_t ExpandChannelTo8(uint32_t value, int bits) {
    switch (bits) {
        case 1: return value ? 255 : 0;
        case 2: return value << 6 | value << 4 | value << 2 | value;
        case 3: return value << 5 | value << 2 | value >> 1;
        case 4: return value << 4 | value;
        case 5: return value << 3 | value >> 2;
        case 6: return value << 2 | value >> 4;
        case 7: return value << 1 | value >> 6;
        default: return value;
    }
}

uint32_t LowBits(int bits) { return bits >= 32 ? 0xFFFFFFFF : (uint32_t{1} << bits) - 1; }

/// What the headers of a BMP file say, whatever the size of its info header.
struct ParsedHeaders {
    BitmapInfo Info;
    uint32_t PixelOffset = 0;
};

ParsedHeaders ParseBMPHeaders(ByteReader in) {
    ParsedHeaders parsed;
    BitmapInfoHeader& header = parsed.Info.Header;
    in.Skip(10);
    parsed.PixelOffset = in.Read<uint32_t>();
    const uint32_t header_size = in.Read<uint32_t>();
    const size_t header_start = kFileHeaderSize;
    int palette_entry_size = 4;
    if (header_size == kCoreHeaderSize) {
        header.Width = in.Read<uint16_t>();
        header.Height = in.Read<int16_t>();
        header.Planes = in.Read<uint16_t>();
        header.BitCount = in.Read<uint16_t>();
        palette_entry_size = 3;
    } else if (header_size >= kInfoHeaderSize) {
        header.Width = in.Read<int32_t>();
        header.Height = in.Read<int32_t>();
        header.Planes = in.Read<uint16_t>();
        header.BitCount = in.Read<uint16_t>();
        header.Compression = in.Read<uint32_t>();
        header.SizeImage = in.Read<uint32_t>();
        header.XPelsPerMeter = in.Read<int32_t>();
        header.YPelsPerMeter = in.Read<int32_t>();
        header.ClrUsed = in.Read<uint32_t>();
        header.ClrImportant = in.Read<uint32_t>();
        // Later headers carry the masks inside; the first one follows them with the masks.
        if (header.Compression == biBitFields)
            for (int i = 0; i < 3; ++i) parsed.Info.Colors[i] = in.Read<uint32_t>();
    } else {
        throw EBMPError("The bitmap header of " + std::to_string(header_size) + " bytes is not supported");
    }
    if (header.BitCount <= 8) {
        const int full = 1 << header.BitCount;
        const int count = header.ClrUsed > 0 && header.ClrUsed < uint32_t(full) ? header.ClrUsed : full;
        in.Seek(std::min<size_t>(header_start + header_size, in.Size()));
        for (int i = 0; i < count && in.Remaining() >= size_t(palette_entry_size); ++i) {
            const ByteSpan entry = in.ReadBytes(palette_entry_size);
            parsed.Info.Colors[i] =
                entry[0] | entry[1] << 8 | entry[2] << 16 | (palette_entry_size == 4 ? entry[3] << 24 : 0);
        }
    }
    return parsed;
}

}  // namespace

TBMPReader& TBMPReader::operator=(const TBMPReader& other) {
    if (this != &other) Assign(other, true);
    return *this;
}

bool TBMPReader::HasMasks() const { return (BitCount() == 16 || BitCount() == 32) && Compression() == biBitFields; }

void TBMPReader::CheckSize(int64_t width, int64_t height, int bit_count) {
    if (width < 0 || width > kMaxSide || height < -kMaxSide || height > kMaxSide)
        throw EBMPError("The bitmap size " + std::to_string(width) + " x " + std::to_string(height) +
                        " is not supported");
    const int64_t stride = (width * (bit_count == 0 ? 32 : bit_count) + 31) / 32 * 4;
    if (stride * std::abs(height) > kMaxImageBytes) throw EBMPError("The bitmap is too large");
}

void TBMPReader::Setup(uint8_t* pixels, int width, int blue_bits, int green_bits, int red_bits, int bit_count,
                       int height) {
    if (bit_count == 0) bit_count = 32;
    if (std::ranges::find(kDepths, bit_count) == kDepths.end())
        throw EBMPError("Bitmaps of " + std::to_string(bit_count) + " bits per pixel are not supported");
    CheckSize(width, height, bit_count);
    BitmapInfoHeader& header = info_.Header;
    if (blue_bits + green_bits + red_bits > 0) {
        header.Compression = biBitFields;
    } else {
        header.Compression = biRGB;
        const int base = bit_count == 16 ? 5 : 8;
        blue_bits = green_bits = red_bits = base;
    }
    if (bit_count == 16 || bit_count == 32) {
        info_.Colors[2] = LowBits(blue_bits);
        info_.Colors[1] = LowBits(blue_bits + green_bits) & ~LowBits(blue_bits);
        info_.Colors[0] = LowBits(blue_bits + green_bits + red_bits) & ~LowBits(blue_bits + green_bits);
    }
    if (pixels == nullptr && pixels_ != nullptr && width == Width() && height == Height() && bit_count == BitCount() &&
        blue_bits == blue_bits_ && green_bits == green_bits_ && red_bits == red_bits_)
        return;

    header.Width = width;
    header.Height = height;
    header.BitCount = bit_count;
    row_count_ = std::abs(height);
    blue_bits_ = blue_bits, green_bits_ = green_bits, red_bits_ = red_bits;
    blue_right_ = std::max(0, 8 - blue_bits), green_right_ = std::max(0, 8 - green_bits);
    red_right_ = std::max(0, 8 - red_bits);
    green_shift_ = blue_bits, red_shift_ = blue_bits + green_bits;
    const int64_t row_bits = int64_t{width} * bit_count;
    const int64_t used = (row_bits + 7) / 8;
    stride_ = int((row_bits + 31) / 32 * 4);
    padding_ = int(stride_ - used);
    const int64_t size = int64_t{stride_} * row_count_;
    header.SizeImage = uint32_t(size);
    if (pixels != nullptr) {
        storage_.clear();
        pixels_ = pixels;
    } else {
        storage_.assign(size_t(size), 0);
        pixels_ = storage_.data();
    }
}

void TBMPReader::DeriveChannelBits() {
    const uint32_t blue = BlueMask(), green = GreenMask(), red = RedMask();
    const int b = std::popcount(blue), g = std::popcount(green), r = std::popcount(red);
    // The pixel access knows blue in the low bits, then green, then red, each channel contiguous.
    const bool ordered = blue == LowBits(b) && green == (LowBits(b + g) & ~LowBits(b)) &&
                         red == (LowBits(b + g + r) & ~LowBits(b + g)) && b > 0 && g > 0 && r > 0 && b <= 8 && g <= 8 &&
                         r <= 8;
    if (!ordered) throw EBMPError("The bitmap's channel masks are not supported");
    blue_bits_ = b, green_bits_ = g, red_bits_ = r;
}

void TBMPReader::SetFormatWithBits(uint8_t* pixels, const BitmapInfo& info) {
    const BitmapInfoHeader& header = info.Header;
    info_.Header = header;
    if (header.BitCount <= 8) std::ranges::copy(info.Colors, info_.Colors.begin());
    int blue = 0, green = 0, red = 0;
    const bool masks = std::ranges::any_of(std::span(info.Colors).first(3), [](uint32_t m) { return m != 0; });
    if (header.Compression == biRLE8 || header.Compression == biRLE4)
        info_.Header.Compression = masks && header.BitCount > 8 ? biBitFields : biRGB;
    if (info_.Header.Compression == biBitFields && (header.BitCount == 16 || header.BitCount == 32)) {
        std::copy_n(info.Colors.begin(), 3, info_.Colors.begin());
        DeriveChannelBits();
        blue = blue_bits_, green = green_bits_, red = red_bits_;
    }
    transparent_index_ = -1;
    PresetPaletteAlpha();
    pixels_ = nullptr;
    Setup(pixels, header.Width, blue, green, red, header.BitCount, header.Height);
}

void TBMPReader::Assign(const TBMPReader& other, bool copy_pixels) {
    info_ = other.info_;
    pixels_ = nullptr;
    blue_bits_ = green_bits_ = red_bits_ = 0;
    const bool masks = other.HasMasks();
    Setup(nullptr, other.Width(), masks ? other.blue_bits_ : 0, masks ? other.green_bits_ : 0,
          masks ? other.red_bits_ : 0, other.BitCount(), other.Height());
    transparent_index_ = other.transparent_index_;
    if (copy_pixels) std::copy_n(other.pixels_, ImageSize(), pixels_);
}

void TBMPReader::PresetPaletteAlpha() {
    const int bits = BitCount();
    if (bits > 8) return;
    const int full = 1 << bits;
    if (bits < 8) {
        for (int i = 0; i < full; ++i) info_.Colors[i] |= 0xFF000000;
        return;
    }
    const int used = info_.Header.ClrUsed > 0 && info_.Header.ClrUsed <= 256 ? info_.Header.ClrUsed : 256;
    const auto entries = std::span(info_.Colors).first(used);
    const bool some_zero = std::ranges::any_of(entries, [](uint32_t c) { return c >> 24 == 0; });
    const bool some_full = std::ranges::any_of(entries, [](uint32_t c) { return c >> 24 == 255; });
    if (some_zero && some_full) {
        transparent_index_ =
            int(std::ranges::find_if(entries, [](uint32_t c) { return c >> 24 == 0; }) - entries.begin());
    } else if (some_zero) {
        for (uint32_t& color : info_.Colors) color |= 0xFF000000;
    }
}

void TBMPReader::LoadFromStream(TStream& stream) {
    const int64_t start = stream.Position();
    const int64_t size = stream.Size() - start;
    Bytes head(size_t(std::clamp<int64_t>(size, 0, kFileHeaderSize + 124 + 1024)));
    stream.ReadBuffer(head.data(), head.size());
    ParsedHeaders parsed;
    try {
        parsed = ParseBMPHeaders(ByteReader(head));
    } catch (const EReadError&) {
        throw EBMPError("The bitmap data ends inside its headers");
    }
    const uint32_t compression = parsed.Info.Header.Compression;
    if (compression > biBitFields)
        throw EBMPError("The bitmap compression " + std::to_string(compression) + " is not supported");
    if ((compression == biRLE8 && parsed.Info.Header.BitCount != 8) ||
        (compression == biRLE4 && parsed.Info.Header.BitCount != 4))
        throw EBMPError("The bitmap's run-length compression does not match its depth");
    const BitmapInfoHeader& header = parsed.Info.Header;
    if (header.Width < 0 || header.Width > kMaxSide || header.Height < -kMaxSide || header.Height > kMaxSide ||
        std::ranges::find(kDepths, header.BitCount) == kDepths.end())
        throw EBMPError("The bitmap's size or depth is not supported");
    const int64_t offset = std::min<int64_t>(parsed.PixelOffset, size);
    const int64_t claimed = (int64_t{header.Width} * header.BitCount + 31) / 32 * 4 * std::abs(int64_t{header.Height});
    // Pixels that end early read as black, but a few bytes do not make a picture of many megabytes.
    if (claimed > std::max(kMaxShortImageBytes, (size - offset) * kMaxExpansion))
        throw EBMPError("The bitmap data is far shorter than its picture");
    SetFormat(parsed.Info);
    stream.SetPosition(start + offset);
    if (compression == biRLE8 || compression == biRLE4) {
        const Bytes data = stream.ReadBytes(size - offset);
        return compression == biRLE4 ? DecodeRLE4(data) : DecodeRLE8(data);
    }
    const int64_t count = std::min<int64_t>(ImageSize(), size - offset);
    stream.ReadBuffer(pixels_, size_t(count));
}

void TBMPReader::LoadFromFile(const std::filesystem::path& path) {
    TFileStream file(path, fmOpenRead);
    LoadFromStream(file);
}

void TBMPReader::LoadFromHandle(const TBitmap& bitmap) {
    BitmapInfo info;
    BitmapInfoHeader& header = info.Header;
    header.Width = bitmap.Width();
    header.Height = bitmap.Height();
    header.BitCount = uint16_t(bitmap.BitCount());
    if (bitmap.PixelFormat() == pf16bit) {
        header.Compression = biBitFields;
        info.Colors[0] = 0xF800, info.Colors[1] = 0x07E0, info.Colors[2] = 0x001F;
    }
    const std::vector<TColor>& palette = bitmap.Palette();
    for (size_t i = 0; i < palette.size() && i < info.Colors.size(); ++i)
        info.Colors[i] = uint32_t{GetBValue(palette[i])} | GetGValue(palette[i]) << 8 | GetRValue(palette[i]) << 16;
    SetFormat(info);
    const size_t bytes = std::min<size_t>(size_t(stride_), bitmap.RowLength());
    for (int y = 0; y < row_count_; ++y) std::memcpy(ScanLine(RowFromTop(y)), bitmap.ScanLine(y), bytes);
    // A fourth byte that is not alpha holds whatever drawing left there; zero is what says "no alpha" here.
    if (bitmap.PixelFormat() == pf32bit && !bitmap.HasAlpha()) SetAlpha(0);
}

int TBMPReader::ApplyPalette(TBitmap& section) const {
    if (BitCount() > 8 || section.Palette().size() != size_t{1} << BitCount()) return 0;
    std::vector<TColor> colors(section.Palette().size());
    for (size_t i = 0; i < colors.size(); ++i) {
        const uint32_t entry = info_.Colors[i];
        colors[i] = RGB(uint8_t(entry >> 16), uint8_t(entry >> 8), uint8_t(entry));
    }
    section.SetPalette(colors);
    return int(colors.size());
}

void TBMPReader::DecodeRLE(ByteSpan data, bool four_bits) {
    int row = 0, column = 0;
    const int width = Width();
    auto put = [&](int value) {
        if (column < width && row < row_count_) {
            // Rows are decoded from the first one in the file, which is the first in memory too.
            SetPixelIndex(row, column, value);
        }
        ++column;
    };
    ByteReader in(data);
    while (in.Remaining() >= 2 && row < row_count_) {
        const uint8_t count = in.Read<uint8_t>(), value = in.Read<uint8_t>();
        if (count > 0) {
            for (int i = 0; i < count; ++i) put(four_bits ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
            continue;
        }
        if (value == 0) {
            column = 0, ++row;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            if (in.Remaining() < 2) return;
            column += in.Read<uint8_t>();
            row += in.Read<uint8_t>();
        } else {
            const int bytes = four_bits ? (value + 1) / 2 : value;
            if (in.Remaining() < size_t(bytes)) return;
            const ByteSpan literal = in.ReadBytes(bytes);
            for (int i = 0; i < value; ++i)
                put(four_bits ? (i % 2 == 0 ? literal[i / 2] >> 4 : literal[i / 2] & 15) : literal[i]);
            if (bytes % 2 == 1 && !in.AtEnd()) in.Skip(1);
        }
    }
}

void TBMPReader::SaveToStream(TMemoryStream& stream) const {
    const BitmapInfoHeader& header = info_.Header;
    const uint32_t palette_bytes = header.ClrUsed > 0                  ? header.ClrUsed * 4
                                   : header.Compression == biBitFields ? 12
                                   : header.BitCount > 8               ? 0
                                                                       : (1u << header.BitCount) * 4;
    stream.WriteText("BM");
    stream.WriteValue<uint32_t>(header.SizeImage + 54 + palette_bytes);
    stream.WriteValue<uint32_t>(0);
    stream.WriteValue<uint32_t>(54 + palette_bytes);
    stream.WriteValue<uint32_t>(kInfoHeaderSize);
    stream.WriteValue<int32_t>(header.Width);
    stream.WriteValue<int32_t>(header.Height);
    stream.WriteValue<uint16_t>(header.Planes);
    stream.WriteValue<uint16_t>(header.BitCount);
    stream.WriteValue<uint32_t>(header.Compression);
    stream.WriteValue<uint32_t>(header.SizeImage);
    stream.WriteValue<int32_t>(header.XPelsPerMeter);
    stream.WriteValue<int32_t>(header.YPelsPerMeter);
    stream.WriteValue<uint32_t>(header.ClrUsed);
    stream.WriteValue<uint32_t>(header.ClrImportant);
    for (uint32_t i = 0; i < palette_bytes / 4 && i < info_.Colors.size(); ++i)
        stream.WriteValue<uint32_t>(info_.Colors[i]);
    stream.WriteBuffer(pixels_, header.SizeImage);
}

uint32_t TBMPReader::RawPixel(int row, int column) const {
    const uint8_t* line = ScanLine(row);
    switch (BitCount()) {
        case 1: return line[column / 8] >> (7 - column % 8) & 1;
        case 4: return column % 2 == 0 ? line[column / 2] >> 4 : line[column / 2] & 15;
        case 8: return line[column];
        case 16: return line[column * 2] | line[column * 2 + 1] << 8;
        case 24: return line[column * 3] | line[column * 3 + 1] << 8 | line[column * 3 + 2] << 16;
        default: {
            const uint8_t* p = line + column * 4;
            return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
        }
    }
}

void TBMPReader::SetRawPixel(int row, int column, uint32_t value) {
    uint8_t* line = ScanLine(row);
    switch (BitCount()) {
        case 1: {
            const int shift = 7 - column % 8;
            line[column / 8] = (line[column / 8] & ~(1 << shift)) | (value & 1) << shift;
            break;
        }
        case 4: {
            uint8_t& byte = line[column / 2];
            byte = column % 2 == 0 ? (byte & 0x0F) | (value & 15) << 4 : (byte & 0xF0) | (value & 15);
            break;
        }
        case 8: line[column] = value; break;
        case 16: line[column * 2] = value, line[column * 2 + 1] = value >> 8; break;
        case 24: line[column * 3] = value, line[column * 3 + 1] = value >> 8, line[column * 3 + 2] = value >> 16; break;
        default:
            for (int i = 0; i < 4; ++i) line[column * 4 + i] = value >> 8 * i;
    }
}

TBGR TBMPReader::GetPixelColor(int row, int column) const {
    const uint32_t raw = RawPixel(row, column);
    if (BitCount() <= 8) {
        const uint32_t entry = info_.Colors[raw];
        return {uint8_t(entry), uint8_t(entry >> 8), uint8_t(entry >> 16)};
    }
    if (BitCount() == 24 || (BitCount() == 32 && !HasMasks()))
        return {uint8_t(raw), uint8_t(raw >> 8), uint8_t(raw >> 16)};
    return {ExpandChannelTo8(raw & LowBits(blue_bits_), blue_bits_),
            ExpandChannelTo8(raw >> green_shift_ & LowBits(green_bits_), green_bits_),
            ExpandChannelTo8(raw >> red_shift_ & LowBits(red_bits_), red_bits_)};
}

int TBMPReader::FindNearestPaletteEntry(uint32_t color) const {
    const int blue = color & 0xFF, green = color >> 8 & 0xFF, red = color >> 16 & 0xFF;
    int best = 0, best_distance = INT32_MAX;
    for (int i = 0; i < 1 << BitCount(); ++i) {
        const uint32_t entry = info_.Colors[i];
        const int distance = std::abs(int(entry & 0xFF) - blue) + std::abs(int(entry >> 8 & 0xFF) - green) +
                             std::abs(int(entry >> 16 & 0xFF) - red);
        if (distance < best_distance) best = i, best_distance = distance;
    }
    return best;
}

void TBMPReader::SetPixelColor(int row, int column, uint32_t color) {
    const uint32_t blue = color & 0xFF, green = color >> 8 & 0xFF, red = color >> 16 & 0xFF;
    if (BitCount() <= 8) return SetRawPixel(row, column, FindNearestPaletteEntry(color));
    if (BitCount() == 24) return SetRawPixel(row, column, color & 0xFFFFFF);
    if (BitCount() == 32 && !HasMasks())
        return SetRawPixel(row, column, (RawPixel(row, column) & 0xFF000000) | (color & 0xFFFFFF));
    const uint32_t keep = BitCount() == 32 ? RawPixel(row, column) & ~LowBits(red_shift_ + red_bits_) : 0;
    SetRawPixel(
        row, column,
        keep | blue >> blue_right_ | (green >> green_right_) << green_shift_ | (red >> red_right_) << red_shift_);
}

int TBMPReader::GetPixelIndex(int row, int column) const { return BitCount() <= 8 ? int(RawPixel(row, column)) : 0; }

void TBMPReader::SetPixelIndex(int row, int column, int index) {
    if (BitCount() <= 8) SetRawPixel(row, column, index);
}

void TBMPReader::CopyRect(const TBMPReader& source, int x, int y, int source_x, int source_y, int width, int height) {
    if (Height() > 0) y = row_count_ - height - y;
    if (source.Height() > 0) source_y = source.row_count_ - height - source_y;
    if (x < 0) width += x, source_x -= x, x = 0;
    if (y < 0) height += y, source_y -= y, y = 0;
    if (source_x < 0) width += source_x, x -= source_x, source_x = 0;
    if (source_y < 0) height += source_y, y -= source_y, source_y = 0;
    if (x >= Width() || y >= row_count_ || source_x >= source.Width() || source_y >= source.row_count_) return;
    width = std::min({width, Width() - x, source.Width() - source_x});
    height = std::min({height, row_count_ - y, source.row_count_ - source_y});
    if (width <= 0 || height <= 0) return;
    const bool same_depth = BitCount() == source.BitCount();
    if (same_depth && BitCount() <= 8) std::copy_n(source.info_.Colors.begin(), 1 << BitCount(), info_.Colors.begin());
    for (int row = 0; row < height; ++row) {
        if (same_depth && BitCount() >= 8) {
            const int bytes = BitCount() / 8;
            std::memcpy(ScanLine(y + row) + x * bytes, source.ScanLine(source_y + row) + source_x * bytes,
                        size_t(width) * bytes);
            continue;
        }
        for (int column = 0; column < width; ++column) {
            if (same_depth) {
                SetRawPixel(y + row, x + column, source.RawPixel(source_y + row, source_x + column));
            } else {
                SetPixelColor(y + row, x + column, PackBGR(source.GetPixelColor(source_y + row, source_x + column)));
            }
        }
    }
}

void TBMPReader::CopyAlphaFrom8(const TBMPReader& alpha) {
    if (BitCount() != 32 || alpha.BitCount() != 8) return;
    const int rows = std::min(row_count_, alpha.row_count_), columns = std::min(Width(), alpha.Width());
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) ScanLine(row)[column * 4 + 3] = alpha.ScanLine(row)[column];
}

void TBMPReader::SetAlpha(uint8_t value) {
    if (BitCount() != 32) return;
    for (int row = 0; row < row_count_; ++row)
        for (int column = 0; column < Width(); ++column) ScanLine(row)[column * 4 + 3] = value;
}

void TBMPReader::SetAlphaNonBlack(uint8_t value) {
    if (BitCount() != 32) return;
    for (int row = 0; row < row_count_; ++row) {
        for (int column = 0; column < Width(); ++column) {
            uint8_t* p = ScanLine(row) + column * 4;
            p[3] = (p[0] | p[1] | p[2]) != 0 ? value : 0;
        }
    }
}

bool TBMPReader::HasAlpha() const {
    if (BitCount() != 32) return false;
    for (int row = 0; row < row_count_; ++row)
        for (int column = 0; column < Width(); ++column)
            if (ScanLine(row)[column * 4 + 3] != 0) return true;
    return false;
}

void TBMPReader::FillColor(uint32_t color) {
    if (BitCount() <= 8) return FillValue(FindNearestPaletteEntry(color));
    if (BitCount() == 24) {
        for (int row = 0; row < row_count_; ++row)
            for (int column = 0; column < Width(); ++column) SetRawPixel(row, column, color & 0xFFFFFF);
        return;
    }
    if (row_count_ == 0 || Width() == 0) return;
    SetPixelColor(0, 0, color);
    FillValue(RawPixel(0, 0));
}

void TBMPReader::FillValue(uint32_t value) {
    if (BitCount() == 24) {
        for (int row = 0; row < row_count_; ++row)
            for (int column = 0; column < Width(); ++column) SetRawPixel(row, column, value & 0xFFFFFF);
        return;
    }
    uint32_t word = value;
    switch (BitCount()) {
        case 1: word = value & 1 ? 0xFFFFFFFF : 0; break;
        case 4: word = (value & 15) * 0x11111111u; break;
        case 8: word = (value & 0xFF) * 0x01010101u; break;
        case 16: word = (value & 0xFFFF) * 0x00010001u; break;
    }
    for (int row = 0; row < row_count_; ++row) {
        uint8_t* line = ScanLine(row);
        for (int i = 0; i < stride_ - padding_; ++i) line[i] = word >> 8 * (i % 4);
    }
}

int TBMPReader::ColorCount() {
    const int width = Width();
    switch (BitCount()) {
        case 1: {
            bool seen[2] = {};
            for (int row = 0; row < row_count_; ++row)
                for (int column = 0; column < width; ++column) seen[RawPixel(row, column)] = true;
            if (seen[0] && seen[1]) return 2;
            if (seen[1]) {
                // The colour in use moves to the first entry, so that a one-entry palette holds it.
                info_.Colors[0] = info_.Colors[1];
                FillValue(0);
            }
            return 1;
        }
        case 4:
        case 8: {
            const int full = 1 << BitCount();
            std::array<bool, 256> used{};
            for (int row = 0; row < row_count_; ++row)
                for (int column = 0; column < width; ++column) used[RawPixel(row, column)] = true;
            std::array<int, 256> renumbered{};
            int count = 0;
            for (int i = 0; i < full; ++i) {
                if (!used[i]) continue;
                renumbered[i] = count;
                info_.Colors[count++] = info_.Colors[i];
            }
            // A transparent entry that no pixel uses would otherwise name the colour that took its place.
            if (transparent_index_ >= 0)
                transparent_index_ =
                    transparent_index_ < full && used[transparent_index_] ? renumbered[transparent_index_] : -1;
            for (int row = 0; row < row_count_; ++row)
                for (int column = 0; column < width; ++column)
                    SetRawPixel(row, column, renumbered[RawPixel(row, column)]);
            return count;
        }
        case 16:
        case 24:
        case 32: {
            std::vector<bool> seen(BitCount() == 16 ? 1 << 16 : 1 << 24);
            int count = 0;
            for (int row = 0; row < row_count_; ++row) {
                for (int column = 0; column < width; ++column) {
                    const uint32_t value = RawPixel(row, column) & (BitCount() == 16 ? 0xFFFF : 0xFFFFFF);
                    if (!seen[value]) seen[value] = true, ++count;
                }
            }
            return count;
        }
    }
    return 0;
}

void GetJPEGSize(const std::filesystem::path& path, int& width, int& height) {
    const Bytes bytes = ReadFileBytes(path);
    ByteReader in(bytes, std::endian::big);
    try {
        if (in.Read<uint16_t>() != 0xFFD8) return;
        while (in.Read<uint8_t>() == 0xFF) {
            uint8_t marker = in.Read<uint8_t>();
            while (marker == 0xFF) marker = in.Read<uint8_t>();
            if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
            if (marker == 0xC0 || marker == 0xC1) {
                in.Skip(3);
                height = in.Read<uint16_t>();
                width = in.Read<uint16_t>();
                return;
            }
            const uint16_t length = in.Read<uint16_t>();
            if (length < 2) return;
            in.Skip(length - 2);
        }
    } catch (const EReadError&) {
    }
}

}  // namespace reelpost::movie
