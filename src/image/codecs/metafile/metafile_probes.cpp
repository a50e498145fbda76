#include "image/codecs/metafile/metafile_probes.h"

#include "platform/base/bytes.h"
#include "platform/graphics/emf_records.h"

namespace reelpost::image {
namespace {

/// Up to `count` bytes from the stream's position.
Bytes ReadUpTo(TStream& stream, size_t count) {
    Bytes bytes(count);
    bytes.resize(stream.Read(bytes.data(), count));
    return bytes;
}

uint16_t Word(const Bytes& bytes, size_t at) { return Load<uint16_t>(&bytes[at], std::endian::little); }

}  // namespace

bool IsWMFStream(TStream& stream) try {
    const PositionRestorer restorer(stream);
    const int64_t start = stream.Position();
    const Bytes head = ReadUpTo(stream, 20);
    const bool placeable = head.size() >= 4 && Load<uint32_t>(head.data(), std::endian::little) == kPlaceableKey;
    stream.SetPosition(placeable ? start + 22 : start);
    const Bytes header = ReadUpTo(stream, 18);
    if (header.size() < 18) return false;
    // Type 1 (in memory), nine words of header, no parameters.
    return Word(header, 0) == 1 && Word(header, 2) == 9 && Word(header, 16) == 0;
} catch (const EStreamError&) {
    return false;
}

bool IsEMFStream(TStream& stream) try {
    const PositionRestorer restorer(stream);
    const Bytes head = ReadUpTo(stream, 100);
    return head.size() >= 44 && Load<uint32_t>(head.data(), std::endian::little) == EMR_HEADER &&
           Load<uint32_t>(&head[40], std::endian::little) == kEmfSignature;
} catch (const EStreamError&) {
    return false;
}

}  // namespace reelpost::image
