#include "image/codecs/raw/raw_pixels.h"

#include <cstring>

#include "image/codecs/common/codec_streams.h"
#include "image/core/pixels/channels.h"
#include "image/core/pixels/pixel_format.h"

namespace reelpost::image {
namespace {

struct Planes {
    int count;
    size_t sample_bytes;
};

/// Formats whose colours may lie in planes, with their planes.
std::optional<Planes> PlanesOf(TRasterPixelFormat format) {
    switch (format) {
        case ra24RGB: return Planes{3, 1};
        case raCMYK: return Planes{4, 1};
        case raRGB48: return Planes{3, 2};
        default: return std::nullopt;
    }
}

bool IsRead(TRasterPixelFormat format) { return format != raNone && format != raCIELab && format != ra32RGB; }

class RawReader {
public:
    RawReader(TStream& in, TRasterBitmap& bitmap, const TIOParamsVals& params, TProgressRecord& progress)
        : in_(in), bitmap_(bitmap), align_(params.RAWRowAlign), progress_(progress) {}

    /// Each answers false when pixels are missing.
    bool ReadInterleaved() {
        const size_t stored = CalcRowLen(bitmap_.Width(), bitmap_.BitCount(), align_);
        const size_t row_length = bitmap_.RowLength();
        const size_t kept = std::min(stored, row_length);
        for (int y = 0; y < bitmap_.Height(); ++y) {
            if (in_.Read(bitmap_.RowPointer(y), kept) < kept) return false;
            if (stored > kept) in_.Seek(stored - kept, soCurrent);
            progress_.Report(Trunc(progress_.PercentPerStep * y));
        }
        return true;
    }

    bool ReadPlanar(Planes planes) {
        const size_t sample = planes.sample_bytes;
        const size_t plane_row = CalcRowLen(bitmap_.Width(), 8 * sample, align_);
        Bytes stored(plane_row);
        for (int c = 0; c < planes.count; ++c) {
            progress_.Report(100 * c / planes.count);
            for (int y = 0; y < bitmap_.Height(); ++y) {
                if (in_.Read(stored.data(), plane_row) < plane_row) return false;
                uint8_t* row = bitmap_.RowPointer(y);
                for (int x = 0; x < bitmap_.Width(); ++x)
                    std::memcpy(row + (c + size_t(planes.count) * x) * sample, &stored[x * sample], sample);
            }
        }
        progress_.Report(100);
        return true;
    }

private:
    TStream& in_;
    TRasterBitmap& bitmap_;
    const int align_;
    TProgressRecord& progress_;
};

}  // namespace

void ReadRawPixelsStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress) {
    const TRasterPixelFormat format = bitmap.PixelFormat();
    if (bitmap.HasNoImage() || !IsRead(format) || params.RAWRowAlign <= 0 || params.RAWHeaderSize < 0)
        return progress.Abort();
    progress.PercentPerStep = 100.0 / bitmap.Height();
    ReadAhead in(stream);
    in.Seek(params.RAWHeaderSize, soCurrent);
    RawReader reader(in, bitmap, params, progress);
    const std::optional<Planes> planes = PlanesOf(format);
    const bool complete = planes && params.RAWPlanar ? reader.ReadPlanar(*planes) : reader.ReadInterleaved();
    if (!params.RAWDataBGR && (format == ra24RGB || format == raRGB48)) {
        for (int y = 0; y < bitmap.Height(); ++y)
            (format == ra24RGB ? SwapRB24 : SwapRB48)(bitmap.RowPointer(y), bitmap.Width());
    }
    if (!complete) progress.Abort();
}

}  // namespace reelpost::image
