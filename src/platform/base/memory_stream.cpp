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
    if (position_ > bytes_.size()) bytes_.resize(position_);
    const auto* source = static_cast<const uint8_t*>(buffer);
    const size_t overwritten = std::min(count, bytes_.size() - position_);
    std::copy_n(source, overwritten, bytes_.begin() + position_);
    bytes_.insert(bytes_.end(), source + overwritten, source + count);
    position_ += count;
    return count;
}

void TMemoryStream::SetSize(int64_t size) {
    if (size < 0) throw EStreamError("Invalid stream size");
    bytes_.resize(size);
    position_ = std::min(position_, bytes_.size());
}

Bytes TMemoryStream::Take() {
    position_ = 0;
    return std::exchange(bytes_, {});
}

}  // namespace reelpost::inline platform
