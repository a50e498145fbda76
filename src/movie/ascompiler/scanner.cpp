#include "movie/ascompiler/scanner.h"

#include <array>
#include <cctype>
#include <charconv>
#include <unordered_map>

#include "movie/ascompiler/compile_error.h"
#include "movie/ascompiler/ident_table.h"
#include "platform/base/number_text.h"
#include "platform/base/text.h"

namespace reelpost::movie {

namespace {

// The scanner keeps one pending match per character of a word or number, and has room for this many.
constexpr size_t kMatchStackSize = 1024;
constexpr size_t kListingTextLength = 255;
// Enough of a token to recognise it in an error message.
constexpr size_t kTokenTextLength = 40;
constexpr size_t kHexDigits = 32;
constexpr size_t kIncludeDepth = 64;
constexpr uint32_t kOctalLimit = 0x0FFFFFFF;

const std::unordered_map<std::string_view, int>& Keywords() {
    static const std::unordered_map<std::string_view, int> table{
        {"break", tkBreak},
        {"case", tkCase},
        {"catch", tkCatch},
        {"class", tkClass},
        {"continue", tkContinue},
        {"default", tkDefault},
        {"delete", tkDelete},
        {"do", tkDo},
        {"else", tkElse},
        {"extends", tkExtends},
        {"false", tkFalse},
        {"finally", tkFinally},
        {"for", tkFor},
        {"function", tkFunction},
        {"if", tkIf},
        {"ifFrameLoaded", tkIfFrameLoaded},
        {"import", tkImport},
        {"in", tkIn},
        {"interface", tkInterface},
        {"implements", tkImplements},
        {"keyPress", tkKeyPress},
        {"new", tkNew},
        {"null", tkNull},
        {"on", tkOn},
        {"onClipEvent", tkOnClipEvent},
        {"private", tkPrivate},
        {"public", tkPublic},
        {"return", tkReturn},
        {"static", tkStatic},
        {"switch", tkSwitch},
        {"tellTarget", tkTellTarget},
        {"throw", tkThrow},
        {"true", tkTrue},
        {"try", tkTry},
        {"typeof", tkTypeof},
        {"undefined", tkUndefined},
        {"var", tkVar},
        {"void", tkVoid},
        {"while", tkWhile},
        {"with", tkWith},
        {"instanceof", tkInstanceof},
        {"add", tkAdd},
        {"and", tkAnd},
        {"eq", tkStrEq},
        {"ge", tkStrGe},
        {"gt", tkStrGt},
        {"le", tkStrLe},
        {"lt", tkStrLt},
        {"ne", tkStrNe},
        {"not", tkNot},
        {"or", tkOr},
    };
    return table;
}

struct Operator {
    std::string_view Text;
    int Token;
    uint16_t Code;
};

// Longest first, so that the first that fits is the longest match.
constexpr std::array kOperators{
    Operator{">>>=", tkCompound, 12}, Operator{"===", tkStrictEq, 0},  Operator{"!==", tkStrictNe, 0},
    Operator{">>>", tkUShr, 0},       Operator{"<<=", tkCompound, 10}, Operator{">>=", tkCompound, 11},
    Operator{"==", tkEq, 0},          Operator{"!=", tkNe, 0},         Operator{"<>", tkNe, 0},
    Operator{"<=", tkLe, 0},          Operator{">=", tkGe, 0},         Operator{"&&", tkAnd, 0},
    Operator{"||", tkOr, 0},          Operator{"++", tkIncrement, 0},  Operator{"--", tkDecrement, 0},
    Operator{"<<", tkShl, 0},         Operator{">>", tkShr, 0},        Operator{"+=", tkCompound, 2},
    Operator{"-=", tkCompound, 3},    Operator{"*=", tkCompound, 4},   Operator{"/=", tkCompound, 5},
    Operator{"%=", tkCompound, 6},    Operator{"&=", tkCompound, 7},   Operator{"^=", tkCompound, 8},
    Operator{"|=", tkCompound, 9},    Operator{"&", tkBitAnd, 0},      Operator{"^", tkBitXor, 0},
    Operator{"|", tkBitOr, 0},        Operator{"!", tkNot, 0},
};

bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsWordChar(int c) { return IsLetter(c) || IsDigit(c); }
bool IsBlank(int c) { return c == ' ' || c == '\t'; }
bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char Unescape(char c) {
    switch (c) {
        case 'b': return '\b';
        case 'f': return '\f';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case 'v': return '\v';
        default: return c;
    }
}

void CheckMatchStack(size_t length) {
    if (length >= kMatchStackSize) throw Exception("Lex scanner error: match stack overflow");
}

}  // namespace

TScanner::TScanner(TStringTable& strings, std::string source, bool flash4, std::string* echo, IncludeOpener opener,
                   std::filesystem::path file, TSourcePos start, std::vector<TSourceBreak> breaks)
    : strings_(strings),
      flash4_(flash4),
      echo_(echo),
      opener_(std::move(opener)),
      file_(std::move(file)),
      start_(start) {
    std::error_code error;
    if (!file_.empty()) identity_ = std::filesystem::weakly_canonical(file_, error);
    sources_.push_back({std::move(source)});
    sources_.front().Breaks = std::move(breaks);
    ResetScanner();
}

void TScanner::ResetScanner() {
    sources_.resize(1);
    TSourceState& main = sources_.front();
    main.Line = start_.Line;
    main.Column = start_.Column;
    main.Continuing = 0;
    main.Name = std::make_shared<const std::string>();
    main.File = file_;
    main.Identity = identity_;
    main.LineStart = true;
    main.NextBreak = 0;
    ReachBreaks(main);
    value_ = {};
}

void TScanner::ReachBreaks(TSourceState& source) {
    for (; source.NextBreak < source.Breaks.size() && source.Breaks[source.NextBreak].Offset <= source.Offset;
         ++source.NextBreak) {
        source.Line = source.Breaks[source.NextBreak].Line;
        source.Column = source.Breaks[source.NextBreak].Column;
        source.Continuing = 0;
    }
}

TSourcePos TScanner::Position() const { return {top().Name, top().Line, top().Column}; }

int TScanner::Peek(size_t ahead) const {
    const TSourceState& source = top();
    const size_t at = source.Offset + ahead;
    return at < source.Text.size() ? static_cast<unsigned char>(source.Text[at]) : -1;
}

int TScanner::Get() {
    TSourceState& source = top();
    if (source.Offset >= source.Text.size()) return -1;
    const int c = static_cast<unsigned char>(source.Text[source.Offset++]);
    // A line ends in a line feed, or in a carriage return that no line feed follows.
    const bool line_end =
        c == '\n' || (c == '\r' && (source.Offset >= source.Text.size() || source.Text[source.Offset] != '\n'));
    if (line_end) {
        source.Column = 0;
        ++source.Line;
        source.Continuing = 0;
    } else if (source.Continuing > 0 && (c & 0xC0) == 0x80) {
        // The rest of a character of more bytes than one.
        --source.Continuing;
    } else {
        ++source.Column;
        source.Continuing = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    }
    source.LineStart = line_end;
    ReachBreaks(source);
    return c;
}

int TScanner::ScanToken() {
    for (;;) {
        while (EndOfSource() && sources_.size() > 1) sources_.pop_back();
        token_text_.clear();
        token_start_ = Position();
        if (EndOfSource()) return tkEnd;
        const size_t start = top().Offset;
        const int token = ScanOne();
        if (token < 0) continue;
        // A token never spans two files: an include directive is no token.
        const std::string& text = top().Text;
        const size_t length = top().Offset - start;
        size_t kept = std::min(length, kTokenTextLength);
        // A token cut short keeps whole characters.
        if (kept < length)
            while (kept > 0 && (static_cast<unsigned char>(text[start + kept]) & 0xC0) == 0x80) --kept;
        token_text_ = text.substr(start, kept);
        if (kept < length) token_text_ += "...";
        return token;
    }
}

int TScanner::ScanOne() {
    const int c = Peek();
    if (top().LineStart && (IsBlank(c) || c == '#') && TryInclude()) return -1;
    if (c == 0) {
        // No rule takes a NUL byte: it is dropped, and the character after it goes to the echo output.
        Get();
        const int echoed = Get();
        if (echoed >= 0 && echo_ != nullptr)
            *echo_ += echoed == '\n' ? std::string("\r\n") : std::string(1, char(echoed));
        return -1;
    }
    if (IsSpace(c)) {
        Get();
        return -1;
    }
    if (c == '/' && Peek(1) == '/') {
        if (Peek(2) == '#') {
            std::string text;
            while (Peek() >= 0 && Peek() != '\n' && Peek() != '\r') {
                const int next = Get();
                if (text.size() < kListingTextLength) text += char(next);
            }
            value_.Text = std::move(text);
            return tkListing;
        }
        while (Peek() >= 0 && Peek() != '\n' && Peek() != '\r') Get();
        return -1;
    }
    if (c == '/' && Peek(1) == '*') {
        const int line = top().Line;
        Skip(2);
        while (Peek() >= 0 && !(Peek() == '*' && Peek(1) == '/')) Get();
        if (Peek() < 0)
            throw EActionCompileError("The comment that begins in line " + std::to_string(line) + " is not closed.",
                                      {*top().Name, line});
        Skip(2);
        return -1;
    }
    if (flash4_ && (c == '/' || c == '.' || c == ':' || IsLetter(c))) {
        if (const size_t length = PathLength(top().Offset); length > 0) {
            value_.Id = strings_.Intern(top().Text.substr(top().Offset, length));
            Skip(length);
            return tkPath;
        }
    }
    if (c == '"' || c == '\'') return ScanString(c);
    if (IsDigit(c) || (c == '.' && IsDigit(Peek(1)))) return ScanNumber();
    if (IsLetter(c) || WordCharacter(top().Offset, true) > 0) return ScanWord();
    return ScanOperator(c);
}

size_t TScanner::PathLength(size_t start) const {
    const std::string& text = top().Text;
    size_t at = start;
    auto word = [&](size_t from) {
        size_t end = from;
        if (end < text.size() && IsLetter(static_cast<unsigned char>(text[end])))
            while (end < text.size() && IsWordChar(static_cast<unsigned char>(text[end]))) ++end;
        return end - from;
    };
    if (at < text.size() && text[at] == '/') {
        ++at;
    } else {
        while (text.compare(at, 3, "../") == 0) at += 3;
    }
    for (;;) {
        const size_t length = word(at);
        at += length;
        if (at < text.size() && text[at] == '/' && length > 0) {
            ++at;
            continue;
        }
        break;
    }
    if (at >= text.size() || text[at] != ':') return 0;
    const size_t name = word(at + 1);
    return name == 0 ? 0 : at + 1 + name - start;
}

bool TScanner::TryInclude() {
    const std::string& text = top().Text;
    size_t at = top().Offset;
    auto blanks = [&] {
        const size_t from = at;
        while (at < text.size() && IsBlank(text[at])) ++at;
        return at - from;
    };
    blanks();
    if (at >= text.size() || text[at] != '#') return false;
    ++at;
    blanks();
    if (text.compare(at, 7, "include") != 0) return false;
    at += 7;
    if (blanks() == 0 || at >= text.size() || (text[at] != '"' && text[at] != '\'')) return false;
    const char quote = text[at];
    const size_t close = text.find_first_of(std::string{quote, '\n', '\r'}, at + 1);
    if (close == std::string::npos || text[close] != quote) return false;
    std::string name = text.substr(at + 1, close - at - 1);
    size_t end = close + 1;
    while (end < text.size() && IsBlank(text[end])) ++end;
    // The end of the input ends the directive's line as well as a line break does.
    if (end < text.size() && text[end] != '\n' && text[end] != '\r') return false;
    Skip(close + 1 - top().Offset);

    if (sources_.size() >= kIncludeDepth) throw EActionCompileError("Include files are nested too deeply.");
    TIncludedFile included = opener_(name, top().File);
    for (const TSourceState& open : sources_)
        if (!open.Identity.empty() && open.Identity == included.Identity)
            throw EActionCompileError("Include file \"" + name + "\" includes itself.");
    TSourceState next{std::move(included.Text)};
    // Messages name the file as it was found, which is where the user finds it.
    next.Name = std::make_shared<const std::string>(included.File.lexically_normal().string());
    next.File = std::move(included.File);
    next.Identity = std::move(included.Identity);
    sources_.push_back(std::move(next));
    return true;
}

int TScanner::ScanString(int quote) {
    const std::string& text = top().Text;
    std::string decoded;
    size_t at = top().Offset + 1;
    for (;;) {
        if (at >= text.size() || text[at] == '\0') return Get();  // unterminated: the quote is a character token
        const char c = text[at];
        if (c == quote) break;
        if (c == '\\') {
            if (at + 1 >= text.size() || text[at + 1] == '\0' || text[at + 1] == '\n' || text[at + 1] == '\r')
                return Get();
            decoded += Unescape(text[at + 1]);
            at += 2;
        } else {
            decoded += c;
            ++at;
        }
    }
    Skip(at + 1 - top().Offset);
    value_.Id = strings_.Intern(decoded);
    return tkString;
}

int TScanner::ScanNumber() {
    const std::string& text = top().Text;
    const size_t start = top().Offset;
    if (text[start] == '0' && (Peek(1) == 'x' || Peek(1) == 'X') && std::isxdigit(Peek(2))) {
        size_t end = start + 2;
        while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end]))) ++end;
        CheckMatchStack(end - start);
        const std::string digits = text.substr(start + 2, end - start - 2);
        Skip(end - start);
        uint64_t value = 0;
        const auto [rest, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        if (digits.size() > kHexDigits || error != std::errc() || value > 0xFFFFFFFFu) return tkBadNumber;
        value_.Number = double(value);
        return tkNumber;
    }
    size_t end = start;
    while (end < text.size() && IsDigit(text[end])) ++end;
    const size_t integer_end = end;
    if (end + 1 < text.size() && text[end] == '.' && IsDigit(text[end + 1])) {
        ++end;
        while (end < text.size() && IsDigit(text[end])) ++end;
    }
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        if (exponent < text.size() && IsDigit(text[exponent])) {
            end = exponent;
            while (end < text.size() && IsDigit(text[end])) ++end;
        }
    }
    CheckMatchStack(end - start);
    const bool plain_integer = end == integer_end;
    if (plain_integer && text[start] == '0' && end - start > 1) {
        // Octal, read from the last digit to the first.
        Skip(end - start);
        double value = 0, place = 1;
        for (size_t i = end; i-- > start + 1;) {
            if (value > kOctalLimit || text[i] > '7') return tkBadNumber;
            value += (text[i] - '0') * place;
            place *= 8;
        }
        value_.Number = value;
        return tkNumber;
    }
    const int after = end < text.size() ? static_cast<unsigned char>(text[end]) : -1;
    if (IsWordChar(after) || after == 0 || WordCharacter(end, false) > 0)
        return Get();  // comes out character by character, as a parse error
    std::string token = text.substr(start, end - start);
    if (token[0] == '.') token.insert(token.begin(), '0');
    Skip(end - start);
    const std::optional<double> value = TryStrToFloat(token);
    if (!value) return tkBadNumber;
    value_.Number = *value;
    return tkNumber;
}

size_t TScanner::WordCharacter(size_t at, bool first) const {
    const std::string& text = top().Text;
    if (at >= text.size() || static_cast<unsigned char>(text[at]) < 0x80) return 0;
    const auto [character, length] = DecodeUtf8Character(std::string_view(text).substr(at));
    if (length == 0) return 0;
    return (first ? IsIdentifierStart(character) : IsIdentifierPart(character)) ? length : 0;
}

int TScanner::ScanWord() {
    const std::string& text = top().Text;
    const size_t start = top().Offset;
    size_t end = start;
    // Names may hold letters of any script.
    for (;;) {
        if (end < text.size() && IsWordChar(static_cast<unsigned char>(text[end])))
            ++end;
        else if (const size_t length = WordCharacter(end, end == start))
            end += length;
        else
            break;
    }
    CheckMatchStack(end - start);
    const std::string_view word(text.data() + start, end - start);
    if (word == "eval") {
        size_t at = end;
        while (at < text.size() && IsSpace(text[at])) ++at;
        if (at < text.size() && text[at] == '(') {
            Skip(end - start);
            return tkEval;
        }
    }
    if (word == "function") {
        size_t at = end;
        while (at < text.size() && IsSpace(text[at])) ++at;
        if (at > end && at + 3 < text.size() && (text.compare(at, 3, "get") == 0 || text.compare(at, 3, "set") == 0) &&
            IsSpace(text[at + 3])) {
            const int token = text[at] == 'g' ? tkFunctionGet : tkFunctionSet;
            Skip(at + 4 - start);
            return token;
        }
    }
    const auto keyword = Keywords().find(word);
    if (keyword != Keywords().end()) {
        Skip(end - start);
        return keyword->second;
    }
    value_.Id = strings_.Intern(std::string(word));
    Skip(end - start);
    return tkIdent;
}

int TScanner::ScanOperator(int c) {
    const std::string& text = top().Text;
    if (std::string_view("=!<>&|^+-*/%").find(char(c)) == std::string_view::npos) {
        Get();
        return c;
    }
    for (const Operator& op : kOperators) {
        if (op.Text[0] != c) continue;
        if (text.compare(top().Offset, op.Text.size(), op.Text) == 0) {
            Skip(op.Text.size());
            value_.Code = op.Code;
            return op.Token;
        }
    }
    Get();
    return c;
}

}  // namespace reelpost::movie
