#pragma once

#include <memory>

#include "swf/io/bits_engine.h"

namespace reelpost::swf {

/// Opaque bytes in a stream of their own or of the caller's. A copy shares the stream until it is detached.
class DataBlock {
public:
    /// Makes an empty memory stream when there is none. Shared bytes are copied first, for the caller may write.
    TStream& GetData();
    /// Borrows the stream; none drops the present one.
    void SetData(TStream* stream);

    /// How many bytes from the stream's start are the data.
    int64_t DataSize() const { return size_; }
    /// Also resizes a memory stream.
    void SetDataSize(int64_t size);

    Bytes GetBytes() const;
    void SetBytes(Bytes bytes);
    /// Takes what is left of `stream` as the data. Where those bytes lie in the body that a `SharedBody` on this
    /// thread names, the data is a view that keeps the body, not a copy of them.
    void ReadRest(TStream& stream);
    void WriteData(TBitsEngine& engine) const;
    /// The stream that `WriteData` moves through, which other blocks may share; none for data in memory.
    const TStream* MovedStream() const;

    /// Takes a copy of its own of data that lies in a memory stream. Bytes shared with a movie's body never change,
    /// so they stay shared.
    void Detach();

private:
    bool IsShared() const;

    std::shared_ptr<TStream> stream_;
    int64_t size_ = 0;
};

/// Names, while it lasts, the bytes that data read on this thread shares: those of a movie's body, which the data of
/// its tags take the most of and which never change once shared.
class SharedBody {
public:
    explicit SharedBody(std::shared_ptr<const TCustomMemoryStream> body);
    ~SharedBody();
    SharedBody(const SharedBody&) = delete;
    SharedBody& operator=(const SharedBody&) = delete;

    static const std::shared_ptr<const TCustomMemoryStream>& Current();
    /// How many bytes data has shared on this thread, ever.
    static int64_t BytesShared();

private:
    std::shared_ptr<const TCustomMemoryStream> previous_;
};

}  // namespace reelpost::swf
