#pragma once

#include <functional>
#include <memory>

#include "tree/model/model_part.h"

namespace reelpost::tree {

class TWorkerThread;

/// Finds rows by position. For a large tree the worker thread notes the top of every 2000th row, so that a search
/// can start nearby. Whoever changes links, heights or what is shown must call `Invalidate` first.
class RowPositionCache : public ModelPart {
public:
    static constexpr uint32_t kRowsPerEntry = 2000;

    struct Entry {
        PLazyNode Node = nullptr;
        uint32_t Top = 0;
    };
    /// As kept: half the size of an `Entry`.
    struct StoredEntry {
        NodeLink<TLazyNode> Node;
        uint32_t Top = 0;
    };
    using TCache = std::vector<StoredEntry>;

    RowPositionCache(TreeModel& model, TreeHost& host, std::function<void()> wake);
    ~RowPositionCache();

    /// When either returns, the worker has left the tree.
    void Invalidate();
    void Stop();
    void Request();
    /// The GUI thread's part of a validation: measures rows, and takes over the worker's result.
    void Proceed();

    uint32_t EntryCount() const;
    /// Goes up at each `Invalidate`, so that whoever keeps rows can tell when they may have changed.
    uint64_t Changes() const { return changes_; }
    /// The last entry at or before the position or node; without a cache, the first row.
    Entry FindEntry(int64_t y) const;
    Entry FindEntry(PLazyNode node) const;
    /// The row that holds `y`, counted from the top of the content; its node is null below the last.
    Entry RowAt(int64_t y);

private:
    friend class TWorkerThread;

    enum class Phase { kIdle, kMeasuring, kBuilding };

    /// Runs on the worker thread. It must not call the tree, whose descendants may be in their destructors.
    void ValidatePositionCache();
    void StartBuilding();
    void MeasureSomeRows();
    void Discard();
    Entry SearchStart(int64_t y) const;
    Entry EntryBefore(TCache::const_iterator position) const;

    std::shared_ptr<TWorkerThread> worker_;
    const std::function<void()> wake_;
    Phase phase_ = Phase::kIdle;
    PLazyNode next_to_measure_ = nullptr;
    TCache entries_;
    /// Belongs to the worker from `StartBuilding` until it is `finished_`.
    TCache building_;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> finished_ = false;
    uint64_t changes_ = 0;
};

}  // namespace reelpost::tree
