#include <algorithm>

#include "image/codecs/common/codec_streams.h"
#include "image/codecs/common/read_target.h"
#include "image/codecs/common/row_progress.h"
#include "image/codecs/pxm/pxm_header.h"
#include "image/core/pixels/bits.h"

namespace reelpost::image {
namespace {

using namespace pxm;

constexpr int64_t kLargestMaximum = 65535;

struct Header {
    Magic magic = Magic::kBitmap;
    int64_t width = -1, height = -1;
    int64_t maximum = 1;

    bool IsWide() const { return maximum > 255; }
    int Samples() const { return magic == Magic::kPixmapText || magic == Magic::kPixmap ? 3 : 1; }
    /// What one pixel takes at least in the file, in eighths of a byte.
    int64_t LeastEighths() const {
        switch (magic) {
            case Magic::kBitmap: return 1;
            case Magic::kBitmapText: return 8;
            case Magic::kGreymap:
            case Magic::kPixmap: return Samples() * (IsWide() ? 16 : 8);
            default: return Samples() * 16;  // A digit and a separator.
        }
    }
};

/// Comments go to `comments` wherever they stand among the header's numbers.
std::optional<Header> ReadHeader(TStream& in, std::vector<std::string>& comments) {
    Header header;
    std::optional<Magic> magic;
    int numbers = 0;
    do {
        const std::string token = ReadPXMToken(in);
        if (IsComment(token)) {
            comments.push_back(token.substr(1));
        } else if (!magic) {
            magic = MagicOf(token);
            if (!magic) return std::nullopt;
            header.magic = *magic;
        } else {
            const int64_t value = NumberOf(token);
            (numbers == 0 ? header.width : numbers == 1 ? header.height : header.maximum) = value;
            if (++numbers == (IsBitmap(*magic) ? 2 : 3)) return header;
        }
    } while (in.Position() < in.Size());
    return std::nullopt;
}

class PixelReader {
public:
    PixelReader(TStream& in, const Header& header, TRasterBitmap& bitmap, TProgressRecord& progress)
        : in_(in), header_(header), bitmap_(bitmap), progress_(progress) {}

    void Read() {
        switch (header_.magic) {
            case Magic::kBitmapText: return ReadBitmapText();
            case Magic::kBitmap: return ReadBitmap();
            case Magic::kGreymapText:
            case Magic::kPixmapText: return ReadText();
            default: return header_.IsWide() ? ReadWide() : ReadBytes();
        }
    }

private:
    /// `read_row(y)` answers whether the row was all there.
    template <typename ReadRow>
    void ForEachRow(ReadRow read_row) {
        RowProgress rows(progress_, bitmap_.Height());
        for (int y = 0; y < bitmap_.Height(); ++y) {
            if (!read_row(y)) return progress_.Abort();
            rows.Step();
        }
    }

    /// Full scale is 255, whatever the file's maximum.
    uint8_t Scaled(int64_t sample) const { return std::min<int64_t>(255, sample * 255 / header_.maximum); }

    void ReadBitmapText() {
        ForEachRow([&](int y) {
            uint8_t* row = bitmap_.RowToOverwrite(y);
            std::fill_n(row, bitmap_.RowLength(), 0);
            for (int x = 0; x < bitmap_.Width();) {
                uint8_t digit = 0;
                if (in_.Read(&digit, 1) != 1) return false;
                if (digit != '0' && digit != '1') continue;
                if (digit == '0') WriteBitMSB(row, x, true);
                ++x;
            }
            return true;
        });
    }

    void ReadBitmap() {
        const size_t bytes = (size_t(bitmap_.Width()) + 7) / 8;
        ForEachRow([&](int y) {
            uint8_t* row = bitmap_.RowToOverwrite(y);
            const bool complete = in_.Read(row, bytes) == bytes;
            // The file's 1 is black.
            InvertBytes(row, bytes);
            return complete;
        });
    }

    void ReadText() {
        const int samples = header_.Samples();
        ForEachRow([&](int y) {
            TRGB* row = bitmap_.Row<TRGB>(y);
            for (int x = 0; x < bitmap_.Width(); ++x) {
                uint8_t levels[3];
                for (int s = 0; s < samples; ++s) {
                    const std::string token = ReadPXMToken(in_);
                    if (token.empty()) return false;
                    levels[s] = Scaled(std::max<int64_t>(NumberOf(token), 0));
                }
                row[x] = samples == 3 ? MakeRGB(levels[0], levels[1], levels[2]) : MakeGray(levels[0]);
            }
            return true;
        });
    }

    void ReadBytes() {
        const int samples = header_.Samples();
        Bytes stored(size_t(bitmap_.Width()) * samples);
        ForEachRow([&](int y) {
            const bool complete = in_.Read(stored.data(), stored.size()) == stored.size();
            if (header_.maximum != 255) {
                for (uint8_t& sample : stored) sample = Scaled(sample);
            }
            TRGB* row = bitmap_.Row<TRGB>(y);
            for (int x = 0; x < bitmap_.Width(); ++x) {
                const uint8_t* pixel = &stored[size_t(x) * samples];
                row[x] = samples == 3 ? MakeRGB(pixel[0], pixel[1], pixel[2]) : MakeGray(pixel[0]);
            }
            return complete;
        });
    }

    /// Two big-endian bytes a sample.
    void ReadWide() {
        const int samples = header_.Samples();
        const bool native = bitmap_.PixelFormat() == raRGB48;
        Bytes stored(size_t(bitmap_.Width()) * samples * 2);
        std::vector<uint16_t> levels(size_t(bitmap_.Width()) * samples);
        ForEachRow([&](int y) {
            const bool complete = in_.Read(stored.data(), stored.size()) == stored.size();
            for (size_t i = 0; i < levels.size(); ++i) {
                const int64_t sample = stored[2 * i] << 8 | stored[2 * i + 1];
                levels[i] = header_.maximum == kLargestMaximum
                                ? sample
                                : std::min<int64_t>(kLargestMaximum, sample * kLargestMaximum / header_.maximum);
            }
            if (native) {
                std::copy(levels.begin(), levels.end(), reinterpret_cast<uint16_t*>(bitmap_.RowPointer(y)));
                return complete;
            }
            TRGB* row = bitmap_.Row<TRGB>(y);
            for (int x = 0; x < bitmap_.Width(); ++x) {
                const uint16_t* pixel = &levels[size_t(x) * samples];
                row[x] = samples == 3 ? MakeRGB(pixel[0] >> 8, pixel[1] >> 8, pixel[2] >> 8) : MakeGray(pixel[0] >> 8);
            }
            return complete;
        });
    }

    TStream& in_;
    const Header& header_;
    TRasterBitmap& bitmap_;
    TProgressRecord& progress_;
};

TRasterPixelFormat FormatFor(const Header& header, bool native) {
    if (IsBitmap(header.magic)) return ra1g;
    return native && header.magic == Magic::kPixmap && header.IsWide() ? raRGB48 : ra24RGB;
}

void ReportHeader(const Header& header, TIOParamsVals& params) {
    params.ColorMap.clear();
    params.Width = header.width;
    params.Height = header.height;
    params.SetDpiX(DefaultDpiX);
    params.SetDpiY(DefaultDpiY);
    params.BitsPerSample = IsBitmap(header.magic) ? 1 : header.magic == Magic::kPixmap && header.IsWide() ? 16 : 8;
    params.SamplesPerPixel = header.Samples();
}

}  // namespace

void ReadPXMStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                   bool params_only) {
    ReadAhead in(stream);
    params.PXMComments.clear();
    const std::optional<Header> header = ReadHeader(in, params.PXMComments);
    if (!header || header->width <= 0 || header->height <= 0 || header->maximum <= 0 ||
        header->maximum > kLargestMaximum)
        return progress.Abort();
    ReportHeader(*header, params);
    if (params_only) return;
    const int64_t most_pixels = in.Remaining() * 8 / header->LeastEighths();
    if (!AdmitReadSize(params, header->width, header->height, most_pixels) ||
        !AllocateReadTarget(bitmap, header->width, header->height, FormatFor(*header, params.NativePixelFormat),
                            params))
        return progress.Abort();
    PixelReader(in, *header, bitmap, progress).Read();
}

}  // namespace reelpost::image
