#include "image/codecs/gif/gif_format.h"

#include <algorithm>

namespace reelpost::image::gif {

std::vector<int> StoredRowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    const auto add_pass = [&](int first, int step) {
        for (int y = first; y < height; y += step) rows.push_back(y);
    };
    add_pass(0, interlaced ? 8 : 1);
    if (interlaced) {
        for (int step : {8, 4, 2}) add_pass(step / 2, step);
    }
    return rows;
}

ByteSpan SubBlockReader::Next() {
    uint8_t length = 0;
    if (ended_ || stream_.Read(&length, 1) == 0) return {};
    const size_t count = stream_.Read(block_.data(), length);
    ended_ = count == 0;
    return {block_.data(), count};
}

bool SubBlockReader::SkipRest() {
    bool any = false;
    while (!Next().empty()) any = true;
    return any;
}

void AppendSubBlocks(Bytes& target, ByteSpan data, size_t longest) {
    while (!data.empty()) {
        const size_t length = std::min(data.size(), longest);
        target.push_back(length);
        target.insert(target.end(), data.begin(), data.begin() + length);
        data = data.subspan(length);
    }
}

}  // namespace reelpost::image::gif
