// Taking a long input, which every search pays before it starts, is a pass over memory that one core can only
// wait for; several cores, each taking a part, bring the text in at several times the speed. The parts are joined
// as one pass would have left them: the text ends at the first zero of any part, and the places of the noted
// character are complete up to where the first part that had too many stopped noting.

#include <algorithm>
#include <system_error>
#include <thread>

#include "unicode/regex/stored_input.h"

namespace reelpost::unicode::regex {

namespace {

/// Below this, starting the threads costs more than they save.
constexpr size_t kLeastPart = 2 * 1024 * 1024;
constexpr unsigned kMostParts = 4;

}  // namespace

bool StoredInput::TakeSplit(std::string_view from, char* to, uint8_t noted, size_t most_places, Piece& taken) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t count = std::min<size_t>({kMostParts, cores, from.size() / kLeastPart});
    if (count < 2) return false;

    std::vector<Piece> parts(count);
    const auto bounds = [&](size_t part) { return from.size() / count * part; };
    const auto take = [&](size_t part) {
        const size_t end = part + 1 == count ? from.size() : bounds(part + 1);
        parts[part] = TakePiece(from, bounds(part), end, to, noted, most_places);
    };
    std::vector<std::jthread> helpers;
    try {
        for (size_t part = 1; part < count; ++part) helpers.emplace_back(take, part);
    } catch (const std::system_error&) {
        // Without threads to be had, this thread takes what no helper took.
        for (size_t part = helpers.size() + 1; part < count; ++part) take(part);
    }
    take(0);
    helpers.clear();

    taken = Piece{};
    bool noting = noted != 0;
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
