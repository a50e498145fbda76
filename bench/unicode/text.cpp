#include <cmath>
#include <random>
#include <regex>

#include "pcre_judge.h"
#include "support/comparison.h"
#include "support/temp_folder.h"
#include "unicode/regex/regex.h"
#include "unicode/text/encodings.h"
#include "unicode/text/mem_ini_file.h"

namespace {

using namespace reelpost;
using namespace reelpost::unicode;

std::string RandomWord(std::mt19937& random) {
    // Common letters come several times.
    constexpr std::string_view kLetters = "eeeeetttaaaooiiinnnsshhrrddllcumwfgypbvk";
    std::string word(2 + random() % 7, ' ');
    for (char& letter : word) letter = kLetters[random() % kLetters.size()];
    return word;
}

/// 10 MB of words, with something worth finding now and then.
const std::string& Prose() {
    static const std::string prose = [] {
        constexpr const char* kFinds[] = {"Reelpost",   "ann@example.com", "2024-02-29",  "192.168.0.17",
                                          "ERROR",      "warning",         "<b>bold</b>", "http://example.com/a.flv",
                                          "\"a quote\""};
        std::mt19937 random;
        std::string text;
        while (text.size() < 10'000'000) {
            text += random() % 200 == 0 ? kFinds[random() % std::size(kFinds)] : RandomWord(random);
            text += random() % 12 == 0 ? '\n' : ' ';
        }
        return text;
    }();
    return prose;
}

/// Counts the matches in the prose, timing what a caller pays: `Exec` stores its input before the first search,
/// and the later searches go on in what it stored. Compiling is left out on both sides.
using Counter = std::function<size_t()>;

Counter OurCounter(const std::string& expression) {
    const auto regex = std::make_shared<TRegex>();
    regex->SetExpression(expression);
    regex->CompileProgram();
    return [regex] {
        size_t count = 0;
        for (bool found = regex->Exec(Prose()); found; found = regex->ExecAt(regex->MatchEnd(0) + 1)) ++count;
        return count;
    };
}

Counter PcreCounter(const std::string& expression) {
    return [pcre = std::make_shared<test::PcreJudge>(expression)] {
        size_t count = 0;
        for (bool found = pcre->Search(Prose()); found; found = pcre->Search(Prose(), pcre->MatchEnd(0))) ++count;
        return count;
    };
}

Counter StandardCounter(const std::string& expression) {
    const bool ignore_case = expression.starts_with("(?i)");
    const std::regex regex(expression.substr(ignore_case ? 4 : 0),
                           ignore_case ? std::regex::icase : std::regex::ECMAScript);
    return [regex] { return std::distance(std::sregex_iterator(Prose().begin(), Prose().end(), regex), {}); };
}

double SearchRatio(const std::string& expression, Counter (*make_peer)(const std::string&), int rounds) {
    Prose();
    const Counter count_ours = OurCounter(expression), count_theirs = make_peer(expression);
    size_t ours = 0, theirs = 0;
    const double ratio = bench::TimeRatio([&] { ours = count_ours(); }, [&] { theirs = count_theirs(); }, rounds);
    if (ours != theirs || ours == 0) throw std::runtime_error("The engines disagree about " + expression);
    return ratio;
}

/// How the time grows from a small job to one 16 times as large, divided by the growth of n log n.
double GrowthRatio(const std::function<std::function<void()>(int)>& prepare) {
    constexpr int kSmall = 10'000, kLarge = 160'000;
    return bench::TimeRatio(prepare(kLarge), prepare(kSmall)) /
           (kLarge * std::log(kLarge) / (kSmall * std::log(kSmall)));
}

double IniGrowth() {
    const test::TempFolder folder;
    return GrowthRatio([&](int count) {
        std::mt19937 random;
        std::string content = "[UITEXT]\n";
        std::vector<std::u16string> keys;
        for (int i = 0; i < count; ++i) {
            const std::string key = RandomWord(random) + " " + std::to_string(i);
            content += key + " = " + RandomWord(random) + "\n";
            keys.push_back(AnsiToWide(key));
        }
        return [keys, name = folder.Write(std::to_string(count), content).u16string()] {
            const TUniMemIniFile ini(name);
            for (const std::u16string& key : keys) {
                if (ini.ReadString(u"UITEXT", key, u"").empty()) throw std::runtime_error("A key was lost");
            }
        };
    });
}

double SortGrowth() {
    return GrowthRatio([](int count) {
        std::mt19937 random;
        std::string lines;
        for (int i = 0; i < count; ++i) lines += RandomWord(random) + "\n";
        return [text = AnsiToWide(lines)] {
            TUniStringList list;
            list.SetTextStr(text);
            list.Sort();
        };
    });
}

}  // namespace

int main(int argc, char** argv) {
    const std::pair<std::string, std::string> searches[] = {
        {"word", "Reelpost"},
        {"any case", "(?i)error"},
        {"alternatives", "error|warning|failure"},
        {"mail address", R"(\w+@\w+\.(com|org))"},
        {"date", R"(\d{4}-\d\d-\d\d)"},
        {"IP address", R"((\d{1,3}\.){3}\d{1,3})"},
        {"link", R"(https?://[^ \n]+)"},
        {"tag", R"(<(\w+)>.*?</\1>)"},
        {"suffix", R"(\b[a-z]+ing\b)"},
    };
    std::vector<bench::Comparison> comparisons;
    for (const auto& search : searches) {
        comparisons.push_back(
            {search.first + " / PCRE2", 2, [&] { return SearchRatio(search.second, PcreCounter, 5); }});
        comparisons.push_back(
            {search.first + " / std::regex", 1, [&] { return SearchRatio(search.second, StandardCounter, 1); }});
    }
    // The margin is for the caches, which hold the small job and not the large one. Quadratic growth would give 12.
    comparisons.push_back({"INI loading growth / n log n", 2, IniGrowth});
    comparisons.push_back({"sorting growth / n log n", 2, SortGrowth});
    return bench::RunComparisons(argc, argv, comparisons);
}
