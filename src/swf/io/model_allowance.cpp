#include "swf/io/model_allowance.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/base/exception.h"

namespace reelpost::swf {

namespace {

// The objects of real movies take up to some thirty times their bytes: actions and records of a byte or two each
// become objects of a few dozen. Compressed, real movies shrink no more than tenfold, so their objects take up to
// some two hundred times their stored bytes; repeated bytes that zlib packs a thousandfold hold no more than that.
constexpr int64_t kPerBodyByte = 48;
constexpr int64_t kPerStoredByte = 384;
// What reading any movie may cost, however small its file: minutes of silence, or sprites of thousands of empty
// frames, pack into a few kilobytes and cost some tens of megabytes to read.
constexpr int64_t kFixedAllowance = 48 * 1024 * 1024;
// The XML form of a record of a few bytes is an element of a few hundred: a node, its attributes and its line.
constexpr int64_t kPerFormByte = 128;
// A document of elements of a line each takes some twenty times its bytes parsed and made into elements, and the
// objects made of them a few times more.
constexpr int64_t kPerDocumentByte = 64;

thread_local ModelAllowance::Pending this_thread;

}  // namespace

ModelAllowance::ModelAllowance(int64_t body_bytes, int64_t stored_bytes) : limit_(Limit(body_bytes, stored_bytes)) {}

int64_t ModelAllowance::Limit(int64_t body_bytes, int64_t stored_bytes) {
    return kFixedAllowance + std::min(kPerBodyByte * body_bytes, kPerStoredByte * std::max<int64_t>(stored_bytes, 0));
}

ModelAllowance ModelAllowance::ForTag(int64_t tag_bytes, int64_t fixed_taken) {
    const int64_t share = kPerFormByte * tag_bytes;
    return {std::max<int64_t>(kFixedAllowance - fixed_taken, 0) + share, share, Kind::kTagForm};
}

ModelAllowance ModelAllowance::ForXml(int64_t document_bytes) {
    return {kFixedAllowance + kPerDocumentByte * std::max<int64_t>(document_bytes, 0), 0, Kind::kXmlForm};
}

void ModelAllowance::Add(int64_t bytes, bool refuse) {
    if (charged_.fetch_add(bytes, std::memory_order_relaxed) + bytes <= limit_ || !refuse) return;
    if (kind_ == Kind::kXmlForm)
        throw EOutOfResources("The movie's XML form and its objects would take more than " +
                              std::to_string(limit_ / (1024 * 1024)) +
                              " MB of memory, more than a document of its size can hold");
    if (kind_ == Kind::kTagForm)
        throw EOutOfResources(
            "The movie's objects would take more than " + std::to_string(kFixedAllowance / (1024 * 1024)) +
            " MB of memory beyond what their tags' bytes may, more than a movie of its size can hold");
    throw EOutOfResources("The movie's objects would take more than " + std::to_string(limit_ / (1024 * 1024)) +
                          " MB of memory, more than a movie of its size can hold");
}

ModelAllowance::Pending& ModelAllowance::ThisThread() { return this_thread; }

void ModelAllowance::HandOver() {
    const int64_t bytes = std::exchange(this_thread.bytes, 0);
    this_thread.allowance->Add(bytes, true);
}

ModelAllowance::Scope::Scope(ModelAllowance* allowance)
    : previous_(this_thread.allowance), previous_pending_(this_thread.bytes) {
    this_thread = {allowance, 0};
}

ModelAllowance::Scope::~Scope() {
    if (this_thread.allowance != nullptr) this_thread.allowance->Add(this_thread.bytes, false);
    this_thread = {previous_, previous_pending_};
}

void ModelAllowance::Scope::Settle() {
    if (this_thread.allowance == nullptr) return;
    HandOver();
    this_thread.allowance->Add(0, true);
}

}  // namespace reelpost::swf
