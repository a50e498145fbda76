#include "platform/base/zlib_stream.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>

#include "platform/base/memory_stream.h"

namespace reelpost::inline platform {

namespace {

constexpr size_t kBlockSize = 64 * 1024;
constexpr size_t kLargestStep = 1 << 30;  // zlib counts in 32 bits.

void Check(int status) {
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) throw EZlibError(zError(status));
}

int64_t PositionOnly(int64_t offset, TSeekOrigin origin, int64_t position) {
    if (offset != 0 || origin != soCurrent) throw EZlibError("Invalid stream operation");
    return position;
}

}  // namespace

DeflateStream::DeflateStream(TStream& target, int level)
    : target_(target), zlib_(std::make_unique<z_stream>()), block_(kBlockSize) {
    Check(deflateInit(zlib_.get(), level));
}

DeflateStream::~DeflateStream() { deflateEnd(zlib_.get()); }

size_t DeflateStream::Write(const void* buffer, size_t count) {
    for (size_t done = 0; done < count; done += kLargestStep) {
        zlib_->next_in = static_cast<const Bytef*>(buffer) + done;
        zlib_->avail_in = std::min(count - done, kLargestStep);
        Pump(Z_NO_FLUSH);
    }
    return count;
}

int64_t DeflateStream::Written() const { return int64_t(zlib_->total_out); }

int64_t DeflateStream::Seek(int64_t offset, TSeekOrigin origin) {
    return PositionOnly(offset, origin, zlib_->total_in);
}

void DeflateStream::Finish() { Pump(Z_FINISH); }

void DeflateStream::Pump(int flush) {
    do {
        zlib_->next_out = block_.data();
        zlib_->avail_out = block_.size();
        Check(deflate(zlib_.get(), flush));
        target_.WriteBuffer(block_.data(), block_.size() - zlib_->avail_out);
    } while (zlib_->avail_out == 0);
}

InflateStream::InflateStream(TStream& source)
    : source_(source), zlib_(std::make_unique<z_stream>()), block_(kBlockSize) {
    Check(inflateInit(zlib_.get()));
}

InflateStream::~InflateStream() { inflateEnd(zlib_.get()); }

size_t InflateStream::Read(void* buffer, size_t count) {
    size_t done = 0;
    while (done < count && !finished_) {
        if (zlib_->avail_in == 0) {
            zlib_->next_in = block_.data();
            zlib_->avail_in = source_.Read(block_.data(), block_.size());
        }
        const size_t room = std::min(count - done, kLargestStep);
        zlib_->next_out = static_cast<Bytef*>(buffer) + done;
        zlib_->avail_out = room;
        const int status = inflate(zlib_.get(), Z_NO_FLUSH);
        Check(status);
        done += room - zlib_->avail_out;
        if (status == Z_BUF_ERROR) break;
        finished_ = status == Z_STREAM_END;
        if (finished_) source_.Seek(-int64_t{zlib_->avail_in}, soCurrent);
    }
    return done;
}

int64_t InflateStream::Seek(int64_t offset, TSeekOrigin origin) {
    return PositionOnly(offset, origin, zlib_->total_out);
}

Bytes InflateStream::ReadUpTo(size_t limit) {
    Bytes bytes;
    size_t size = 0;
    while (size == bytes.size() && size < limit && !finished_) {
        const size_t room = std::min(limit, std::max(kBlockSize, size * 2));
        bytes.reserve(room);
        bytes.resize(room);
        size += Read(bytes.data() + size, room - size);
    }
    bytes.resize(size);
    return bytes;
}

Bytes Deflate(ByteSpan bytes, int level) {
    TMemoryStream packed;
    DeflateStream deflater(packed, level);
    deflater.WriteBytes(bytes);
    deflater.Finish();
    return packed.Take();
}

Bytes Inflate(ByteSpan bytes, size_t limit) {
    ViewStream packed(bytes);
    InflateStream inflater(packed);
    Bytes result = inflater.ReadUpTo(limit);
    uint8_t surplus;
    if (inflater.Read(&surplus, 1) != 0) throw EZlibError("The compressed data is larger than expected");
    if (!inflater.Finished()) throw EZlibError("The compressed data is incomplete");
    return result;
}

}  // namespace reelpost::inline platform
