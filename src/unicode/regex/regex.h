#pragma once

#include "platform/base/exception.h"
#include "unicode/regex/matcher.h"

namespace reelpost::unicode {

struct ERegex : Exception {
    ERegex(const std::string& message, int number, int position)
        : Exception(message), ErrorNumber(number), ErrorPosition(position) {}

    /// One of `regex::ErrorCode`.
    int ErrorNumber;
    /// The offset in the expression; 0 for errors that are not the compiler's.
    int ErrorPosition;
};

/// The indexes of the modifiers i, r, s, g, m and x. Of these, r, s and g are on at first.
enum TRegexModifier { rmIgnoreCase = 1, rmRussianRanges, rmDotMatchesAll, rmGreedy, rmMultiLine, rmExtended };

/// A regular expression over 8-bit text. A zero byte ends both the expression and the input.
///
/// The expression is compiled by the first search after any change, so its errors are thrown from there.
/// It may have 14 groups. "(?:" is not known, and inside a class "\D", "\S" and "\W" are plain letters.
class TRegex {
public:
    virtual ~TRegex() = default;

    const std::string& Expression() const { return expression_; }
    void SetExpression(std::string_view expression);

    bool ModifierState(int index);
    void SetModifier(int index, bool on);

    /// The members of "\s" and of "\w".
    const std::string& SpaceCharacters() const { return dialect_.space_characters; }
    void SetSpaceCharacters(std::string_view characters) { ChangeDialect().space_characters = characters; }
    const std::string& WordCharacters() const { return dialect_.word_characters; }
    void SetWordCharacters(std::string_view characters) { ChangeDialect().word_characters = characters; }

    const std::string& LineSeparators() const { return dialect_.line_separators; }
    void SetLineSeparators(std::string_view characters) { ChangeDialect().line_separators = characters; }
    /// Two different characters that together are one line break, or none.
    std::string LinePairedSeparator() const;
    void SetLinePairedSeparator(std::string_view pair);

    /// Maps a letter to its other case. An empty function restores the default, which knows the ASCII letters.
    void SetInvertCase(std::function<char(char)> invert_case);

    /// Compiles now, instead of at the next search.
    void CompileProgram();
    bool Compiled() const { return matcher_.has_value(); }

    /// Stores the input and searches all of it. Text that is handed over is kept instead of copied, and a shared
    /// text, which nobody may change while it is shared, is read where it stands. A null one is empty.
    bool Exec(std::string_view input);
    bool Exec(std::string&& input);
    bool Exec(std::shared_ptr<const std::string> input);
    bool Exec(const char* input) { return Exec(std::string_view(input)); }
    void SetInputString(std::string_view input);
    void SetInputString(std::string&& input);
    void SetInputString(std::shared_ptr<const std::string> input);
    void SetInputString(const char* input) { SetInputString(std::string_view(input)); }
    /// Searches the stored input from a position that counts from 1.
    bool ExecAt(int64_t offset);

    /// Offsets from 0 into the input, for the whole match (0) or a group. `regex::kNowhere` when it took no part.
    regex::Position MatchStart(int group) const { return matches_.at(group).start; }
    regex::Position MatchEnd(int group) const { return matches_.at(group).end; }
    void ClearMatches() { matches_ = {}; }

    int LastError() const { return last_error_; }
    virtual std::string ErrorText(int number) const;

protected:
    /// Throws `ERegex`. When an override returns instead, the operation fails quietly.
    virtual void RaiseError(int number);
    /// Where the compiler stopped, while its error is being raised; otherwise 0.
    int ParsePosition() const { return parse_position_; }

private:
    regex::Dialect& ChangeDialect();
    std::optional<regex::Modifier> ModifierAt(int index);
    void Report(regex::Failure failure);
    /// Compiles, answering what failed instead of raising it.
    std::optional<regex::Failure> TryCompile();
    /// Clears the matches, and answers the stored input to be replaced and the character worth noting in it.
    std::pair<regex::StoredInput&, regex::NoteKey> ReplaceInput();

    std::string expression_;
    regex::Dialect dialect_;
    /// Holds the program, and is dropped when that goes stale.
    std::optional<regex::Matcher> matcher_;
    std::optional<regex::StoredInput> input_;
    regex::Matches matches_;
    int last_error_ = 0;
    int parse_position_ = 0;
};

}  // namespace reelpost::unicode
