#include <algorithm>
#include <array>

#include "image/codecs/common/codec_streams.h"
#include "image/codecs/common/read_target.h"
#include "image/codecs/common/row_progress.h"
#include "image/codecs/targa/targa.h"
#include "image/codecs/targa/targa_header.h"

namespace reelpost::image {
namespace {

using namespace targa;

/// What a run-length packet gives at most: 128 pixels from its header and one stored pixel.
constexpr int64_t kLongestPacket = 128;

struct ColorMap {
    std::array<TRGB, 256> colors;
    std::array<uint8_t, 256> alphas;
    bool has_alpha = false;

    /// The colours that a file without a map takes: 3 bits of red and green, 2 of blue.
    ColorMap() {
        alphas.fill(255);
        for (int i = 0; i < 256; ++i)
            colors[i] = MakeRGB((i >> 5) * 32 + 28, ((i >> 2) & 7) * 32 + 28, (i & 3) * 64 + 60);
    }
};

TRGB FromWord(uint16_t word) { return MakeRGB(((word >> 10) & 31) * 8, ((word >> 5) & 31) * 8, (word & 31) * 8); }

/// Entries beyond the 256th are passed over.
ColorMap ReadColorMap(ByteReader& in, const Header& header, TIOParamsVals& params) {
    ColorMap map;
    if (header.MapType == 0) {
        params.ColorMap.clear();
        params.TGAGrayLevel = header.Depth == 8 || header.IsGrayWithAlpha();
        if (header.Depth == 8) {
            for (int i = 0; i < 256; ++i) map.colors[i] = MakeGray(i);
        } else if (header.Depth == 1) {
            map.colors[0] = kBlack;
            map.colors[1] = kWhite;
        }
        return map;
    }
    params.TGAGrayLevel = false;
    for (int i = 0; i < header.MapLength; ++i) {
        ByteReader entry = in.ReadBlock(header.MapEntryBytes());
        const int index = header.MapFirst + i;
        if (index >= 256) continue;
        switch (header.MapEntrySize) {
            case 15:
            case 16: map.colors[index] = FromWord(entry.Read<uint16_t>()); break;
            case 24:
            case 32: {
                const uint8_t blue = entry.Read<uint8_t>(), green = entry.Read<uint8_t>(), red = entry.Read<uint8_t>();
                map.colors[index] = MakeRGB(red, green, blue);
                if (header.MapEntrySize == 32) map.alphas[index] = entry.Read<uint8_t>(), map.has_alpha = true;
                break;
            }
            default: break;
        }
    }
    params.ColorMap.assign(map.colors.begin(), map.colors.begin() + std::min<int>(header.MapLength, 256));
    return map;
}

void ReportHeader(const Header& header, TIOParamsVals& params) {
    params.TGAXPos = header.XOrigin;
    params.TGAYPos = header.YOrigin;
    params.TGACompressed = header.IsRunLength();
    params.Width = header.Width;
    params.Height = header.Height;
    params.SetDpiX(DefaultDpiX);
    params.SetDpiY(DefaultDpiY);
    struct Layout {
        uint8_t depth;
        int bits, samples;
    };
    constexpr Layout kLayouts[] = {{1, 1, 1}, {4, 4, 1}, {8, 8, 1}, {16, 5, 3}, {24, 8, 3}, {32, 8, 4}};
    for (const Layout& layout : kLayouts) {
        if (layout.depth != header.Depth) continue;
        params.BitsPerSample = layout.bits;
        params.SamplesPerPixel = layout.samples;
    }
    if (header.IsGrayWithAlpha()) params.BitsPerSample = 8, params.SamplesPerPixel = 1;
}

/// Stored pixels, one line at a time. A packet may go on into the next line.
class PixelSource {
public:
    PixelSource(TStream& in, bool run_length, size_t pixel_bytes)
        : in_(in), run_length_(run_length), pixel_bytes_(pixel_bytes) {}

    /// Answers false when the data ended first.
    bool Read(uint8_t* line, size_t pixels) {
        if (!run_length_) return ReadBytes(line, pixels * pixel_bytes_);
        for (size_t filled = 0; filled < pixels;) {
            if (left_ == 0 && !StartPacket()) return false;
            const size_t count = std::min(left_, pixels - filled);
            uint8_t* at = line + filled * pixel_bytes_;
            if (!repeat_) {
                if (!ReadBytes(at, count * pixel_bytes_)) return false;
            } else {
                for (size_t i = 0; i < count; ++i) std::copy_n(value_.begin(), pixel_bytes_, at + i * pixel_bytes_);
            }
            filled += count;
            left_ -= count;
        }
        return true;
    }

private:
    bool ReadBytes(uint8_t* bytes, size_t count) { return in_.Read(bytes, count) == count; }

    bool StartPacket() {
        uint8_t header = 0;
        if (!ReadBytes(&header, 1)) return false;
        repeat_ = (header & 0x80) != 0;
        left_ = (header & 0x7F) + 1;
        return !repeat_ || ReadBytes(value_.data(), pixel_bytes_);
    }

    TStream& in_;
    const bool run_length_;
    const size_t pixel_bytes_;
    size_t left_ = 0;
    bool repeat_ = false;
    std::array<uint8_t, 4> value_{};
};

class PixelReader {
public:
    PixelReader(TStream& in, const Header& header, const ColorMap& map, TRasterBitmap& bitmap, TRasterMask* mask,
                TProgressRecord& progress)
        : header_(header),
          map_(map),
          bitmap_(bitmap),
          mask_(mask),
          progress_(progress),
          source_(in, header.IsRunLength(), std::max(1, header.Depth / 8)),
          stored_(StoredBytes()),
          alphas_(header.Width, 255) {}

    void Read() {
        RowProgress rows(progress_, header_.Height);
        for (int i = 0; i < header_.Height; ++i) {
            if (progress_.Aborted()) return;
            const int y = header_.TopDown() ? i : header_.Height - 1 - i;
            const bool complete = header_.Depth < 8 ? source_.Read(stored_.data(), stored_.size())
                                                    : source_.Read(stored_.data(), header_.Width);
            PutRow(y);
            if (!complete) return progress_.Abort();
            rows.Step();
        }
    }

private:
    size_t StoredBytes() const {
        const size_t width = header_.Width;
        return header_.Depth == 1 ? (width + 7) / 8 : header_.Depth == 4 ? (width + 1) / 2 : width * header_.Depth / 8;
    }

    void PutRow(int y) {
        if (header_.Depth == 1) {
            std::copy(stored_.begin(), stored_.end(), bitmap_.RowToOverwrite(y));
            return;
        }
        TRGB* row = bitmap_.Row<TRGB>(y);
        for (int x = 0; x < header_.Width; ++x) row[x] = Pixel(x);
        if (header_.Mirrored()) {
            std::reverse(row, row + header_.Width);
            std::reverse(alphas_.begin(), alphas_.end());
        }
        if (mask_) std::copy(alphas_.begin(), alphas_.end(), mask_->RowPointer(y));
    }

    TRGB Pixel(int x) {
        const uint8_t* stored = &stored_[size_t(x) * header_.Depth / 8];
        switch (header_.Depth) {
            case 4: return map_.colors[x % 2 == 0 ? stored_[x / 2] >> 4 : stored_[x / 2] & 0x0F];
            case 8: alphas_[x] = map_.alphas[*stored]; return map_.colors[*stored];
            case 16:
                if (!header_.IsGrayWithAlpha()) return FromWord(Load<uint16_t>(stored, std::endian::little));
                alphas_[x] = stored[1];
                return MakeGray(stored[0]);
            case 32: alphas_[x] = stored[3]; [[fallthrough]];
            default: return MakeRGB(stored[2], stored[1], stored[0]);
        }
    }

    const Header& header_;
    const ColorMap& map_;
    TRasterBitmap& bitmap_;
    TRasterMask* mask_;
    TProgressRecord& progress_;
    PixelSource source_;
    Bytes stored_;
    Bytes alphas_;
};

/// Sets the extension's fields when the stream ends with a footer.
void ReadExtensionArea(TStream& stream, int64_t start, TIOParamsVals& params) {
    const int64_t size = stream.Size();
    if (size - start < int64_t(kHeaderSize + kFooterSize)) return;
    Bytes footer(kFooterSize);
    stream.SetPosition(size - kFooterSize);
    footer.resize(stream.Read(footer.data(), footer.size()));
    const std::optional<uint32_t> offset = ExtensionOffset(footer);
    if (!offset || *offset == 0 || start + *offset + int64_t(kExtensionSize) > size) return;
    Bytes extension(kExtensionSize);
    stream.SetPosition(start + *offset);
    if (stream.Read(extension.data(), extension.size()) != extension.size()) return;
    ByteReader in(extension);
    ReadExtension(in, params);
}

void ResetExtensionFields(TIOParamsVals& params) {
    params.TGAAuthor.clear();
    params.TGAImageName.clear();
    params.TGADate = TTGAParams::Today();
    params.TGAKeyColor = kBlack;
    params.TGAAspectRatio = 1;
    params.TGAGamma = 2.2;
}

/// Passes over an extension area and a footer that follow the pixels and point at each other.
void SkipTrailer(TStream& in, int64_t start) {
    const int64_t after_pixels = in.Position();
    Bytes trailer(kExtensionSize + kFooterSize);
    trailer.resize(in.Read(trailer.data(), trailer.size()));
    const ByteSpan bytes(trailer);
    for (size_t extension : {kExtensionSize, size_t{0}}) {
        if (bytes.size() < extension + kFooterSize) continue;
        const std::optional<uint32_t> offset = ExtensionOffset(bytes.subspan(extension, kFooterSize));
        const int64_t expected = extension == 0 ? 0 : after_pixels - start;
        if (offset && *offset == expected && (extension == 0 || Load<uint16_t>(bytes.data()) == kExtensionSize)) {
            in.SetPosition(after_pixels + extension + kFooterSize);
            return;
        }
    }
    in.SetPosition(after_pixels);
}

std::optional<Header> ReadStart(TStream& in, TIOParamsVals& params, ColorMap& map) {
    Bytes fixed(kHeaderSize);
    if (in.Read(fixed.data(), fixed.size()) != fixed.size()) return std::nullopt;
    ByteReader fields(fixed);
    const Header header = ReadHeader(fields);
    if (!header.IsValid()) return std::nullopt;
    const size_t map_bytes = header.MapType == 1 ? header.MapLength * header.MapEntryBytes() : 0;
    Bytes rest(header.IdLength + map_bytes);
    if (in.Read(rest.data(), rest.size()) != rest.size()) return std::nullopt;
    ByteReader start(rest);
    params.TGADescriptor = std::string(start.ReadText(header.IdLength));
    map = ReadColorMap(start, header, params);
    ReportHeader(header, params);
    return header;
}

}  // namespace

bool IsTGAStream(TStream& stream) {
    const PositionRestorer restorer(stream);
    Bytes fixed(kHeaderSize);
    if (stream.Read(fixed.data(), fixed.size()) != fixed.size()) return false;
    ByteReader fields(fixed);
    return ReadHeader(fields).IsValid();
}

void ReadTGAStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                   const TGAReadOptions& options) {
    if (options.AlphaMask) options.AlphaMask->reset();
    const int64_t start = stream.Position();
    ResetExtensionFields(params);
    ReadExtensionArea(stream, start, params);
    stream.SetPosition(start);

    ReadAhead in(stream);
    ColorMap map;
    const std::optional<Header> header = ReadStart(in, params, map);
    if (!header) return progress.Abort();
    if (options.ParamsOnly) return;
    // Our writer codes neither of these in runs, nor does anyone else.
    if (header->IsRunLength() && header->Depth < 8) return progress.Abort();
    const int64_t most_pixels = header->IsRunLength() ? in.Remaining() * kLongestPacket / (1 + header->Depth / 8)
                                                      : in.Remaining() * 8 / header->Depth;
    if (!AdmitReadSize(params, header->Width, header->Height, most_pixels) ||
        !AllocateReadTarget(bitmap, header->Width, header->Height, header->Depth == 1 ? ra1g : ra24RGB, params))
        return progress.Abort();

    TRasterMask* mask = nullptr;
    if (options.AlphaMask &&
        (header->Depth == 32 || header->IsGrayWithAlpha() || (header->Depth == 8 && map.has_alpha))) {
        mask = &options.AlphaMask->emplace(header->Width, header->Height, 8);
        mask->Fill(255);
    }
    PixelReader(in, *header, map, bitmap, mask, progress).Read();
    if (!progress.Aborted()) SkipTrailer(in, start);
    if (!mask) return;
    mask->RecalcBoundingBox();
    mask->CheckFull();
    // Programs that know nothing of alpha leave it at zero.
    if (mask->IsEmpty()) options.AlphaMask->reset();
}

}  // namespace reelpost::image
