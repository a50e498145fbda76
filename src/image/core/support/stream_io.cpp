#include "image/core/support/stream_io.h"

#include <algorithm>

namespace reelpost::image {

void WriteStringToStream(TStream& stream, std::string_view text) {
    stream.WriteValue<int32_t>(text.size());
    stream.WriteText(text);
}

std::string ReadStringFromStream(TStream& stream) {
    return std::string(AsText(stream.ReadBytes(stream.ReadValue<int32_t>())));
}

void WriteLineCRLF(TStream& stream, std::string_view text) {
    stream.WriteText(text);
    stream.WriteText("\r\n");
}

size_t AppendFromStream(Bytes& bytes, TStream& stream, size_t count) {
    // Growing piece by piece keeps a false count from allocating more than the stream holds.
    constexpr size_t kPiece = 64 * 1024;
    size_t appended = 0;
    while (appended < count) {
        const size_t start = bytes.size();
        const size_t wanted = std::min(count - appended, kPiece);
        bytes.resize(start + wanted);
        const size_t got = stream.Read(&bytes[start], wanted);
        bytes.resize(start + got);
        appended += got;
        if (got < wanted) break;
    }
    return appended;
}

}  // namespace reelpost::image
