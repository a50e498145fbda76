#pragma once

#include "platform/base/memory_stream.h"

namespace reelpost::image {

/// A TIFF tag directory that stands on its own. It holds a camera's maker note.
class TRasterTagsHandler {
public:
    struct Entry {
        uint16_t Tag = 0;
        uint16_t Type = 0;
        uint32_t Count = 0;
        /// The values themselves when they fit in four bytes, else their offset in `Data`.
        uint32_t Value = 0;
        bool operator==(const Entry&) const = default;
    };

    /// Little-endian: a 16-bit count, the entries of twelve bytes each, then their values. Whoever changes it calls
    /// `ReadDirectory`.
    TMemoryStream Data;

    const std::vector<Entry>& Entries() const { return entries_; }

    /// Reads the entries that are complete. Empty data leaves them as they were.
    void ReadDirectory();

private:
    std::vector<Entry> entries_;
};

}  // namespace reelpost::image
