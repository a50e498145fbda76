#pragma once

#include <memory>

#include "swf/io/bits_engine.h"

namespace reelpost::swf {

/// Opaque bytes in a stream of their own or of the caller's. A copy shares the stream until it is detached.
class DataBlock {
public:
    /// Makes an empty memory stream when there is none.
    TStream& GetData();
    /// Borrows the stream; none drops the present one.
    void SetData(TStream* stream);

    /// How many bytes from the stream's start are the data.
    int64_t DataSize() const { return size_; }
    /// Also resizes a memory stream.
    void SetDataSize(int64_t size);

    Bytes GetBytes() const;
    void SetBytes(Bytes bytes);
    void WriteData(TBitsEngine& engine) const;
    /// The stream that `WriteData` moves through, which other blocks may share; none for data in memory.
    const TStream* MovedStream() const;

    /// Takes a copy of its own of data that lies in memory.
    void Detach();

private:
    std::shared_ptr<TStream> stream_;
    int64_t size_ = 0;
};

}  // namespace reelpost::swf
