#pragma once

#include "platform/base/bytes.h"
#include "platform/base/exception.h"

namespace reelpost::inline platform {

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

/// A seekable run of bytes. `Read` and `Write` report short counts; everything else throws on them.
class TStream {
public:
    virtual ~TStream() = default;

    [[nodiscard]] virtual size_t Read(void* buffer, size_t count) = 0;
    [[nodiscard]] virtual size_t Write(const void* buffer, size_t count) = 0;
    /// Answers the new position. Seeking past the end is allowed; seeking before the start throws.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t Size();
    virtual void SetSize(int64_t size);

    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t position) { Seek(position, soBeginning); }
    int64_t Remaining();

    void ReadBuffer(void* buffer, size_t count);
    void WriteBuffer(const void* buffer, size_t count);

    /// Checks `count` against the bytes that remain before it allocates.
    Bytes ReadBytes(int64_t count);
    Bytes ReadToEnd();
    void WriteBytes(ByteSpan bytes) { WriteBuffer(bytes.data(), bytes.size()); }
    void WriteText(std::string_view text) { WriteBuffer(text.data(), text.size()); }

    template <Scalar T>
    T ReadValue(std::endian order = std::endian::little) {
        uint8_t bytes[sizeof(T)];
        ReadBuffer(bytes, sizeof bytes);
        return Load<T>(bytes, order);
    }

    template <Scalar T>
    void WriteValue(std::type_identity_t<T> value, std::endian order = std::endian::little) {
        uint8_t bytes[sizeof(T)];
        Store<T>(bytes, value, order);
        WriteBuffer(bytes, sizeof bytes);
    }

    /// Copies exactly `count` bytes from the position of `source`.
    void CopyFrom(TStream& source, int64_t count);

protected:
    /// The error for bytes that the stream does not have; a stream that knows its name says it.
    virtual EReadError MissingBytes() const { return EReadError("Stream read error"); }
    /// The position that a seek asks for, given the present position and size.
    static int64_t SeekTarget(int64_t offset, TSeekOrigin origin, int64_t position, int64_t size);
};

/// Puts a stream's position back at the end of a scope.
class PositionRestorer {
public:
    explicit PositionRestorer(TStream& stream) : stream_(stream), position_(stream.Position()) {}
    PositionRestorer(const PositionRestorer&) = delete;
    ~PositionRestorer() { stream_.SetPosition(position_); }

private:
    TStream& stream_;
    int64_t position_;
};

}  // namespace reelpost::inline platform
