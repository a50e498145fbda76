#include "platform/base/stream.h"

#include <algorithm>

namespace reelpost::inline platform {

namespace {
constexpr int64_t kBlockSize = 64 * 1024;
}

int64_t TStream::Size() {
    PositionRestorer restorer(*this);
    return Seek(0, soEnd);
}

void TStream::SetSize(int64_t) { throw EStreamError("This stream cannot be resized"); }

int64_t TStream::Remaining() { return std::max<int64_t>(Size() - Position(), 0); }

void TStream::ReadBuffer(void* buffer, size_t count) {
    if (count != 0 && Read(buffer, count) != count) throw MissingBytes();
}

void TStream::WriteBuffer(const void* buffer, size_t count) {
    if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

Bytes TStream::ReadBytes(int64_t count) {
    if (count < 0 || (count > kBlockSize && count > Remaining())) throw MissingBytes();
    Bytes bytes(count);
    ReadBuffer(bytes.data(), bytes.size());
    return bytes;
}

Bytes TStream::ReadToEnd() { return ReadBytes(Remaining()); }

void TStream::CopyFrom(TStream& source, int64_t count) {
    if (count < 0) throw EReadError("Stream read error");
    Bytes block(std::min(count, kBlockSize));
    while (count > 0) {
        const int64_t size = std::min(count, kBlockSize);
        source.ReadBuffer(block.data(), size);
        WriteBuffer(block.data(), size);
        count -= size;
    }
}

int64_t TStream::SeekTarget(int64_t offset, TSeekOrigin origin, int64_t position, int64_t size) {
    const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position : size;
    int64_t target;
    if (__builtin_add_overflow(base, offset, &target) || target < 0) throw EStreamError("Stream seek error");
    return target;
}

}  // namespace reelpost::inline platform
