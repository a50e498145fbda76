#include "image/core/streams/buffered_read_stream.h"

#include <algorithm>

namespace reelpost::image {

TRasterBufferedReadStream::TRasterBufferedReadStream(TStream& source, bool relative, size_t buffer_size)
    : source_(source), source_size_(source.Size()), position_(source.Position()), base_(relative ? position_ : 0) {
    SetBufferSize(buffer_size);
}

void TRasterBufferedReadStream::SetBufferSize(size_t size) {
    buffer_.resize(size);
    Refill();
}

void TRasterBufferedReadStream::Refill() {
    filled_ = 0;
    buffer_start_ = position_;
    source_.SetPosition(position_);
    filled_ = source_.Read(buffer_.data(), buffer_.size());
}

ByteSpan TRasterBufferedReadStream::Buffered() const {
    const int64_t offset = position_ - buffer_start_;
    if (offset < 0 || static_cast<size_t>(offset) >= filled_) return {};
    return {buffer_.data() + offset, filled_ - offset};
}

size_t TRasterBufferedReadStream::Read(void* buffer, size_t count) {
    count = std::min<uint64_t>(count, std::max<int64_t>(source_size_ - position_, 0));
    auto* target = static_cast<uint8_t*>(buffer);
    if (count > buffer_.size()) {
        source_.SetPosition(position_);
        const size_t read = source_.Read(target, count);
        position_ += read;
        return read;
    }
    if (count > Buffered().size()) Refill();
    const ByteSpan buffered = Buffered();
    count = std::min(count, buffered.size());
    std::copy_n(buffered.data(), count, target);
    position_ += count;
    return count;
}

size_t TRasterBufferedReadStream::Write(const void*, size_t) {
    throw Exception("TRasterBufferedReadStream cannot write!");
}

int64_t TRasterBufferedReadStream::Seek(int64_t offset, TSeekOrigin origin) {
    const int64_t target = SeekTarget(offset, origin, position_ - base_, Size());
    position_ = SeekTarget(target, soCurrent, base_, source_size_);
    return target;
}

}  // namespace reelpost::image
