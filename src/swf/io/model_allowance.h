#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace reelpost::swf {

/// How much memory the objects of a movie may take while it is read: a small multiple of its bytes, and a fixed
/// amount besides. A compressed movie is judged by its stored bytes too, since zlib inflates a few kilobytes of
/// repeated bytes into megabytes of records that no encoder writes.
///
/// Reading charges the allowance that is current on its thread; where none is, nothing is counted. Each thread
/// gathers its charges and hands them over in batches. They add up whatever the order of the threads, so the same
/// movie is refused or read the same way each time. One that would take more is refused with `EOutOfResources`,
/// which a tag reader passes on instead of keeping the tag as bytes.
class ModelAllowance {
public:
    /// For a body of `body_bytes` that came from `stored_bytes` in the file.
    ModelAllowance(int64_t body_bytes, int64_t stored_bytes);
    static int64_t Limit(int64_t body_bytes, int64_t stored_bytes);

    /// For the XML form of one tag of `tag_bytes`, which may take a multiple of its bytes, and what the tags before it
    /// left of the fixed amount: bytes that cost little lend nothing to records that cost much.
    static ModelAllowance ForTag(int64_t tag_bytes, int64_t fixed_taken);
    /// For a movie read from an XML form of `document_bytes`: the parsed document and the movie's objects.
    static ModelAllowance ForXml(int64_t document_bytes);
    /// What was charged beyond the multiple of the tag's bytes, out of the fixed amount.
    int64_t FixedTaken() const { return std::max<int64_t>(0, charged_ - share_); }

    int64_t Charged() const { return charged_; }

    /// Makes an allowance current on this thread until the scope ends, which hands over what is still gathered.
    class Scope {
    public:
        explicit Scope(ModelAllowance* allowance);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        /// Hands over what this thread gathered, and refuses the movie when all that was charged is too much. The
        /// other threads have ended their scopes.
        void Settle();

    private:
        ModelAllowance* previous_;
        int64_t previous_pending_;
    };

    /// What the current thread charges, and to which allowance.
    struct Pending {
        ModelAllowance* allowance = nullptr;
        int64_t bytes = 0;
    };
    static Pending& ThisThread();
    /// Hands over what this thread gathered; throws when the allowance is spent.
    static void HandOver();

private:
    enum class Kind { kMovie, kTagForm, kXmlForm };
    ModelAllowance(int64_t limit, int64_t share, Kind kind) : limit_(limit), share_(share), kind_(kind) {}
    void Add(int64_t bytes, bool refuse);

    int64_t limit_;
    int64_t share_ = 0;
    Kind kind_ = Kind::kMovie;
    std::atomic<int64_t> charged_ = 0;
};

/// Charges the current allowance, if any.
inline void ChargeModel(int64_t bytes) {
    constexpr int64_t kBatch = 256 * 1024;
    ModelAllowance::Pending& pending = ModelAllowance::ThisThread();
    if (pending.allowance == nullptr) return;
    if ((pending.bytes += bytes) >= kBatch) ModelAllowance::HandOver();
}

/// Charges for the room that a list of `size` items takes on when one more is appended: nothing while it has
/// room, and what it grows by when it must grow, before it does.
template <typename Item>
void ChargeGrowth(size_t size, size_t capacity) {
    if (size == capacity) ChargeModel(int64_t(std::max<size_t>(capacity, 1) * sizeof(Item)));
}

}  // namespace reelpost::swf
