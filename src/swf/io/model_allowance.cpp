#include "swf/io/model_allowance.h"

#include <algorithm>
#include <string>

#include "platform/base/exception.h"

namespace reelpost::swf {

namespace {

// The objects of real movies take up to some thirty times their bytes: actions and records of a byte or two each
// become objects of a few dozen. Compressed, real movies shrink no more than tenfold, so their objects take up to
// some two hundred times their stored bytes; repeated bytes that zlib packs a thousandfold hold no more than that.
constexpr int64_t kPerBodyByte = 48;
constexpr int64_t kPerStoredByte = 384;
constexpr int64_t kFixedAllowance = 8 * 1024 * 1024;

thread_local ModelAllowance* current = nullptr;

}  // namespace

ModelAllowance::ModelAllowance(int64_t body_bytes, int64_t stored_bytes) : limit_(Limit(body_bytes, stored_bytes)) {}

int64_t ModelAllowance::Limit(int64_t body_bytes, int64_t stored_bytes) {
    return kFixedAllowance + std::min(kPerBodyByte * body_bytes, kPerStoredByte * std::max<int64_t>(stored_bytes, 0));
}

void ModelAllowance::Charge(int64_t bytes) {
    if (charged_.fetch_add(bytes, std::memory_order_relaxed) + bytes <= limit_) return;
    throw EOutOfResources("The movie's objects would take more than " + std::to_string(limit_ / (1024 * 1024)) +
                          " MB of memory, more than a movie of its size can hold");
}

ModelAllowance::Scope::Scope(ModelAllowance* allowance) : previous_(current) { current = allowance; }

ModelAllowance::Scope::~Scope() { current = previous_; }

ModelAllowance* ModelAllowance::Current() { return current; }

}  // namespace reelpost::swf
