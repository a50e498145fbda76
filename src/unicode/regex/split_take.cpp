// Taking a long input, which every search pays before it starts, is a pass over memory that one core can only
// wait for; several cores, each taking a part, bring the text in at several times the speed. Starting threads
// would cost as much as they save, so a few helpers wait for work for the life of the program, and the caller
// takes parts as well, so that it never waits for a helper that is slow to wake. The parts are joined as one pass
// would have left them: the text ends at the first zero of any part, and the places of the noted character are
// complete up to where the first part that had too many stopped noting.
//
// The helpers are never stopped: a program may exit, from any thread, while they wait or while another thread
// still searches, and joining them from the destructors that run at exit could wait for ever. They hold nothing
// that needs to be given back. A child made by fork has none of them, so it takes its inputs alone.

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include <unistd.h>

#include "unicode/regex/stored_input.h"

namespace reelpost::unicode::regex {

namespace {

/// Below this, a part is not worth handing to another core.
constexpr size_t kLeastPart = 1024 * 1024;
constexpr size_t kMostParts = 8;
constexpr unsigned kMostHelpers = 3;

/// Threads that take numbered parts of one job at a time.
class Helpers {
public:
    static Helpers& Shared() {
        static Helpers& helpers = *new Helpers;
        return helpers;
    }

    /// Runs `work` on each part from 0 to `count` - 1, here and on the helpers, and returns when all are done.
    /// A job that comes while another is running is done here alone.
    void Run(size_t count, const std::function<void(size_t)>& work) {
        // In a child made by fork, the locks may have been held by threads that it does not have.
        if (threads_.empty() || ::getpid() != owner_) {
            for (size_t part = 0; part < count; ++part) work(part);
            return;
        }
        const std::unique_lock running(running_, std::try_to_lock);
        if (!running) {
            for (size_t part = 0; part < count; ++part) work(part);
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            work_ = &work;
            next_ = 0;
            count_ = unfinished_ = count;
            error_ = nullptr;
            ++round_;
        }
        wake_.notify_all();
        Help();
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return unfinished_ == 0; });
        work_ = nullptr;
        if (error_) std::rethrow_exception(error_);
    }

private:
    Helpers() {
        const unsigned helpers = std::min(kMostHelpers, std::max(1u, std::thread::hardware_concurrency()) - 1);
        try {
            for (unsigned i = 0; i < helpers; ++i) threads_.emplace_back([this] { Serve(); });
        } catch (const std::system_error&) {
            // Those that started help; without any, the caller does all.
        }
    }

    void Serve() {
        uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return round_ != seen; });
                seen = round_;
            }
            Help();
        }
    }

    /// Takes parts of the present job until none is left.
    void Help() {
        for (;;) {
            size_t part;
            const std::function<void(size_t)>* work;
            {
                const std::lock_guard lock(mutex_);
                if (work_ == nullptr || next_ == count_) return;
                part = next_++;
                work = work_;
            }
            std::exception_ptr error;
            try {
                (*work)(part);
            } catch (...) {
                error = std::current_exception();
            }
            const std::lock_guard lock(mutex_);
            if (error) error_ = error;
            if (--unfinished_ == 0) done_.notify_one();
        }
    }

    std::mutex running_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(size_t)>* work_ = nullptr;
    size_t next_ = 0, count_ = 0, unfinished_ = 0;
    uint64_t round_ = 0;
    std::exception_ptr error_;
    /// The process that started the helpers.
    const pid_t owner_ = ::getpid();
    std::vector<std::thread> threads_;
};

}  // namespace

bool StoredInput::TakeSplit(std::string_view from, char* to, NoteKey noted, size_t most_places, Piece& taken) {
    const size_t count = std::min(kMostParts, from.size() / kLeastPart);
    if (count < 2) return false;

    std::vector<Piece> parts(count);
    const auto bounds = [&](size_t part) { return part == count ? from.size() : from.size() / count * part; };
    Helpers::Shared().Run(count, [&](size_t part) {
        parts[part] = TakePiece(from, bounds(part), bounds(part + 1), to, noted, most_places);
    });

    taken = Piece{};
    bool noting = noted.first != 0;
    for (Piece& part : parts) {
        taken.length = part.length;
        if (noting) {
            noting = part.noted_until == part.length && taken.places.size() + part.places.size() <= most_places;
            const size_t keep = std::min(part.places.size(), most_places - taken.places.size());
            taken.places.insert(taken.places.end(), part.places.begin(), part.places.begin() + keep);
            taken.noted_until = keep < part.places.size() ? part.places[keep] : part.noted_until;
        }
        if (part.ended) break;
    }
    return true;
}

}  // namespace reelpost::unicode::regex
