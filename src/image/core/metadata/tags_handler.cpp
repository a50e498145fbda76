#include "image/core/metadata/tags_handler.h"

#include <algorithm>

#include "platform/base/byte_reader.h"

namespace reelpost::image {

void TRasterTagsHandler::ReadDirectory() {
    constexpr size_t kEntrySize = 12;
    ByteReader in(Data.Data());
    if (in.AtEnd()) return;
    const size_t count = in.Remaining() >= sizeof(uint16_t) ? in.Read<uint16_t>() : 0;
    entries_.resize(std::min(count, in.Remaining() / kEntrySize));
    for (Entry& entry : entries_) {
        entry = {in.Read<uint16_t>(), in.Read<uint16_t>(), in.Read<uint32_t>(), in.Read<uint32_t>()};
    }
}

}  // namespace reelpost::image
