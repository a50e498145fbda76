#include "picture/read_ahead_stream.h"

#include <algorithm>
#include <cstring>

namespace reelpost::picture {
namespace {

constexpr size_t kPieceSize = 64 * 1024;

}  // namespace

TReadAheadStream::TReadAheadStream(TStream& source)
    : source_(source), size_(source.Size()), position_(source.Position()) {}

TReadAheadStream::~TReadAheadStream() {
    try {
        source_.SetPosition(position_);
    } catch (const std::exception&) {
        // The other stream stays where the last piece was read from.
    }
}

size_t TReadAheadStream::Read(void* buffer, size_t count) {
    auto* target = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count && position_ < size_) {
        const int64_t offset = position_ - buffer_start_;
        if (offset < 0 || offset >= std::ssize(buffer_)) {
            if (count - done >= kPieceSize) {
                source_.SetPosition(position_);
                const size_t read = source_.Read(target + done, count - done);
                position_ += read;
                return done + read;
            }
            buffer_.resize(kPieceSize);
            source_.SetPosition(position_);
            buffer_.resize(source_.Read(buffer_.data(), buffer_.size()));
            buffer_start_ = position_;
            if (buffer_.empty()) break;
            continue;
        }
        const size_t taken = std::min<size_t>(count - done, buffer_.size() - offset);
        std::memcpy(target + done, buffer_.data() + offset, taken);
        done += taken;
        position_ += taken;
    }
    return done;
}

size_t TReadAheadStream::Write(const void*, size_t) { throw EInvalidOperation("A read-ahead stream cannot write"); }

int64_t TReadAheadStream::Seek(int64_t offset, TSeekOrigin origin) {
    position_ = SeekTarget(offset, origin, position_, size_);
    return position_;
}

}  // namespace reelpost::picture
