#include "image/io/formats/stream_header.h"

namespace reelpost::image {
namespace {

constexpr size_t kHeaderSize = 12;
constexpr size_t kLengthOffset = 8;

}  // namespace

bool ReadBehindHeader(ImageJob& job, std::string_view tag, void (*read)(ImageJob&)) {
    TStream& stream = job.stream;
    const int64_t start = stream.Position();
    uint8_t header[kHeaderSize];
    if (stream.Read(header, kHeaderSize) != kHeaderSize || !AsText(header).starts_with(tag)) {
        stream.SetPosition(start);
        return false;
    }
    job.data_length = Load<uint32_t>(header + kLengthOffset);
    read(job);
    stream.SetPosition(std::min<int64_t>(start + kHeaderSize + Load<uint32_t>(header + kLengthOffset), stream.Size()));
    return true;
}

void WriteBehindHeader(ImageJob& job, std::string_view tag, void (*write)(ImageJob&)) {
    if (!job.stream_headers) return write(job);
    TStream& stream = job.stream;
    const int64_t start = stream.Position();
    stream.WriteBytes(Bytes(kHeaderSize));
    write(job);

    const int64_t length = stream.Position() - start - kHeaderSize;
    const PositionRestorer restorer(stream);
    stream.SetPosition(start);
    stream.WriteText(tag);
    stream.WriteValue<uint32_t>(0);
    stream.WriteValue<uint32_t>(length);
}

}  // namespace reelpost::image
