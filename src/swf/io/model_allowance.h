#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace reelpost::swf {

/// How much memory the objects of a movie may take while it is read: a small multiple of its bytes, and a fixed
/// amount besides. A compressed movie is judged by its stored bytes too, since zlib inflates a few kilobytes of
/// repeated bytes into megabytes of records that no encoder writes.
///
/// Reading charges the allowance that is current on its thread; where none is, nothing is counted. Charges add up
/// whatever the order of the threads, so the same movie is refused or read the same way each time. One that would
/// take more is refused with `EOutOfResources`, which a tag reader passes on instead of keeping the tag as bytes.
class ModelAllowance {
public:
    /// What a tag costs besides its records: its entry and its object.
    static constexpr int64_t kTagCost = 128;

    /// For a body of `body_bytes` that came from `stored_bytes` in the file.
    ModelAllowance(int64_t body_bytes, int64_t stored_bytes);
    static int64_t Limit(int64_t body_bytes, int64_t stored_bytes);

    void Charge(int64_t bytes);
    int64_t Charged() const { return charged_; }

    /// Makes an allowance current on this thread until the scope ends.
    class Scope {
    public:
        explicit Scope(ModelAllowance* allowance);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ModelAllowance* previous_;
    };
    static ModelAllowance* Current();

private:
    int64_t limit_;
    std::atomic<int64_t> charged_ = 0;
};

/// Charges the current allowance, if any.
inline void ChargeModel(int64_t bytes) {
    if (ModelAllowance* allowance = ModelAllowance::Current()) allowance->Charge(bytes);
}

/// Charges for the room that a list of `size` items takes on when one more is appended: nothing while it has
/// room, and what it grows by when it must grow, before it does.
template <typename Item>
void ChargeGrowth(size_t size, size_t capacity) {
    if (size == capacity) ChargeModel(int64_t(std::max<size_t>(capacity, 1) * sizeof(Item)));
}

}  // namespace reelpost::swf
