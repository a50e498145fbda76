#include <algorithm>

#include "image/codecs/pcx/pcx.h"
#include "image/core/streams/safe_write.h"
#include "platform/base/memory_stream.h"

namespace reelpost::image {
namespace {

constexpr uint32_t kIdentifier = 987654321;
constexpr int kMostPages = 1024;

struct Page {
    int64_t offset, length;
};

/// Each page runs to the nearest offset above its own, or to the end. Nothing when the stream is not a container.
std::optional<std::vector<Page>> ReadTable(TStream& stream) {
    const PositionRestorer restorer(stream);
    const int64_t size = stream.Size();
    const auto read_word = [&]() -> std::optional<uint32_t> {
        uint8_t bytes[4];
        if (stream.Read(bytes, 4) != 4) return std::nullopt;
        return Load<uint32_t>(bytes, std::endian::little);
    };
    if (read_word() != kIdentifier) return std::nullopt;
    std::vector<int64_t> offsets;
    while (offsets.size() < kMostPages) {
        const std::optional<uint32_t> offset = read_word();
        if (!offset) return std::nullopt;
        if (*offset == 0) break;
        if (*offset >= size) return std::nullopt;
        offsets.push_back(*offset);
    }
    std::vector<Page> pages;
    for (int64_t offset : offsets) {
        int64_t end = size;
        for (int64_t other : offsets)
            if (other > offset) end = std::min(end, other);
        pages.push_back({offset, end - offset});
    }
    return pages;
}

}  // namespace

bool IsDCXStream(TStream& stream) { return ReadTable(stream).has_value(); }

void ReadDCXStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                   bool params_only) {
    const std::optional<std::vector<Page>> pages = ReadTable(stream);
    if (!pages || pages->empty()) return progress.Abort();
    const int index = std::clamp(params.DCXImageIndex, 0, int(pages->size()) - 1);
    params.SetImageIndex(index);
    const Page page = (*pages)[index];
    stream.SetPosition(page.offset);
    ReadPCXStream(stream, bitmap, params, page.length, progress, params_only);
}

void InsertDCXPage(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress) {
    std::vector<Page> pages;
    stream.SetPosition(0);
    if (stream.Size() > 0) {
        std::optional<std::vector<Page>> table = ReadTable(stream);
        if (!table) return progress.Abort();
        pages = std::move(*table);
    }
    const int count = pages.size();
    // Past the last page, the image is added at the end.
    const int index = std::clamp(params.DCXImageIndex, 0, count);
    TMemoryStream container;
    container.WriteValue<uint32_t>(kIdentifier);
    container.WriteBytes(Bytes(4 * (count + 2)));
    std::vector<uint32_t> offsets;
    for (int j = 0; j <= count; ++j) {
        if (j == index) {
            offsets.push_back(container.Position());
            WritePCXStream(container, bitmap, params, progress);
            if (progress.Aborted()) return;
        }
        if (j < count) {
            offsets.push_back(container.Position());
            stream.SetPosition(pages[j].offset);
            container.CopyFrom(stream, pages[j].length);
        }
    }
    container.SetPosition(4);
    for (uint32_t offset : offsets) container.WriteValue<uint32_t>(offset);
    stream.SetPosition(0);
    stream.SetSize(0);
    SafeStreamWrite(stream, *progress.Aborting, container.Data());
}

}  // namespace reelpost::image
