#include "image/codecs/ico/icon_directory.h"

#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"

namespace reelpost::image::ico {

std::optional<std::vector<Entry>> ReadDirectory(TStream& stream, IconType type) {
    Bytes header(kDirectoryHeaderSize);
    if (stream.Read(header.data(), header.size()) != header.size()) return std::nullopt;
    ByteReader fields(header);
    const uint16_t reserved = fields.Read<uint16_t>(), found_type = fields.Read<uint16_t>();
    const uint16_t count = fields.Read<uint16_t>();
    if (reserved != 0 || found_type != type || count == 0) return std::nullopt;
    Bytes table(kEntrySize * count);
    if (stream.Read(table.data(), table.size()) != table.size()) return std::nullopt;
    ByteReader in(table);
    std::vector<Entry> entries(count);
    for (Entry& entry : entries) {
        entry.Width = in.Read<uint8_t>();
        entry.Height = in.Read<uint8_t>();
        entry.ColorCount = in.Read<uint8_t>();
        entry.Reserved = in.Read<uint8_t>();
        entry.Planes = in.Read<uint16_t>();
        entry.BitCount = in.Read<uint16_t>();
        entry.DataSize = in.Read<uint32_t>();
        entry.DataOffset = in.Read<uint32_t>();
    }
    return entries;
}

std::optional<DibHeader> ReadDibHeader(TStream& stream) {
    Bytes bytes(kDibHeaderSize);
    if (stream.Read(bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
    ByteReader in(bytes);
    DibHeader header;
    if (in.Read<uint32_t>() < kDibHeaderSize) return std::nullopt;
    header.Width = in.Read<int32_t>();
    header.Height = in.Read<int32_t>();
    header.Planes = in.Read<uint16_t>();
    header.BitCount = in.Read<uint16_t>();
    header.Compression = in.Read<uint32_t>();
    header.ImageSize = in.Read<uint32_t>();
    header.XPixelsPerMetre = in.Read<int32_t>();
    header.YPixelsPerMetre = in.Read<int32_t>();
    header.ColorsUsed = in.Read<uint32_t>();
    header.ColorsImportant = in.Read<uint32_t>();
    return header;
}

Bytes DirectoryHeaderBytes(int count) {
    ByteWriter out;
    for (int field : {0, int{kIcon}, count}) out.Write<uint16_t>(field);
    return out.Take();
}

Bytes EntryBytes(const Entry& entry) {
    ByteWriter out;
    out.WriteBytes(std::array{entry.Width, entry.Height, entry.ColorCount, entry.Reserved});
    out.Write<uint16_t>(entry.Planes);
    out.Write<uint16_t>(entry.BitCount);
    out.Write<uint32_t>(entry.DataSize);
    out.Write<uint32_t>(entry.DataOffset);
    return out.Take();
}

Bytes DibHeaderBytes(const DibHeader& header) {
    ByteWriter out;
    out.Write<uint32_t>(kDibHeaderSize);
    out.Write<int32_t>(header.Width);
    out.Write<int32_t>(header.Height);
    out.Write<uint16_t>(header.Planes);
    out.Write<uint16_t>(header.BitCount);
    for (uint32_t field : {header.Compression, header.ImageSize}) out.Write<uint32_t>(field);
    out.Write<int32_t>(header.XPixelsPerMetre);
    out.Write<int32_t>(header.YPixelsPerMetre);
    for (uint32_t field : {header.ColorsUsed, header.ColorsImportant}) out.Write<uint32_t>(field);
    return out.Take();
}

}  // namespace reelpost::image::ico
