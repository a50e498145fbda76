#include "unicode/regex/regex.h"

#include <gmock/gmock.h>

#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "pcre_judge.h"

namespace reelpost::unicode {
namespace {

using namespace std::literals;

/// Where each group matched, as text that a failing test can show.
std::string Spans(const auto& engine) {
    std::string text;
    for (int n = 0; n <= regex::kMaxGroups; ++n) {
        if (engine.MatchStart(n) < 0 && engine.MatchEnd(n) < 0) continue;
        text += std::to_string(n) + ":" + std::to_string(engine.MatchStart(n)) + "-" +
                std::to_string(engine.MatchEnd(n)) + " ";
    }
    return text;
}

void ExpectAgreement(const std::string& expression, const std::vector<std::string>& inputs) {
    TRegex ours;
    ours.SetExpression(expression);
    test::PcreJudge judge(expression);
    for (const std::string& input : inputs) {
        ASSERT_EQ(ours.Exec(input), judge.Search(input)) << expression << " on " << input;
        ASSERT_EQ(Spans(ours), Spans(judge)) << expression << " on " << input;
    }
}

/// The matched text, or "none".
std::string Found(TRegex& regex, std::string_view expression, std::string_view input) {
    regex.SetExpression(expression);
    if (!regex.Exec(input)) return "none";
    return std::string(input.substr(regex.MatchStart(0), regex.MatchEnd(0) - regex.MatchStart(0)));
}

/// The error's number and position.
std::pair<int, int> ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ERegex& error) {
        return {error.ErrorNumber, error.ErrorPosition};
    }
    return {};
}

std::string Repeated(std::string_view text, int count) {
    std::string result;
    while (count-- > 0) result += text;
    return result;
}

TEST(Regex, AgreesWithPcre) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"(?i)^[a-z]:", {"C:\\x", "c:", "\\\\server", "", "ab:"}},
        {R"((\w+)@(\w+)\.(com|org))", {"to me@site.org!", "me@site.net"}},
        {R"(\b\d{1,3}(\.\d{1,3}){3}\b)", {"at 10.0.12.255.", "1.2.3.4567"}},
        {R"(\Bb\B|\Ax|\s\S\D\W)", {"abc", "b", "x", "1 22a. 3a."}},
        {"<.+?>|abc*|ab{2}", {"<a><b>", "abccc", "ab"}},
        {"(?-s)a.*b", {"a b\nb", "a\nb"}},
        {"(?m)^b$", {"a\nb\nc", "ab\n"}},
        {"(?x) a b # note\n c [ ] \\#", {"abc #", "a b c"}},
        {"((?i)a)b(?#note)(?)", {"Ab", "AB"}},
        {R"((?i)(ab)\1)", {"abAB", "abAC"}},
        {R"(\b(\w+) \1\b|((a+))(b))", {"is is", "this is it", "aab", "to to ", "so sod"}},
        {"a{2,}ab|(x+)y|c*d", {"aaab", "aab", "xxy", "xxz", "ccd", "d"}},
        {R"([]a][^]][a-][-a][a-c-e][\x41-\x{0043}\t])", {"]x--eB", "]]--eB", "axaadA", "axaa-\t"}},
        {R"(\a\e\f\.\\)", {"\a\x1B\f.\\"}},
        {"a{|a{2,x}b|x{y}", {"a{", "x{y}"}},
        {"(a|ab){1,2}c", {"abc", "aabc"}},
        {"(ab){1,3}?|(a)|b\\2", {"ababab", "b"}},
        {"((a|b){2}c){2,}d", {"abcbacd", "abcd", "aacabcbbcd"}},
        {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)(m)(n)\\9", {"abcdefghijklmni"}},
        // Loops whose body can be empty.
        {"(a{0,2})*", {"aaaaa", "b", ""}},
        {"(a{0,2})+b", {"aaab", "b", "aaac"}},
        {"(a{0,2}){2,}b", {"aaaaab", "b", "c"}},
        {"(a{0,2})*?b", {"aaab", "aac"}},
        {R"((a?)(\1)*)", {"aaa", "b"}},
        {R"((a?)\1*b|(c?)\2+?d)", {"b", "aaab", "d", "x"}},
        {"(a*)??b", {"b", "aab"}},
        // Hints and backtracking that once lost matches.
        {"(?m)$\\n", {"a\nb"}},
        {R"((ab)\1+c)", {"ababc", "abababc", "abc"}},
        {R"((ab)\1*abc|(xy)\2{1,3}?z)", {"abababc", "xyxyxyz"}},
        {"^(a|ab){2}(c){1}$", {"aabc"}},
    };
    for (const auto& [expression, inputs] : cases) ExpectAgreement(expression, inputs);
}

/// Makes expressions that mean the same to both engines.
class ExpressionMaker {
public:
    std::string Make() {
        groups_ = 0;
        return Pick({"", "", "(?i)", "(?-s)"}) + Alternatives(2);
    }

    std::string Input() {
        std::string text;
        for (int length = Below(8); length > 0; --length) text += Pick({"a", "a", "b", "b", "A", "1", " ", "\n"});
        return text;
    }

private:
    int Below(int limit) { return random_() % limit; }
    std::string Pick(const std::vector<std::string>& choices) { return choices[Below(choices.size())]; }

    std::string Alternatives(int depth) {
        std::string text = Sequence(depth);
        while (Below(3) == 0) text += "|" + Sequence(depth);
        return text;
    }

    /// Never matches the empty string, so that it may be repeated.
    std::string Sequence(int depth) {
        std::string text = Pick({"", "", "", "", "", "^", "\\b", "\\B"});
        for (int count = Below(3); count > 0; --count) {
            text += Atom(depth);
            text += Pick({"", "?", "??", "*", "*?", "{0,2}", "{0,2}?"});
        }
        text += Atom(depth);
        text += Pick({"", "", "+", "+?", "{2}", "{1,2}", "{1,3}?", "{2,}"});
        return text + Pick({"", "", "", "", "", "$", "\\b"});
    }

    std::string Atom(int depth) {
        if (depth == 0 || groups_ == regex::kMaxGroups || Below(3) != 0) {
            return Pick({"a", "b", "a", "b", ".", "[ab]", "[^a]", "[a-z]", "\\w", "\\d", "\\D", "\\s"});
        }
        ++groups_;
        return "(" + Alternatives(depth - 1) + ")";
    }

    std::mt19937 random_;
    int groups_ = 0;
};

TEST(Regex, AgreesWithPcreOnGeneratedExpressions) {
    ExpressionMaker maker;
    for (int i = 0; i < 3000 && !HasFailure(); ++i) {
        std::vector<std::string> inputs(8);
        std::ranges::generate(inputs, [&] { return maker.Input(); });
        ExpectAgreement(maker.Make(), inputs);
    }
}

TEST(Regex, HasRulesOfItsOwn) {
    const struct {
        std::string_view expression, input, match;
    } cases[] = {
        {R"([\D\S\W\b]+)", "xDSWb1", "DSWb"},
        {R"([\d-z]+[a-\d]+)", "y-z1a-b", "-z1a-"},
        {"{2}x{,3}", "{2}x{,3}", "{2}x{,3}"},
        {"[\xE0-\xFF]+", "\xA8\xB8\xE1", "\xB8\xE1"},
        {"[\xC0-\xDF]+", "\xB8\xA8\xC1", "\xA8\xC1"},
        {"[\xE0-\xDF]+", "\xA8\xB8\xC1\xE1", "\xA8\xB8\xC1\xE1"},
        {"(?-r)[\xE0-\xFF]+", "\xB8\xE1", "\xE1"},
        {"(?-g)(ab){1,3}c*", "ababc", "ab"},
        {"a\\Z", "a\n", "none"},
        {"a\\x00", "ab", "none"},
        {"a\\x00", "aba", "a"},
        {"b", "a\0b"sv, "none"},
        {"a\\1", "aa", "none"},
        {"(?m)\\r^", "a\r\nb", "none"},
        {"(?m)\\r$", "a\r\nb", "none"},
        {"(?m)^b$", "a\rb\r\n", "b"},
    };
    TRegex regex;
    for (const auto& [expression, input, match] : cases)
        EXPECT_EQ(Found(regex, expression, input), match) << expression;
}

TEST(Regex, RecompilesWhenASettingChanges) {
    TRegex regex;
    EXPECT_EQ(Found(regex, "^[a-z]:", "C:"), "none");
    regex.SetModifier(rmIgnoreCase, true);
    EXPECT_EQ(Found(regex, "^[a-z]:", "C:"), "C:");
    regex.SetInvertCase([](char c) { return c == 'a' ? '@' : c; });
    EXPECT_EQ(Found(regex, "^[a-z]:", "@:"), "@:");

    regex.SetWordCharacters("xy");
    regex.SetSpaceCharacters("_");
    EXPECT_EQ(Found(regex, R"(\b\w+\s)", "axy_"), "xy_");
    regex.SetLineSeparators("");
    EXPECT_EQ(Found(regex, "(?-s).+", "a\nb\r\n"), "a\nb");
    EXPECT_EQ(Found(regex, "(?m)$.", "a\n\r\n"), "\r");
    regex.SetLinePairedSeparator("<>");
    EXPECT_EQ(Found(regex, "(?m)$.", "a\r\n<>"), "<");
}

TEST(Regex, SearchesFromAnOffset) {
    TRegex regex;
    regex.SetExpression("^a|b|$");
    EXPECT_EQ(ErrorOf([&] { regex.ExecAt(1); }).first, 1005);
    regex.SetInputString("aab");
    EXPECT_TRUE(regex.ExecAt(2));
    EXPECT_EQ(Spans(regex), "0:2-3 ");
    EXPECT_TRUE(regex.ExecAt(4));
    EXPECT_FALSE(regex.ExecAt(5));
    EXPECT_EQ(Spans(regex), "");
    EXPECT_EQ(ErrorOf([&] { regex.ExecAt(0); }).first, 1006);
}

/// Every match from the first on, found through `ExecAt` after the input was stored.
std::string AllSpans(TRegex& regex) {
    std::string spans;
    for (bool found = regex.ExecAt(1); found; found = regex.ExecAt(regex.MatchEnd(0) + 1)) spans += Spans(regex);
    return spans;
}

std::string AllSpans(test::PcreJudge& judge, const std::string& input) {
    std::string spans;
    for (bool found = judge.Search(input); found; found = judge.Search(input, judge.MatchEnd(0))) spans += Spans(judge);
    return spans;
}

TEST(Regex, SearchesLongStoredInputsAsPcreDoes) {
    std::mt19937 random;
    std::string sparse, dense;
    for (int i = 0; i < 60'000; ++i) {
        sparse += random() % 300 == 0 ? "Rx" : random() % 300 == 0 ? "R" : "ab ";
        dense += random() % 9 == 0 ? "Rxa" : "Raa";
    }
    const std::string cut = sparse.substr(0, 20'000) + '\0' + sparse.substr(20'000);
    const struct {
        std::string expression;
        const std::string& input;
    } cases[] = {{"Rx", sparse}, {"Rx", dense}, {"(R)(x)", dense}, {"Rx|ab", sparse}, {"Rx", cut}};
    TRegex regex;
    for (const auto& test : cases) {
        regex.SetExpression(test.expression);
        test::PcreJudge judge(test.expression);
        const std::string expected = AllSpans(judge, test.input.substr(0, test.input.find('\0')));
        ASSERT_THAT(expected, testing::Not(testing::IsEmpty()));
        EXPECT_TRUE(regex.Exec(test.input));
        EXPECT_EQ(AllSpans(regex), expected) << test.expression << ", copied";
        EXPECT_EQ(AllSpans(regex), expected) << test.expression << ", again from the start";
        EXPECT_TRUE(regex.Exec(std::string(test.input)));
        EXPECT_EQ(AllSpans(regex), expected) << test.expression << ", handed over";
        EXPECT_TRUE(regex.Exec(std::make_shared<const std::string>(test.input)));
        EXPECT_EQ(AllSpans(regex), expected) << test.expression << ", shared";
    }
    // The input was stored for another expression.
    regex.SetInputString(sparse);
    regex.SetExpression("ab");
    test::PcreJudge judge("ab");
    EXPECT_EQ(AllSpans(regex), AllSpans(judge, sparse));
    EXPECT_EQ(Found(regex, "R", "ab"), "none") << "a short input after a long one";
}

TEST(Regex, TakesInputsOfManyMegabytesAsPcreDoes) {
    // Long enough to be taken in parts: the noted character is rare in the first quarter and too common to note
    // in the second, matches straddle the joins, and one text ends at a zero in its third quarter.
    std::mt19937 random;
    std::string text;
    while (text.size() < 9'000'000) {
        const bool second_quarter = text.size() / 2'250'000 == 1;
        text += random() % 4000 == 0 ? "Rx " : second_quarter && random() % 16 == 0 ? "Ra " : "ab ";
    }
    for (const size_t quarter : {size_t{1}, size_t{2}, size_t{3}}) text.replace(text.size() / 4 * quarter - 1, 2, "Rx");
    std::string cut = text.substr(0, 5'600'000) + '\0' + text.substr(5'600'001);
    TRegex regex;
    regex.SetExpression("R[xa] R");
    test::PcreJudge judge("R[xa] R");
    for (const std::string* input : {&text, &cut}) {
        const std::string expected = AllSpans(judge, input->substr(0, input->find('\0')));
        EXPECT_TRUE(regex.Exec(*input));
        EXPECT_EQ(AllSpans(regex), expected) << "copied";
        EXPECT_TRUE(regex.Exec(std::make_shared<const std::string>(*input)));
        EXPECT_EQ(AllSpans(regex), expected) << "shared";
    }
    regex.SetExpression("Rx");
    test::PcreJudge rare("Rx");
    EXPECT_TRUE(regex.Exec(std::make_shared<const std::string>(cut)));
    EXPECT_EQ(AllSpans(regex), AllSpans(rare, cut.substr(0, cut.find('\0'))));
    EXPECT_FALSE(regex.Exec(std::shared_ptr<const std::string>())) << "a null text is empty";
}

TEST(Regex, JoinsTheTakenPartsOfALongInputAsOnePass) {
    // A zero in the first part, on a join or next to one, and a noted character that no part alone has too many
    // of but all together do.
    std::mt19937 random;
    std::string text;
    while (text.size() < 9'000'000) text += random() % 150 == 0 ? "Rx " : "ab ";
    const size_t join = text.size() / 8;
    // No literal leads, so the places of the first character are what the search goes by.
    test::PcreJudge judge("R[xa] ");
    TRegex regex;
    regex.SetExpression("R[xa] ");
    for (const size_t zero : {std::string::npos, size_t{1'000}, join, join - 1, join + 1, join * 7}) {
        std::string input = text;
        if (zero != std::string::npos) input[zero] = '\0';
        const std::string expected = AllSpans(judge, input.substr(0, input.find('\0')));
        EXPECT_TRUE(regex.Exec(std::make_shared<const std::string>(input)));
        EXPECT_EQ(AllSpans(regex), expected) << "zero at " << zero;
    }
}

TEST(Regex, TakesLongInputsOnSeveralThreadsAtOnce) {
    std::mt19937 random;
    std::string text;
    while (text.size() < 3'000'000) text += random() % 1000 == 0 ? "Rx " : "ab ";
    test::PcreJudge judge("Rx");
    const std::string expected = AllSpans(judge, text);
    std::vector<std::string> found(3);
    {
        std::vector<std::jthread> searches;
        for (std::string& spans : found) {
            searches.emplace_back([&] {
                TRegex regex;
                regex.SetExpression("Rx");
                for (int round = 0; round < 4; ++round) {
                    regex.Exec(round % 2 ? std::string_view(text) : std::string_view(text.data(), text.size() - 1));
                    spans = AllSpans(regex);
                    if (spans != expected) return;
                }
            });
        }
    }
    for (const std::string& spans : found) EXPECT_EQ(spans, expected);
}

TEST(Regex, FindsARequiredLiteralAtTheEndOfALongInput) {
    // An expression that starts with a repeat looks for the literal that it requires, which here occurs once: at
    // the very end, or across a join of the 64 KB blocks that the search for it takes from the end.
    std::string at_end = Repeated("ab ", 70'000) + "Rxq";
    std::string across = Repeated("ab ", 70'000);
    across.replace(across.size() - 2 - 65'536 - 1, 3, "Rxq");
    for (const std::string* input : {&at_end, &across}) {
        test::PcreJudge judge("x*Rxq");
        TRegex regex;
        regex.SetExpression("x*Rxq");
        EXPECT_TRUE(regex.Exec(*input));
        EXPECT_EQ(AllSpans(regex), AllSpans(judge, *input));
        EXPECT_FALSE(regex.ExecAt(input->find("Rxq") + 2));
    }
}

TEST(Regex, SkipsOnlyWhereNoMatchCanStart) {
    // Long runs of word characters, literals in both cases, and the characters that may start a match, all spread
    // over more than one block of sixteen.
    std::mt19937 random;
    std::string text;
    for (int i = 0; i < 2'000; ++i) {
        constexpr std::string_view kPieces[] = {"ab", "aB", "Rx", "rX", " ", "@", "a@b.org", "xxxxxxxxxxxxxxxxxxxxRxq"};
        text += kPieces[random() % std::size(kPieces)];
    }
    for (const std::string expression : {"(?i)rx",
                                         "(?i)ab@",
                                         "Rxq",
                                         R"(\w+@\w+\.org)",
                                         "[abx]+q",
                                         "x*Rx",
                                         "a*@",
                                         "[Rr][xX]",
                                         R"(\d+|@b)",
                                         "(?i)[r]x+q",
                                         ".+q",
                                         "xRxq|rX|@b.o|aB(a|@)",
                                         "[ab]{2,3}@",
                                         "x{3,}Rx",
                                         R"(\b[a-z]+ab\b)",
                                         R"(\b(\w*)b@)",
                                         "[xq]?Rx",
                                         R"(\b\w{1,3}@)",
                                         R"(\b(\w+) \1)",
                                         R"(\b(a|\w+)@b)",
                                         R"(((\w+))@)"}) {
        test::PcreJudge judge(expression);
        TRegex regex;
        regex.SetExpression(expression);
        EXPECT_TRUE(regex.Exec(text));
        EXPECT_EQ(AllSpans(regex), AllSpans(judge, text)) << expression;
    }
}

TEST(Regex, FindsLeadingLiteralsWhereverTheyStand) {
    // The places where a literal may start are noted by its first and a later character: at the very start and
    // end, split by a line break or a zero, in the other case, and searched for from inside a match.
    std::mt19937 random;
    std::string text = "Rxq";
    while (text.size() < 40'000) {
        constexpr std::string_view kPieces[] = {"ab ",  "Rxq",   "rXQ",  "R\nq", "Rx\nq", "R",
                                                "Rxab", "\nRxq", "Rx Z", "@rX",  "@Rx"};
        text += kPieces[random() % std::size(kPieces)];
    }
    text += "Rxq";
    const std::string cut = text.substr(0, 20'001) + '\0' + 'q' + text.substr(20'003);
    for (const std::string expression :
         {"Rxq", "(?i)rxq", "(?i)@rx", "(?m)^Rxq", "Rxq$", "R", "Rx?q", "R.{30}Z", "Rxq\\b"}) {
        test::PcreJudge judge(expression);
        TRegex regex;
        regex.SetExpression(expression);
        for (const std::string* input : {static_cast<const std::string*>(&text), &cut}) {
            const std::string seen = input->substr(0, input->find('\0'));
            EXPECT_EQ(regex.Exec(*input), judge.Search(seen)) << expression;
            EXPECT_EQ(AllSpans(regex), AllSpans(judge, seen)) << expression;
            for (const size_t from : {size_t{1}, size_t{2}, seen.size() - 3, seen.size() - 2, size_t{20'000}}) {
                EXPECT_EQ(regex.ExecAt(from + 1), judge.Search(seen, from)) << expression << " from " << from;
                EXPECT_EQ(Spans(regex), Spans(judge)) << expression << " from " << from;
            }
        }
    }
}

TEST(Regex, CopiesKeepTheirOwnInput) {
    for (const size_t length : {size_t{6}, size_t{3'000'000}}) {
        const std::string text = Repeated("ab", length / 2 - 3) + "Rx Rx ";
        for (int form = 0; form < 3; ++form) {
            auto original = std::make_unique<TRegex>();
            original->SetExpression("Rx");
            if (form == 0) original->Exec(text);
            if (form == 1) original->Exec(std::string(text));
            if (form == 2) original->Exec(std::make_shared<const std::string>(text));
            TRegex copy = *original;
            original->Exec(std::string(text.size(), 'z'));
            original.reset();
            EXPECT_TRUE(copy.ExecAt(copy.MatchEnd(0) + 1)) << length << " in form " << form;
            EXPECT_EQ(copy.MatchStart(0), static_cast<regex::Position>(text.size() - 3))
                << length << " in form " << form;
        }
    }
}

TEST(Regex, TakesALongInputAloneInAForkedChild) {
    // The parent's helpers are not in the child, which must neither wait for them nor hang when it exits.
    std::string text = Repeated("ab ", 1'000'000) + "Rx";
    TRegex regex;
    regex.SetExpression("Rx");
    ASSERT_TRUE(regex.Exec(text));
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::alarm(60);
        TRegex in_child;
        in_child.SetExpression("Rx");
        const bool found =
            in_child.Exec(text) && in_child.MatchStart(0) == static_cast<regex::Position>(text.size() - 2);
        std::exit(found ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Regex, ReportsErrorNumbersAndPositions) {
    const struct {
        std::string expression;
        int number, position;
    } cases[] = {
        {Repeated("(a)", 15), 102, 43},
        {"(a", 103, 2},
        {"a)b", 104, 1},
        {"^*", 106, 1},
        {"(a|)+", 106, 4},
        {"(a*){", 106, 4},
        {"a**", 107, 2},
        {"a*??", 107, 3},
        {"\\xG1", 108, 2},
        {"[z-a]", 109, 3},
        {"[a\\", 110, 3},
        {"\\x4", 111, 3},
        {"\\x{41", 111, 5},
        {"\\x{100}", 112, 5},
        {"[]", 113, 2},
        {"a|*", 115, 3},
        {"a\\", 116, 2},
        {"a{123456789}", 122, 11},
        {"a{2,1}", 124, 5},
        {"(?#a", 125, 4},
        {"(?:a)", 127, 4},
        {"(?i", 127, 3},
        {"", 1003, 0},
        {Repeated("(", 11) + "a" + Repeated("){1}", 11), 1014, 0},
    };
    TRegex regex;
    for (const auto& test : cases) {
        regex.SetExpression(test.expression);
        EXPECT_EQ(ErrorOf([&] { regex.Exec("a"); }), std::pair(test.number, test.position)) << test.expression;
        EXPECT_EQ(regex.LastError(), test.number);
    }
    EXPECT_FALSE(regex.Exec("b")) << "the innermost loop is never reached";

    const auto throws = [](const char* message) { return testing::ThrowsMessage<ERegex>(testing::StrEq(message)); };
    EXPECT_THAT([&] { Found(regex, "a**", ""); }, throws("TRegex(comp): Nested *?+ (pos 2)"));
    EXPECT_THAT([&] { regex.SetModifier(7, true); }, throws("Unknown error"));
    EXPECT_EQ(ErrorOf([&] { regex.SetLinePairedSeparator("aa"); }), std::pair(128, 0));
}

TEST(Regex, RaisesAtItsDepthLimitAndRecovers) {
    TRegex regex;
    regex.SetExpression("^(a|b)*$");
    EXPECT_EQ(ErrorOf([&] { regex.Exec(std::string(1'000'000, 'a')); }).first, 1014);
    EXPECT_TRUE(regex.Exec(std::string(100'000, 'a')));
    EXPECT_EQ(Found(regex, Repeated("\\b?", 20'000) + "a", "a"), "a");
}

TEST(RegexCompiler, LaysOutTheProgram) {
    const regex::Program program = regex::CompileExpression("[ba]{2,3}cd", {});
    const Bytes expected = {216, 6,  34, 0, 0, 0,                             // branch
                            18,  21, 0,  0, 0, 2,   0,   0,   0, 3, 0, 0, 0,  // repeat
                            25,  0,  0,  0, 0, 'a', 'b', 'b',                 // small set
                            8,   8,  0,  0, 0, 'c', 'd', 0,                   // literal
                            0,   0,  0,  0, 0};
    EXPECT_EQ(program.code, expected);
    EXPECT_EQ(program.hints.first_char_set, regex::SetOf("ab"));
    EXPECT_EQ(program.hints.must_string, "cd");
}

}  // namespace
}  // namespace reelpost::unicode
