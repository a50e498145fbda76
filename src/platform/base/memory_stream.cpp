#include "platform/base/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace reelpost::inline platform {

size_t TCustomMemoryStream::Read(void* buffer, size_t count) {
    const ByteSpan data = Data();
    if (count == 0 || position_ >= data.size()) return 0;
    count = std::min(count, data.size() - position_);
    std::memcpy(buffer, data.data() + position_, count);
    position_ += count;
    return count;
}

int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    position_ = SeekTarget(offset, origin, position_, Data().size());
    return position_;
}

size_t TMemoryStream::Write(const void* buffer, size_t count) {
    if (count == 0) return 0;
    const size_t end = position_ + count;
    if (end > bytes_.size()) bytes_.resize(std::max({end, 2 * bytes_.size(), size_t{64}}));
    // The room beyond the content may hold what an earlier write left there.
    if (position_ > size_) std::fill(bytes_.begin() + size_, bytes_.begin() + position_, 0);
    std::memcpy(bytes_.data() + position_, buffer, count);
    position_ = end;
    size_ = std::max(size_, end);
    return count;
}

void TMemoryStream::SetSize(int64_t size) {
    if (size < 0) throw EStreamError("Invalid stream size");
    const auto new_size = static_cast<size_t>(size);
    if (new_size > bytes_.size()) bytes_.resize(new_size);
    if (new_size > size_) std::fill(bytes_.begin() + size_, bytes_.begin() + new_size, 0);
    size_ = new_size;
    position_ = std::min(position_, size_);
}

Bytes TMemoryStream::Take() {
    position_ = 0;
    bytes_.resize(std::exchange(size_, 0));
    return std::exchange(bytes_, {});
}

}  // namespace reelpost::inline platform
