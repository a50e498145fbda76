#pragma once

#include <optional>

#include "image/codecs/tiff/tiff_tags.h"
#include "image/core/metadata/tags_handler.h"
#include "platform/base/byte_reader.h"

namespace reelpost::image {

/// The value field is converted as one 32-bit number, whatever it holds.
using TTIFFEntry = TRasterTagsHandler::Entry;

inline uint64_t TIFFValueSize(const TTIFFEntry& entry) { return uint64_t{entry.Count} * TIFFFieldSize(entry.Type); }
TTIFFEntry ReadTIFFEntry(ByteReader& in);

/// A TIFF structure within a stream.
struct TIFFFile {
    /// Reads the header at the stream's position. Nothing when there is none.
    static std::optional<TIFFFile> Open(TStream& stream, int64_t base);

    /// Fewer than `count` bytes where the stream ends.
    Bytes ReadAt(uint64_t offset, uint64_t count) const;
    uint64_t BytesFrom(uint64_t offset) const { return Size - std::min(offset, Size); }

    TStream* Stream;
    /// The stream position that offsets count from, and the number of bytes after it.
    int64_t Base;
    uint64_t Size;
    std::endian Order;
    uint32_t FirstDirectory;
};

struct TIFFChainLink {
    uint32_t Directory;
    /// Where the directory holds the offset of the next.
    uint64_t NextField;
};

/// Ends at a directory that is empty, cut short or met before.
std::vector<TIFFChainLink> WalkTIFFChain(const TIFFFile& file, uint32_t offset);

/// One directory. Absent tags, and values that lie outside the stream, read as zero or empty.
class TTIFFDirectory {
public:
    /// Without a directory at `offset` it has no tags.
    TTIFFDirectory(const TIFFFile& file, uint32_t offset);

    const TIFFFile& File() const { return file_; }
    bool IsEmpty() const { return entries_.empty(); }
    const TTIFFEntry* FindTIFFTag(uint16_t tag) const;

    /// The value field itself, whatever the count.
    int GetTIFFTagInt(uint16_t tag, int fallback = 0) const;
    /// The only value of a tag serves for any index.
    uint32_t GetTIFFTagIntAt(uint16_t tag, int index) const;
    /// Only of a SHORT or LONG tag.
    std::vector<uint32_t> ReadTIFFTagInts(uint16_t tag) const;
    double GetTIFFTagRational(uint16_t tag, uint32_t index = 0) const;
    Bytes ReadTIFFTagBytes(uint16_t tag) const;
    /// A text of up to four bytes keeps its terminator, so that it is written back as it was.
    std::string GetTIFFTagString(uint16_t tag) const;
    std::u16string GetTIFFTagWideString(uint16_t tag) const;

    /// In the file's byte order.
    Bytes ValueBytes(const TTIFFEntry& entry) const;

private:
    TIFFFile file_;
    std::vector<TTIFFEntry> entries_;
};

}  // namespace reelpost::image
