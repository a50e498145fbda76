#include "image/codecs/zlib/z_streams.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>

#include "platform/base/memory_stream.h"
#include "platform/base/warning.h"

namespace reelpost::image {
namespace {

constexpr size_t kBlockSize = 64 * 1024;
constexpr size_t kLargestStep = 1 << 30;  // zlib counts in 32 bits.
constexpr size_t kBestRatio = 1032;
constexpr char kInvalidOperation[] = "Invalid ZStream operation!";

}  // namespace

int ZCompressCheck(int code) {
    if (code < 0) throw EZCompressionError(zError(std::max(code, Z_VERSION_ERROR)));
    return code;
}

int ZDecompressCheck(int code) {
    // Nobody can supply a dictionary.
    if (code == Z_NEED_DICT) code = Z_DATA_ERROR;
    if (code < 0) throw EZDecompressionError(zError(std::max(code, Z_VERSION_ERROR)));
    return code;
}

TCustomZStream::TCustomZStream(TStream& stream)
    : stream_(stream), zlib_(std::make_unique<z_stream>()), buffer_(kBlockSize), place_(stream.Position()) {}

TCustomZStream::~TCustomZStream() = default;

void TCustomZStream::DoProgress() {
    if (OnProgress) OnProgress(*this);
}

void TCustomZStream::ReturnToPlace() {
    if (stream_.Position() != place_) stream_.SetPosition(place_);
}

TZCompressionStream::TZCompressionStream(TStream& target, TZCompressionLevel level) : TCustomZStream(target) {
    constexpr int kLevels[] = {Z_NO_COMPRESSION, Z_BEST_SPEED, Z_DEFAULT_COMPRESSION, Z_BEST_COMPRESSION};
    ZCompressCheck(deflateInit(zlib_.get(), kLevels[std::min(level, zcMax)]));
    zlib_->next_out = buffer_.data();
    zlib_->avail_out = buffer_.size();
}

TZCompressionStream::~TZCompressionStream() {
    try {
        if (std::uncaught_exceptions() == 0) Finish();
    } catch (const Exception& error) {
        Warn(error.what());
    }
    deflateEnd(zlib_.get());
}

size_t TZCompressionStream::Read(void*, size_t) { throw EZCompressionError(kInvalidOperation); }

size_t TZCompressionStream::Write(const void* buffer, size_t count) {
    for (size_t done = 0; done < count; done += kLargestStep) {
        zlib_->next_in = static_cast<const Bytef*>(buffer) + done;
        zlib_->avail_in = std::min(count - done, kLargestStep);
        while (zlib_->avail_in > 0) {
            ZCompressCheck(deflate(zlib_.get(), Z_NO_FLUSH));
            if (zlib_->avail_out > 0) continue;
            WriteBlock();
            DoProgress();
        }
    }
    return count;
}

int64_t TZCompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
    if (offset != 0 || origin != soCurrent) throw EZCompressionError(kInvalidOperation);
    return zlib_->total_in;
}

void TZCompressionStream::Finish() {
    if (std::exchange(finished_, true)) return;
    zlib_->avail_in = 0;
    while (ZCompressCheck(deflate(zlib_.get(), Z_FINISH)) != Z_STREAM_END) WriteBlock();
    WriteBlock();
}

void TZCompressionStream::WriteBlock() {
    ReturnToPlace();
    stream_.WriteBuffer(buffer_.data(), buffer_.size() - zlib_->avail_out);
    RememberPlace();
    zlib_->next_out = buffer_.data();
    zlib_->avail_out = buffer_.size();
}

TZDecompressionStream::TZDecompressionStream(TStream& source) : TCustomZStream(source), start_(source.Position()) {
    ZDecompressCheck(inflateInit(zlib_.get()));
}

TZDecompressionStream::~TZDecompressionStream() { inflateEnd(zlib_.get()); }

size_t TZDecompressionStream::Read(void* buffer, size_t count) {
    ReturnToPlace();
    size_t done = 0;
    while (done < count && !finished_) {
        if (zlib_->avail_in == 0) ReadBlock();
        const size_t room = std::min(count - done, kLargestStep);
        zlib_->next_out = static_cast<Bytef*>(buffer) + done;
        zlib_->avail_out = room;
        const int status = inflate(zlib_.get(), Z_NO_FLUSH);
        if (status == Z_BUF_ERROR) break;  // The source has ended.
        finished_ = ZDecompressCheck(status) == Z_STREAM_END;
        done += room - zlib_->avail_out;
    }
    if (finished_ && zlib_->avail_in > 0) {
        stream_.Seek(-int64_t{std::exchange(zlib_->avail_in, 0)}, soCurrent);
        RememberPlace();
    }
    return done;
}

size_t TZDecompressionStream::Write(const void*, size_t) { throw EZDecompressionError(kInvalidOperation); }

int64_t TZDecompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
    const int64_t position = zlib_->total_out;
    if (offset == 0 && origin == soBeginning) {
        Rewind();
    } else if (offset == 0 && origin == soEnd) {
        Discard(std::numeric_limits<int64_t>::max());
    } else if ((origin == soCurrent && offset >= 0) || (origin == soBeginning && offset > position)) {
        const int64_t distance = origin == soCurrent ? offset : offset - position;
        if (Discard(distance) < distance) throw EReadError("Stream read error");
    } else {
        throw EZDecompressionError(kInvalidOperation);
    }
    return zlib_->total_out;
}

void TZDecompressionStream::ReadBlock() {
    zlib_->next_in = buffer_.data();
    zlib_->avail_in = stream_.Read(buffer_.data(), buffer_.size());
    RememberPlace();
    if (zlib_->avail_in > 0) DoProgress();
}

void TZDecompressionStream::Rewind() {
    ZDecompressCheck(inflateReset(zlib_.get()));
    zlib_->avail_in = 0;
    finished_ = false;
    stream_.SetPosition(start_);
    RememberPlace();
}

int64_t TZDecompressionStream::Discard(int64_t count) {
    uint8_t scratch[8192];
    int64_t done = 0;
    while (done < count) {
        const size_t read = Read(scratch, std::min<int64_t>(count - done, sizeof scratch));
        if (read == 0) break;
        done += read;
    }
    return done;
}

Bytes ZDecompress(ByteSpan packed, size_t estimate, size_t limit) {
    ViewStream source(packed);
    TZDecompressionStream inflater(source);
    Bytes bytes;
    size_t size = 0;
    // One spare byte lets a read of the exact size reach the end of the data.
    size_t room = std::min(estimate != 0 ? estimate : packed.size(), packed.size() * kBestRatio);
    for (; size == bytes.size() && size <= limit; room = 2 * size) {
        bytes.resize(std::min(room, limit) + 1);
        size += inflater.Read(bytes.data() + size, bytes.size() - size);
    }
    if (size > limit) ZDecompressCheck(Z_MEM_ERROR);
    if (!inflater.Finished()) ZDecompressCheck(Z_BUF_ERROR);
    bytes.resize(size);
    return bytes;
}

}  // namespace reelpost::image
