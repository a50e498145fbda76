#pragma once

#include <optional>

#include "image/core/pixels/pixel_types.h"
#include "platform/base/bytes.h"
#include "platform/base/stream.h"

namespace reelpost::image::ico {

enum IconType : uint16_t { kIcon = 1, kCursor = 2 };

constexpr size_t kDirectoryHeaderSize = 6;
constexpr size_t kEntrySize = 16;
constexpr size_t kDibHeaderSize = 40;

struct Entry {
    uint8_t Width = 0, Height = 0, ColorCount = 0, Reserved = 0;
    /// The hot spot, in cursors.
    uint16_t Planes = 0, BitCount = 0;
    uint32_t DataSize = 0, DataOffset = 0;
};

struct DibHeader {
    int32_t Width = 0, Height = 0;
    uint16_t Planes = 1, BitCount = 0;
    uint32_t Compression = 0, ImageSize = 0;
    int32_t XPixelsPerMetre = 0, YPixelsPerMetre = 0;
    uint32_t ColorsUsed = 0, ColorsImportant = 0;
};

/// The entries of a directory of `type`, read from the stream's position. Nothing when it is no such directory or
/// the stream ends within it.
std::optional<std::vector<Entry>> ReadDirectory(TStream& stream, IconType type);

std::optional<DibHeader> ReadDibHeader(TStream& stream);

Bytes DirectoryHeaderBytes(int count);
Bytes EntryBytes(const Entry& entry);
Bytes DibHeaderBytes(const DibHeader& header);

}  // namespace reelpost::image::ico
