#include "image/codecs/common/codec_streams.h"
#include "image/codecs/common/read_target.h"
#include "image/codecs/common/row_progress.h"
#include "image/codecs/wbmp/wbmp.h"

namespace reelpost::image {
namespace {

constexpr int kMostIntegerBytes = 4;

struct Header {
    uint32_t type = 0, fixed = 0, width = 0, height = 0;
};

std::optional<Header> ReadHeader(TStream& in) {
    Header header;
    bool complete = true;
    for (uint32_t* field : {&header.type, &header.fixed, &header.width, &header.height})
        *field = ReadWBMPMultiByteInt(in, &complete);
    if (!complete || header.type != 0 || header.fixed != 0 || header.width == 0 || header.height == 0 ||
        header.width > INT32_MAX || header.height > INT32_MAX)
        return std::nullopt;
    return header;
}

void ReportHeader(const Header& header, TIOParamsVals& params) {
    params.Width = header.width;
    params.Height = header.height;
    params.BitsPerSample = 1;
    params.SamplesPerPixel = 1;
    params.SetDpiX(DefaultDpiX);
    params.SetDpiY(DefaultDpiY);
    params.ColorMap.clear();
}

void ReadRows(TStream& in, TRasterBitmap& bitmap, TProgressRecord& progress) {
    const size_t bytes = (size_t(bitmap.Width()) + 7) / 8;
    RowProgress rows(progress, bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y) {
        if (in.Read(bitmap.RowToOverwrite(y), bytes) < bytes) return progress.Abort();
        rows.Step();
    }
}

}  // namespace

uint32_t ReadWBMPMultiByteInt(TStream& stream, bool* complete) {
    uint32_t value = 0;
    uint8_t byte = 0x80;
    for (int i = 0; i < kMostIntegerBytes && (byte & 0x80); ++i) {
        if (stream.Read(&byte, 1) != 1) {
            if (complete) *complete = false;
            break;
        }
        value = value << 7 | (byte & 0x7F);
    }
    return value;
}

void ReadWBMPStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                    bool params_only) {
    ReadAhead in(stream);
    const std::optional<Header> header = ReadHeader(in);
    if (!header) return progress.Abort();
    ReportHeader(*header, params);
    if (params_only) return;
    if (!AdmitReadSize(params, header->width, header->height, in.Remaining() * 8) ||
        !AllocateReadTarget(bitmap, header->width, header->height, ra1g, params))
        return progress.Abort();
    ReadRows(in, bitmap, progress);
}

}  // namespace reelpost::image
