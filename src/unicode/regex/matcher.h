#pragma once

#include "unicode/regex/alternatives_scan.h"
#include "unicode/regex/compiler.h"
#include "unicode/regex/first_char_scan.h"
#include "unicode/regex/literal_scan.h"
#include "unicode/regex/must_string_check.h"
#include "unicode/regex/stored_input.h"
#include "unicode/regex/subject.h"

namespace reelpost::unicode::regex {

struct Span {
    Position start = kNowhere;
    Position end = kNowhere;

    bool operator==(const Span&) const = default;
};
/// The whole match, and then each group.
using Matches = std::array<Span, kMaxGroups + 1>;

/// Passing either limit fails with `kLoopStackExceeded`.
struct MatchLimits {
    /// Choices and saved values on one path. A repeated group needs about four for each repetition.
    size_t depth = size_t{1} << 21;
    /// Returns to an earlier choice in one search.
    uint64_t backtracks = std::numeric_limits<uint64_t>::max();
};

/// The character that every match starts with (nothing unless there is one), and where a literal leads, one more
/// of its characters.
NoteKey NoteKeyFor(const SearchHints& hints);

/// Runs a program by backtracking. The way back is kept on a stack of its own, which is reused between searches,
/// so a long input cannot overflow the thread's.
class Matcher {
public:
    Matcher(Program program, const Dialect& dialect, MatchLimits limits = {});

    /// The first match that starts at or after `start`. Throws `Failure`.
    std::optional<Matches> Search(const StoredInput& input, Position start);

    /// What the input is worth noting for this program.
    NoteKey Noting() const { return NoteKeyFor(program_.hints); }

private:
    static constexpr int kMaxLoopDepth = 10;

    /// Where in the program and the input a path stands.
    struct State {
        Node node;
        Position at;
    };

    /// One step of the way back.
    struct Frame {
        enum Kind {
            kRestore,    ///< Register number `at` held `value`.
            kBranch,     ///< Try the alternatives from `node` on.
            kTakeFewer,  ///< The greedy repeat `node` ended at `at`, and may give back as far as `value`.
            kTakeMore,   ///< The lazy repeat `node` ended at `at`, and may take `value` more repetitions.
            kIterate,    ///< Run the body of the loop `node` once more.
            kLeave,      ///< Go on behind the loop `node`.
        } kind;
        int32_t node;
        Position at;
        Position value;
    };

    /// Everything that a path changes, and that backtracking must change back, lies in one array.
    enum Register {
        kGroupStarts = 0,
        kGroupEnds = kGroupStarts + kMaxGroups + 1,
        kLoopDepth = kGroupEnds + kMaxGroups + 1,
        kLoopCounters,                                          ///< By depth, from 1.
        kIterationStarts = kLoopCounters + kMaxLoopDepth + 1,   ///< By depth, from 1.
        kBackPositions = kIterationStarts + kMaxLoopDepth + 1,  ///< Where each `opBack` was last passed.
    };

    Position NextCandidate(Position from) const;
    /// The first place from `from` on that is no member of the run that a failed attempt began in.
    Position EndOfRun(Position from) const;
    /// Where a match from `start` ends, or `kNowhere`.
    Position MatchAt(Position start);
    Matches CollectMatches(Span whole) const;

    // Each of these moves the state on, or answers false when the path ends.
    bool Step(State& state);
    bool Backtrack(State& state);
    bool Resume(const Frame& frame, State& state);
    bool ChooseBranch(State& state);
    bool GoBack(State& state);
    bool MarkGroup(State& state);
    bool StartRepeat(State& state, bool lazy);
    /// False where a greedy repeat that gave back any of what it took could not be followed by what comes next.
    bool MayGiveBack(Node repeat) const;
    bool TakeFewer(State& state, Position least);
    bool TakeMore(State& state, Position more);
    bool EnterLoop(State& state);
    bool ContinueLoop(State& state);
    bool Iterate(State& state);
    bool LeaveLoop(State& state);

    // Each of these answers where its match ends, or `kNowhere`.
    Position MatchLiteral(Node node, Position at) const;
    Position MatchBackRef(Node node, Position at) const;

    /// How many times in a row, up to `max`, a simple node matches.
    Position RegRepeat(Node node, Position at, Position max) const;
    /// How many characters one match of a simple node takes.
    Position WidthOf(Node node) const;
    /// False when `node`, or the node behind the marks of groups that it starts, is a literal that cannot match here.
    bool MayStart(Node node, Position at) const;

    void Push(Frame::Kind kind, Node node, Position at, Position value = 0);
    void Set(Position index, Position value);

    Program program_;
    MatchLimits limits_;
    Subject in_;
    FirstCharScan first_char_scan_;
    LiteralScan literal_scan_;
    AlternativesScan alternatives_scan_;
    RunLiteralScan run_literal_scan_;
    MustStringCheck must_string_check_;
    const StoredInput* input_ = nullptr;
    std::vector<Position> registers_;
    std::vector<Frame> stack_;
    uint64_t backtracks_left_ = 0;
};

}  // namespace reelpost::unicode::regex
