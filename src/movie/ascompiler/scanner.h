#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace reelpost::movie {

class TStringTable;

/// The parser's terminals; any other character is its own code.
enum Token : int {
    tkEnd = 0,
    tkBreak = 257,
    tkCase,
    tkCatch,
    tkClass,
    tkContinue,
    tkDefault,
    tkDelete,
    tkDo,
    tkElse,
    tkExtends,
    tkEval,
    tkFalse,
    tkFinally,
    tkFor,
    tkFunction,
    tkFunctionGet,
    tkFunctionSet,
    tkIf,
    tkIfFrameLoaded,
    tkImport,
    tkIn,
    tkInterface,
    tkImplements,
    tkKeyPress,
    tkNew,
    tkNull,
    tkOn,
    tkOnClipEvent,
    tkPrivate,
    tkPublic,
    tkReturn,
    tkStatic,
    tkSwitch,
    tkTellTarget,
    tkThrow,
    tkTrue,
    tkTry,
    tkTypeof,
    tkUndefined,
    tkVar,
    tkVoid,
    tkWhile,
    tkWith,
    tkListing,
    tkBadNumber,
    tkString,
    tkIdent,
    tkNumber,
    tkCompound,
    tkPath,
    tkNot,
    tkOr,
    tkAnd,
    tkBitOr,
    tkBitAnd,
    tkBitXor,
    tkEq,
    tkLe,
    tkGe,
    tkNe,
    tkStrictEq,
    tkStrictNe,
    tkInstanceof,
    tkIncrement,
    tkDecrement,
    tkShl,
    tkShr,
    tkUShr,
    tkAdd,
    tkStrEq,
    tkStrNe = 329,
    tkStrGt,
    tkStrGe,
    tkStrLt,
    tkStrLe
};

/// A place in the source: the file as its directive named it (empty for the main source), the line from 1, and
/// the characters read on that line.
struct TSourcePos {
    std::shared_ptr<const std::string> File;
    int Line = 1;
    int Column = 0;
};

/// A place at which a source put together from pieces goes on elsewhere in its file: the text from `Offset` on
/// stands at that line, after that many characters of it.
struct TSourceBreak {
    size_t Offset = 0;
    int Line = 1;
    int Column = 0;
};

/// The value that comes with a token.
struct TTokenValue {
    int32_t Id = 0;
    double Number = 0;
    uint16_t Code = 0;
    std::string Text;
};

/// A file that an include directive brings in: its text, the path it was found at, and the file as the system
/// knows it, the same however the path reaches it.
struct TIncludedFile {
    std::string Text;
    std::filesystem::path File;
    std::filesystem::path Identity;
};

/// A source being read: the main one, or an include file whose directive left the one below it where it stood.
struct TSourceState {
    std::string Text;
    size_t Offset = 0;
    int Line = 1;
    /// Characters of the line before the next one, as an editor counts them.
    int Column = 0;
    /// The bytes of UTF-8 still to come in the character that the column has counted.
    int Continuing = 0;
    /// As it was read, when an include directive named it; empty for the main source.
    std::shared_ptr<const std::string> Name = std::make_shared<const std::string>();
    std::filesystem::path File;
    std::filesystem::path Identity;
    bool LineStart = true;
    /// In the order of the text; the next one not reached yet.
    std::vector<TSourceBreak> Breaks;
    size_t NextBreak = 0;
};

/// Cuts source text into tokens, following include directives into other files and back.
class TScanner {
public:
    /// Finds and reads the file that a directive in `from` names (empty for a source of no file); answers its text
    /// and the path it was read from.
    using IncludeOpener = std::function<TIncludedFile(const std::string& name, const std::filesystem::path& from)>;

    /// `file` is where the source was read from, when it was; `start` is where its first character stands there,
    /// and `breaks` where it goes on elsewhere.
    TScanner(TStringTable& strings, std::string source, bool flash4, std::string* echo, IncludeOpener opener,
             std::filesystem::path file = {}, TSourcePos start = {}, std::vector<TSourceBreak> breaks = {});

    /// The next token, 0 at the end of the input; its value is in `Value`.
    int ScanToken();
    /// Back to the first line of the main source, before any token: no include file open, no file name.
    void ResetScanner();
    const TTokenValue& Value() const { return value_; }
    /// The last token as the source spells it, cut short when long; empty at the end of the input.
    const std::string& TokenText() const { return token_text_; }
    /// Where the scanner stands now.
    TSourcePos Position() const;
    /// Where the last token began: its line, and the characters on that line before it.
    const TSourcePos& TokenStart() const { return token_start_; }
    /// The file being read, as its directive named it; empty in the main source.
    const std::string& FileName() const { return *top().Name; }

private:
    TSourceState& top() { return sources_.back(); }
    const TSourceState& top() const { return sources_.back(); }
    int Peek(size_t ahead = 0) const;
    int Get();
    void ReachBreaks(TSourceState& source);
    void Skip(size_t count) {
        while (count-- > 0) Get();
    }
    bool EndOfSource() const { return top().Offset >= top().Text.size(); }
    int ScanOne();
    bool TryInclude();
    int ScanString(int quote);
    int ScanNumber();
    int ScanWord();
    int ScanOperator(int c);
    size_t PathLength(size_t start) const;
    /// The length of a name's character that is no ASCII letter, digit or underscore at `at`, 0 when there is none.
    size_t WordCharacter(size_t at, bool first) const;

    TStringTable& strings_;
    bool flash4_;
    std::string* echo_;
    IncludeOpener opener_;
    /// The main source first, the include file being read last.
    std::vector<TSourceState> sources_;
    TTokenValue value_;
    std::string token_text_;
    TSourcePos token_start_;
    std::filesystem::path file_, identity_;
    TSourcePos start_;
};

}  // namespace reelpost::movie
