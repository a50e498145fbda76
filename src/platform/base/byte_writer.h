#pragma once

#include <utility>

#include "platform/base/bytes.h"
#include "platform/base/exception.h"

namespace reelpost::inline platform {

/// Assembles a stored layout field by field: `out.Write<uint16_t>(width)`.
class ByteWriter {
public:
    explicit ByteWriter(std::endian order = std::endian::little) : order_(order) {}

    size_t Size() const { return bytes_.size(); }
    ByteSpan Data() const { return bytes_; }
    Bytes Take() { return std::exchange(bytes_, {}); }

    template <Scalar T>
    void Write(std::type_identity_t<T> value) {
        WriteZeros(sizeof(T));
        Store<T>(&bytes_[Size() - sizeof(T)], value, order_);
    }

    /// Fills in a field written earlier, such as a length that was not known yet.
    template <Scalar T>
    void Patch(size_t position, std::type_identity_t<T> value) {
        if (position > Size() || Size() - position < sizeof(T)) throw EWriteError("Stream write error");
        Store<T>(&bytes_[position], value, order_);
    }

    void WriteBytes(ByteSpan bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    void WriteText(std::string_view text) { WriteBytes(AsBytes(text)); }
    void WriteZeros(size_t count) { bytes_.resize(Size() + count); }

private:
    Bytes bytes_;
    std::endian order_;
};

}  // namespace reelpost::inline platform
