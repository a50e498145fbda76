#include "unicode/regex/matcher.h"

#include <algorithm>
#include <cstring>

namespace reelpost::unicode::regex {

namespace {

constexpr bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool IsBackRef(Node node) { return node.Op() == opBackRef || node.Op() == opBackRefNoCase; }

}  // namespace

NoteKey NoteKeyFor(const SearchHints& hints) {
    // Further on in the literal, the second character is still loaded along with the first.
    constexpr size_t kFurthest = 32;
    if (hints.first_char == 0 || hints.leading_no_case || hints.leading.size() < 2 ||
        static_cast<uint8_t>(hints.leading[0]) != hints.first_char)
        return hints.first_char;
    const size_t distance = std::min(hints.leading.size() - 1, kFurthest);
    return {hints.first_char, static_cast<uint8_t>(hints.leading[distance]), static_cast<uint8_t>(distance)};
}

Matcher::Matcher(Program program, const Dialect& dialect, MatchLimits limits)
    : program_(std::move(program)),
      limits_(limits),
      in_(dialect),
      first_char_scan_(program_.hints.first_char_set),
      literal_scan_(program_.hints.leading, program_.hints.leading_no_case, dialect),
      alternatives_scan_(program_.hints.leading_alternatives),
      run_literal_scan_(program_.hints.run_then_literal, dialect),
      must_string_check_(program_.hints.must_string),
      registers_(kBackPositions + program_.code.size() / Node::kHeaderSize) {
    if (program_.code.empty() || program_.code.front() != kProgramMagic) throw Failure{kCorruptProgram};
}

std::optional<Matches> Matcher::Search(const StoredInput& input, Position start) {
    input_ = &input;
    const std::string_view text = input.Text();
    in_.SetInput(text);
    if (!must_string_check_.OccursFrom(input, start)) return std::nullopt;

    // A failed attempt undoes all its changes, so this serves every attempt.
    std::ranges::fill(registers_, kNowhere);
    registers_[kLoopDepth] = 0;
    stack_.clear();
    backtracks_left_ = limits_.backtracks;

    const Position last = program_.hints.anchored ? start : in_.End();
    for (Position at = start; at <= last; ++at) {
        if (!program_.hints.anchored && (at = NextCandidate(at)) == kNowhere) break;
        if (const Position end = MatchAt(at); end != kNowhere) return CollectMatches({at, end});
        if (program_.hints.skips_runs) at = std::max(at, EndOfRun(at) - 1);
    }
    return std::nullopt;
}

inline Position Matcher::NextCandidate(Position from) const {
    const uint8_t first = program_.hints.first_char;
    const bool noted = first != 0 && input_->Noted() == Noting();
    // The places of a rare first character are known already; those of a common one would each cost an attempt,
    // where the literal's are few.
    if (literal_scan_.Active() && !(noted && input_->NotedThroughout())) {
        const size_t found = literal_scan_.Find(in_.Text(), from);
        return found != std::string_view::npos ? found : kNowhere;
    }
    if (run_literal_scan_.Active()) {
        const size_t found = run_literal_scan_.Find(in_.Text(), from);
        return found != std::string_view::npos ? found : kNowhere;
    }
    if (alternatives_scan_.Active()) {
        const size_t found = alternatives_scan_.Find(in_.Text(), from);
        return found != std::string_view::npos ? found : kNowhere;
    }
    if (noted) {
        size_t found = input_->FindNoted(from);
        // Where a literal leads, a place that does not start it is passed over without an attempt.
        while (found != std::string_view::npos && literal_scan_.Active() &&
               !literal_scan_.OccursAt(in_.Text().data() + found))
            found = input_->FindNoted(found + 1);
        return found != std::string_view::npos ? found : kNowhere;
    }
    if (first != 0) {
        const size_t found = in_.Text().find(first, from);
        return found != std::string_view::npos ? found : kNowhere;
    }
    if (const size_t found = first_char_scan_.Find(in_.Text(), from); found != std::string_view::npos) return found;
    return program_.hints.first_char_set[0] ? in_.End() : kNowhere;
}

inline Position Matcher::EndOfRun(Position from) const {
    while (from < in_.End() && program_.hints.run_members[in_[from]]) ++from;
    return from;
}

// Flattened, so that the state stays in the processor's registers from node to node.
[[gnu::flatten]] Position Matcher::MatchAt(Position start) {
    State state{Node::First(program_.code), start};
    while (state.node.Op() != opEnd) {
        if (!Step(state) && !Backtrack(state)) return kNowhere;
    }
    return state.at;
}

Matches Matcher::CollectMatches(Span whole) const {
    Matches matches{whole};
    for (int n = 1; n <= kMaxGroups; ++n) matches[n] = {registers_[kGroupStarts + n], registers_[kGroupEnds + n]};
    return matches;
}

inline bool Matcher::Step(State& state) {
    const Node node = state.node;
    const Position at = state.at;
    const uint8_t c = in_[at];
    const auto go_to = [&](Position end) {
        state = {node.Next(), end};
        return end != kNowhere;
    };
    const auto pass_if = [&](bool holds) { return holds && go_to(at); };
    const auto consume_if = [&](bool fits) { return fits && c != 0 && go_to(at + 1); };

    switch (node.Op()) {
        case opNothing:
        case opNoOp: return go_to(at);
        case opInputStart: return pass_if(at == 0);
        case opInputEnd: return pass_if(c == 0);
        case opLineStart: return pass_if(in_.IsLineStart(at));
        case opLineEnd: return pass_if(in_.IsLineEnd(at));
        case opWordBoundary: return pass_if(in_.IsWordBoundary(at));
        case opNotWordBoundary: return pass_if(!in_.IsWordBoundary(at));
        case opAnyChar: return consume_if(true);
        case opAnyNotLineBreak: return consume_if(!in_.IsLineBreak(at));
        case opDigit: return consume_if(IsDigit(c));
        case opNotDigit: return consume_if(!IsDigit(c));
        case opSmallSet: return consume_if(node.SmallSetHas(c));
        case opSmallSetNot: return consume_if(!node.SmallSetHas(c));
        case opBitSet: return consume_if(node.BitSetHas(c));
        case opLiteral:
        case opLiteralNoCase: return go_to(MatchLiteral(node, at));
        case opBackRef:
        case opBackRefNoCase: return go_to(MatchBackRef(node, at));
        case opBranch: return ChooseBranch(state);
        case opBack: return GoBack(state);
        case opStar:
        case opPlus:
        case opRepeat: return StartRepeat(state, /*lazy=*/false);
        case opStarLazy:
        case opPlusLazy:
        case opRepeatLazy: return StartRepeat(state, /*lazy=*/true);
        case opLoopEntry: return EnterLoop(state);
        case opLoop:
        case opLoopLazy: return ContinueLoop(state);
        default: return MarkGroup(state);
    }
}

inline bool Matcher::Backtrack(State& state) {
    while (!stack_.empty()) {
        const Frame frame = stack_.back();
        stack_.pop_back();
        if (frame.kind == Frame::kRestore) {
            registers_[frame.at] = frame.value;
            continue;
        }
        if (backtracks_left_-- == 0) throw Failure{kLoopStackExceeded};
        if (Resume(frame, state)) return true;
    }
    return false;
}

inline bool Matcher::Resume(const Frame& frame, State& state) {
    state = {Node(&program_.code[frame.node]), frame.at};
    switch (frame.kind) {
        case Frame::kTakeFewer: return TakeFewer(state, frame.value);
        case Frame::kTakeMore: return TakeMore(state, frame.value);
        case Frame::kIterate: return Iterate(state);
        case Frame::kLeave: return LeaveLoop(state);
        default: return true;
    }
}

inline bool Matcher::ChooseBranch(State& state) {
    Node branch = state.node;
    for (; branch.Next().Op() == opBranch; branch = branch.Next()) {
        if (!MayStart(branch.Inner(), state.at)) continue;
        Push(Frame::kBranch, branch.Next(), state.at);
        break;
    }
    state.node = branch.Inner();
    return true;
}

inline bool Matcher::GoBack(State& state) {
    const Position last_passed = kBackPositions + (state.node.Address() - program_.code.data()) / Node::kHeaderSize;
    if (registers_[last_passed] == state.at) {
        // An iteration that consumed nothing ends the loop.
        state.node = state.node.Inner();
    } else {
        Set(last_passed, state.at);
        state.node = state.node.Next();
    }
    return true;
}

inline bool Matcher::MarkGroup(State& state) {
    const Opcode op = state.node.Op();
    if (!IsGroupOpen(op) && !IsGroupClose(op)) throw Failure{kUnknownOpcode};
    Set(IsGroupOpen(op) ? kGroupStarts + (op - opOpen) : kGroupEnds + (op - opClose), state.at);
    state.node = state.node.Next();
    return true;
}

inline bool Matcher::StartRepeat(State& state, bool lazy) {
    const Node repeat = state.node;
    const Bounds bounds = repeat.RepeatBounds();
    const Position count = RegRepeat(repeat.Repeated(), state.at, lazy ? bounds.min : bounds.max);
    if (count < bounds.min) return false;
    const Position width = WidthOf(repeat.Repeated());
    const Position least = state.at + bounds.min * width, end = state.at + count * width;
    if (end > least && MayGiveBack(repeat)) Push(Frame::kTakeFewer, repeat, end, least);
    if (lazy && width > 0) Push(Frame::kTakeMore, repeat, end, bounds.max - bounds.min);
    state = {repeat.Next(), end};
    return true;
}

// In "\w+ " or "[a-z]+@", every shorter run ends before a letter, where the literal cannot start: only the whole
// run can be followed, and nothing need be remembered to give it back.
inline bool Matcher::MayGiveBack(Node repeat) const {
    Node next = repeat.Next();
    while (IsGroupOpen(next.Op()) || IsGroupClose(next.Op())) next = next.Next();
    if (next.Op() != opLiteral || *next.Operands() == 0) return true;
    const uint8_t c = *next.Operands();
    const Node repeated = repeat.Repeated();
    switch (repeated.Op()) {
        case opLiteral: return *repeated.Operands() == c;
        case opDigit: return IsDigit(c);
        case opNotDigit: return !IsDigit(c);
        case opSmallSet: return repeated.SmallSetHas(c);
        case opSmallSetNot: return !repeated.SmallSetHas(c);
        case opBitSet: return repeated.BitSetHas(c);
        default: return true;
    }
}

inline bool Matcher::TakeFewer(State& state, Position least) {
    const Node repeat = state.node, next = repeat.Next();
    const Position width = WidthOf(repeat.Repeated());
    Position end = state.at - width;
    while (end > least && !MayStart(next, end)) end -= width;
    if (end > least)
        Push(Frame::kTakeFewer, repeat, end, least);
    else if (!MayStart(next, end))
        return false;
    state = {next, end};
    return true;
}

inline bool Matcher::TakeMore(State& state, Position more) {
    const Node repeat = state.node, repeated = repeat.Repeated(), next = repeat.Next();
    const Position width = WidthOf(repeated);
    Position end = state.at;
    do {
        if (more-- == 0 || RegRepeat(repeated, end, 1) == 0) return false;
        end += width;
    } while (!MayStart(next, end));
    Push(Frame::kTakeMore, repeat, end, more);
    state = {next, end};
    return true;
}

inline bool Matcher::EnterLoop(State& state) {
    const Position depth = registers_[kLoopDepth] + 1;
    if (depth > kMaxLoopDepth) throw Failure{kLoopStackExceeded};
    Set(kLoopDepth, depth);
    Set(kLoopCounters + depth, 0);
    state.node = state.node.Next();
    return true;
}

inline bool Matcher::ContinueLoop(State& state) {
    const Position depth = registers_[kLoopDepth];
    if (depth <= 0) throw Failure{kLoopWithoutEntry};
    const Position count = registers_[kLoopCounters + depth];
    const Bounds bounds = state.node.RepeatBounds();
    const bool consumed_nothing = count > 0 && registers_[kIterationStarts + depth] == state.at;
    if (consumed_nothing || count >= bounds.max) return LeaveLoop(state);
    if (count < bounds.min) return Iterate(state);
    const bool lazy = state.node.Op() == opLoopLazy;
    Push(lazy ? Frame::kIterate : Frame::kLeave, state.node, state.at);
    return lazy ? LeaveLoop(state) : Iterate(state);
}

inline bool Matcher::Iterate(State& state) {
    const Position depth = registers_[kLoopDepth];
    Set(kLoopCounters + depth, registers_[kLoopCounters + depth] + 1);
    Set(kIterationStarts + depth, state.at);
    state.node = state.node.LoopBody();
    return true;
}

inline bool Matcher::LeaveLoop(State& state) {
    Set(kLoopDepth, registers_[kLoopDepth] - 1);
    state.node = state.node.Next();
    return true;
}

inline Position Matcher::MatchLiteral(Node node, Position at) const {
    const uint8_t* literal = node.Operands();
    // "\x00" stands for the zero that ends the input.
    if (*literal == 0) return at == in_.End() ? at : kNowhere;
    const bool exact = node.Op() == opLiteral;
    for (; *literal != 0; ++literal, ++at) {
        if (in_[at] != *literal && (exact || at == in_.End() || !in_.HasIgnoringCase(at, *literal))) return kNowhere;
    }
    return at;
}

inline Position Matcher::MatchBackRef(Node node, Position at) const {
    const int group = *node.Operands();
    const Position start = registers_[kGroupStarts + group], width = WidthOf(node);
    if (start == kNowhere || registers_[kGroupEnds + group] == kNowhere || width > in_.End() - at) return kNowhere;
    for (Position i = 0; i < width; ++i) {
        const uint8_t c = in_[start + i];
        if (node.Op() == opBackRef ? in_[at + i] != c : !in_.HasIgnoringCase(at + i, c)) return kNowhere;
    }
    return at + width;
}

inline Position Matcher::RegRepeat(Node node, Position at, Position max) const {
    const Position limit = std::min(max, in_.End() - at);
    const auto count_while = [&](auto fits) {
        Position count = 0;
        while (count < limit && fits(at + count)) ++count;
        return count;
    };
    switch (node.Op()) {
        case opAnyChar: return limit;
        case opLiteral: return count_while([&](Position p) { return in_[p] == *node.Operands(); });
        case opLiteralNoCase: return count_while([&](Position p) { return in_.HasIgnoringCase(p, *node.Operands()); });
        case opDigit: return count_while([&](Position p) { return IsDigit(in_[p]); });
        case opNotDigit: return count_while([&](Position p) { return !IsDigit(in_[p]); });
        case opSmallSet: return count_while([&](Position p) { return node.SmallSetHas(in_[p]); });
        case opSmallSetNot: return count_while([&](Position p) { return !node.SmallSetHas(in_[p]); });
        case opBitSet: return count_while([&](Position p) { return node.BitSetHas(in_[p]); });
        case opBackRef:
        case opBackRefNoCase: break;
        default: throw Failure{kRepeatOfComplexNode};
    }
    Position count = 0;
    for (Position end; count < max && (end = MatchBackRef(node, at)) != kNowhere; at = end, ++count) {
        if (end == at) return max;  // Empty text repeats as often as it is asked to.
    }
    return count;
}

inline Position Matcher::WidthOf(Node node) const {
    if (!IsBackRef(node)) return 1;
    // Inside its own group, a reference sees the new start with the old end.
    const int group = *node.Operands();
    return std::max<Position>(0, registers_[kGroupEnds + group] - registers_[kGroupStarts + group]);
}

inline bool Matcher::MayStart(Node node, Position at) const {
    // A group's marks take no characters: in "(\w+) \1", a repeat that gives back one character at a time would
    // otherwise try the rest of the pattern behind each.
    while (IsGroupOpen(node.Op()) || IsGroupClose(node.Op())) node = node.Next();
    return node.Op() != opLiteral || *node.Operands() == in_[at];
}

inline void Matcher::Push(Frame::Kind kind, Node node, Position at, Position value) {
    if (stack_.size() == limits_.depth) throw Failure{kLoopStackExceeded};
    stack_.push_back({kind, static_cast<int32_t>(node.Address() - program_.code.data()), at, value});
}

inline void Matcher::Set(Position index, Position value) {
    Push(Frame::kRestore, Node::First(program_.code), index, registers_[index]);
    registers_[index] = value;
}

}  // namespace reelpost::unicode::regex
