#include "unicode/regex/regex.h"

#include "platform/base/scope_exit.h"

namespace reelpost::unicode {

namespace {

std::string_view UpToZero(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

void TRegex::SetExpression(std::string_view expression) {
    if (UpToZero(expression) == expression_) return;
    expression_ = UpToZero(expression);
    matcher_.reset();
}

bool TRegex::ModifierState(int index) {
    const auto modifier = ModifierAt(index);
    return modifier && dialect_.modifiers.Has(*modifier);
}

void TRegex::SetModifier(int index, bool on) {
    const auto modifier = ModifierAt(index);
    if (modifier && dialect_.modifiers.Has(*modifier) != on) ChangeDialect().modifiers.Set(*modifier, on);
}

std::string TRegex::LinePairedSeparator() const {
    if (!dialect_.pair) return {};
    return {static_cast<char>(dialect_.pair->head), static_cast<char>(dialect_.pair->tail)};
}

void TRegex::SetLinePairedSeparator(std::string_view pair) {
    if (pair == LinePairedSeparator()) return;
    if (pair.empty()) return ChangeDialect().pair.reset();
    if (pair.size() != 2 || pair[0] == pair[1]) return RaiseError(regex::kBadPairedSeparator);
    ChangeDialect().pair = {static_cast<uint8_t>(pair[0]), static_cast<uint8_t>(pair[1])};
}

void TRegex::SetInvertCase(std::function<char(char)> invert_case) {
    ChangeDialect().invert_case = invert_case ? std::move(invert_case) : regex::InvertAsciiCase;
}

void TRegex::CompileProgram() {
    matcher_.reset();
    if (expression_.empty()) return RaiseError(regex::kNoExpression);
    if (const std::optional<regex::Failure> failure = TryCompile()) Report(*failure);
}

std::optional<regex::Failure> TRegex::TryCompile() {
    try {
        matcher_.emplace(regex::CompileExpression(expression_, dialect_), dialect_);
        return std::nullopt;
    } catch (const regex::Failure& failure) {
        return failure;
    }
}

bool TRegex::Exec(std::string_view input) {
    // A ready program lets the copy note where matches may start. Its errors are raised by the search.
    if (!Compiled() && !expression_.empty()) TryCompile();
    SetInputString(input);
    return ExecAt(1);
}

bool TRegex::Exec(std::string&& input) {
    if (!Compiled() && !expression_.empty()) TryCompile();
    SetInputString(std::move(input));
    return ExecAt(1);
}

bool TRegex::Exec(std::shared_ptr<const std::string> input) {
    if (!Compiled() && !expression_.empty()) TryCompile();
    SetInputString(std::move(input));
    return ExecAt(1);
}

void TRegex::SetInputString(std::string_view input) {
    const auto [stored, noted] = ReplaceInput();
    stored.Assign(input, noted);
}

void TRegex::SetInputString(std::string&& input) {
    const auto [stored, noted] = ReplaceInput();
    stored.Assign(std::move(input), noted);
}

void TRegex::SetInputString(std::shared_ptr<const std::string> input) {
    const auto [stored, noted] = ReplaceInput();
    stored.Assign(std::move(input), noted);
}

std::pair<regex::StoredInput&, regex::NoteKey> TRegex::ReplaceInput() {
    ClearMatches();
    if (!input_) input_.emplace();
    return {*input_, Compiled() ? matcher_->Noting() : regex::NoteKey()};
}

bool TRegex::ExecAt(int64_t offset) {
    ClearMatches();
    if (!Compiled()) CompileProgram();
    if (!Compiled()) return false;
    try {
        if (!input_) throw regex::Failure{regex::kNoInput};
        if (offset < 1) throw regex::Failure{regex::kOffsetBelowOne};
        if (offset > std::ssize(input_->Text()) + 1) return false;
        const std::optional<regex::Matches> found = matcher_->Search(*input_, offset - 1);
        if (found) matches_ = *found;
        return found.has_value();
    } catch (const regex::Failure& failure) {
        Report(failure);
        return false;
    }
}

std::string TRegex::ErrorText(int number) const { return std::string(regex::StandardErrorText(number)); }

void TRegex::RaiseError(int number) {
    last_error_ = number;
    std::string message = ErrorText(number);
    if (number < regex::kFirstMatchError) message += " (pos " + std::to_string(ParsePosition()) + ")";
    throw ERegex(message, number, ParsePosition());
}

regex::Dialect& TRegex::ChangeDialect() {
    matcher_.reset();
    return dialect_;
}

std::optional<regex::Modifier> TRegex::ModifierAt(int index) {
    if (index >= rmIgnoreCase && index <= rmExtended) return static_cast<regex::Modifier>(index - rmIgnoreCase);
    RaiseError(regex::kBadModifierIndex);
    return std::nullopt;
}

void TRegex::Report(regex::Failure failure) {
    parse_position_ = failure.position;
    const ScopeExit forget([this] { parse_position_ = 0; });
    RaiseError(failure.code);
}

}  // namespace reelpost::unicode
