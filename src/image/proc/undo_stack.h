#pragma once

#include <deque>

#include "image/core/buffer/raster_bitmap.h"

namespace reelpost::image {

enum TRasterUndoSource : uint8_t { rauUnknown, rauImage, rauSelection, rauObject, rauLayer, rauFullLayer };

struct UndoEntry {
    TRasterUndoSource Source = rauUnknown;
    std::string Caption;
    /// For `rauImage`, with the layer that it was taken from, if any.
    TRasterBitmap Image;
    int LayerIndex = -1;
    /// For the other sources: what the view wrote.
    Bytes State;
};

/// Positions count from the newest entry.
class UndoStack {
public:
    int Count() const { return entries_.size(); }

    /// Null when out of range. The entry outlives its removal, which restoring it may set off.
    std::shared_ptr<UndoEntry> At(int position) const { return Has(position) ? entries_[position] : nullptr; }

    /// Drops the oldest entries beyond `limit`.
    void Push(std::shared_ptr<UndoEntry> entry, int limit) {
        entries_.push_front(std::move(entry));
        if (Count() > limit) entries_.resize(std::max(limit, 0));
    }

    void Discard(int position) {
        if (Has(position)) entries_.erase(entries_.begin() + position);
    }

    void Clear() { entries_.clear(); }

private:
    bool Has(int position) const { return position >= 0 && position < Count(); }

    std::deque<std::shared_ptr<UndoEntry>> entries_;
};

}  // namespace reelpost::image
