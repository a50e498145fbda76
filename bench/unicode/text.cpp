#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <regex>

#include <zlib.h>

#include "pcre_judge.h"
#include "support/comparison.h"
#include "support/temp_folder.h"
#include "unicode/regex/regex.h"
#include "unicode/text/encodings.h"
#include "unicode/text/mem_ini_file.h"

namespace {

using namespace reelpost;
using namespace reelpost::unicode;

using SharedText = std::shared_ptr<const std::string>;

std::string RandomWord(std::mt19937& random) {
    // Common letters come several times.
    constexpr std::string_view kLetters = "eeeeetttaaaooiiinnnsshhrrddllcumwfgypbvk";
    std::string word(2 + random() % 7, ' ');
    for (char& letter : word) letter = kLetters[random() % kLetters.size()];
    return word;
}

constexpr size_t kTextSize = 10'000'000;

/// 10 MB of words, with something worth finding now and then.
const SharedText& RandomWords() {
    static const SharedText text = [] {
        constexpr const char* kFinds[] = {"Reelpost",   "ann@example.com", "2024-02-29",  "192.168.0.17",
                                          "ERROR",      "warning",         "<b>bold</b>", "http://example.com/a.flv",
                                          "\"a quote\""};
        std::mt19937 random;
        std::string words;
        while (words.size() < kTextSize) {
            words += random() % 200 == 0 ? kFinds[random() % std::size(kFinds)] : RandomWord(random);
            words += random() % 12 == 0 ? '\n' : ' ';
        }
        return std::make_shared<const std::string>(std::move(words));
    }();
    return text;
}

/// Appends the files, unpacked where they are compressed, in the order of their names, until `text` holds `size`.
void AppendFiles(std::string& text, const std::vector<std::filesystem::path>& files, size_t size) {
    std::vector<std::filesystem::path> sorted = files;
    std::ranges::sort(sorted);
    for (const std::filesystem::path& file : sorted) {
        if (text.size() >= size) return;
        gzFile input = gzopen(file.c_str(), "rb");
        if (input == nullptr) continue;
        char buffer[1 << 16];
        for (int read; text.size() < size && (read = gzread(input, buffer, sizeof buffer)) > 0;)
            text.append(buffer, std::min<size_t>(read, size - text.size()));
        gzclose(input);
    }
}

std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& folder, std::string_view name_end) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->is_regular_file() && entry->path().native().ends_with(name_end)) files.push_back(entry->path());
    }
    return files;
}

/// 10 MB of what the system's packages install: licences, copyright notices, change logs and manual pages.
const SharedText& RealProse() {
    static const SharedText text = [] {
        std::string prose;
        AppendFiles(prose, FilesUnder("/usr/share/common-licenses", ""), kTextSize * 1 / 10);
        AppendFiles(prose, FilesUnder("/usr/share/doc", "/copyright"), kTextSize * 4 / 10);
        AppendFiles(prose, FilesUnder("/usr/share/doc", "/changelog.Debian.gz"), kTextSize * 8 / 10);
        AppendFiles(prose, FilesUnder("/usr/share/man/man1", ".gz"), kTextSize);
        if (prose.size() < kTextSize) throw std::runtime_error("The system has too little text installed");
        return std::make_shared<const std::string>(std::move(prose));
    }();
    return text;
}

/// Counts the matches in a text, timing what a caller pays: `Exec` stores its input before the first search, and
/// the later searches go on in what it stored. Compiling is left out on all sides.
using Counter = std::function<size_t(const SharedText& text)>;

/// Searches a text that the caller keeps unchanged and shares, as the peers search the caller's text in place;
/// or, with `copied`, a text that the caller may change or free once `Exec` is back.
Counter OurCounter(const std::string& expression, bool copied) {
    const auto regex = std::make_shared<TRegex>();
    regex->SetExpression(expression);
    regex->CompileProgram();
    return [regex, copied](const SharedText& text) {
        size_t count = 0;
        for (bool found = copied ? regex->Exec(std::string_view(*text)) : regex->Exec(text); found;
             found = regex->ExecAt(regex->MatchEnd(0) + 1))
            ++count;
        return count;
    };
}

Counter PcreCounter(const std::string& expression) {
    return [pcre = std::make_shared<test::PcreJudge>(expression)](const SharedText& shared) {
        const std::string& text = *shared;
        size_t count = 0;
        for (bool found = pcre->Search(text); found; found = pcre->Search(text, pcre->MatchEnd(0))) ++count;
        return count;
    };
}

/// PCRE2 at its best: compiled to machine code, and matched through the call that skips the checks of the
/// interpreter's entry.
class PcreJit {
public:
    explicit PcreJit(const std::string& expression) {
        int error;
        PCRE2_SIZE position;
        code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(),
                                  PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY, &error, &position, nullptr));
        if (!code_ || pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE) != 0)
            throw std::runtime_error("PCRE2 cannot compile " + expression + " to machine code");
    }

    size_t Count(const SharedText& shared) {
        const std::string& text = *shared;
        const auto* units = reinterpret_cast<PCRE2_SPTR>(text.data());
        size_t count = 0;
        for (PCRE2_SIZE start = 0; pcre2_jit_match(code_.get(), units, text.size(), start, 0, data_.get(), nullptr) > 0;
             ++count)
            start = pcre2_get_ovector_pointer(data_.get())[1];
        return count;
    }

private:
    std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code_{nullptr, pcre2_code_free};
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data_{pcre2_match_data_create(16, nullptr),
                                                                              pcre2_match_data_free};
};

Counter PcreJitCounter(const std::string& expression) {
    return [pcre = std::make_shared<PcreJit>(expression)](const SharedText& text) { return pcre->Count(text); };
}

Counter StandardCounter(const std::string& expression) {
    const bool ignore_case = expression.starts_with("(?i)");
    const std::regex regex(expression.substr(ignore_case ? 4 : 0),
                           ignore_case ? std::regex::icase : std::regex::ECMAScript);
    return [regex](const SharedText& text) {
        return std::distance(std::sregex_iterator(text->begin(), text->end(), regex), {});
    };
}

using CounterMaker = Counter (*)(const std::string&);

double SearchRatio(const std::string& expression, const SharedText& text, CounterMaker make_peer, int rounds,
                   bool copied = false) {
    const Counter count_ours = OurCounter(expression, copied), count_theirs = make_peer(expression);
    size_t ours = 0, theirs = 0;
    const double ratio =
        bench::TimeRatio([&] { ours = count_ours(text); }, [&] { theirs = count_theirs(text); }, rounds);
    if (ours != theirs || ours == 0) throw std::runtime_error("The engines disagree about " + expression);
    return ratio;
}

/// The searches against PCRE2's machine code, each measured once, for the lines of each and for their median.
class JitRatios {
public:
    double Of(const std::string& expression, const SharedText& text) {
        const auto key = std::make_pair(expression, text.get());
        if (!ratios_.contains(key)) ratios_[key] = SearchRatio(expression, text, PcreJitCounter, 5);
        return ratios_[key];
    }

    template <typename Searches>
    double Median(const Searches& searches) {
        std::vector<double> all;
        for (const auto& search : searches) all.push_back(Of(search.expression, search.text()));
        std::ranges::sort(all);
        return all.size() % 2 ? all[all.size() / 2] : (all[all.size() / 2 - 1] + all[all.size() / 2]) / 2;
    }

private:
    std::map<std::pair<std::string, const std::string*>, double> ratios_;
};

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

struct Search {
    std::string name;
    std::string expression;
    const SharedText& (*text)();
};

}  // namespace

int main(int argc, char** argv) {
    const Search searches[] = {
        {"word", "Reelpost", RandomWords},
        {"any case", "(?i)error", RandomWords},
        {"alternatives", "error|warning|failure", RandomWords},
        {"mail address", R"(\w+@\w+\.(com|org))", RandomWords},
        {"date", R"(\d{4}-\d\d-\d\d)", RandomWords},
        {"IP address", R"((\d{1,3}\.){3}\d{1,3})", RandomWords},
        {"link", R"(https?://[^ \n]+)", RandomWords},
        {"tag", R"(<(\w+)>.*?</\1>)", RandomWords},
        {"suffix", R"(\b[a-z]+ing\b)", RandomWords},
        {"prose: word", "Debian", RealProse},
        {"prose: any case", "(?i)warranty", RealProse},
        {"prose: alternatives", "error|warning|failure", RealProse},
        {"prose: mail address", R"(\w+@\w+\.(com|org))", RealProse},
        {"prose: date", R"(\d{4}-\d\d-\d\d)", RealProse},
        {"prose: version", R"(\d+\.\d+\.\d+)", RealProse},
        {"prose: link", R"(https?://[^ \n]+)", RealProse},
        {"prose: repeated word", R"(\b(\w+) \1\b)", RealProse},
        {"prose: suffix", R"(\b[a-z]+ing\b)", RealProse},
    };
    JitRatios jit;
    std::vector<bench::Comparison> comparisons;
    for (const Search& search : searches) {
        const auto ratio = [&search](CounterMaker peer, int rounds, bool copied = false) {
            return [&search, peer, rounds, copied] {
                return SearchRatio(search.expression, search.text(), peer, rounds, copied);
            };
        };
        // The first two peers only on the random words, as they always were.
        if (search.text == RandomWords) {
            comparisons.push_back({search.name + " / PCRE2", 2, ratio(PcreCounter, 5)});
            comparisons.push_back({search.name + " / std::regex", 1, ratio(StandardCounter, 1)});
        }
        // A search of the interpreter takes well under a millisecond: the best of more rounds is steadier.
        comparisons.push_back({search.name + " / PCRE2 interpreter", 1, ratio(PcreCounter, 15)});
        // What the copy of a text that the caller may change costs, against a peer that reads it in place.
        comparisons.push_back({search.name + ", copied / PCRE2 interpreter", 1, ratio(PcreCounter, 15, true)});
        comparisons.push_back(
            {search.name + " / PCRE2 JIT", 3, [&] { return jit.Of(search.expression, search.text()); }});
    }
    comparisons.push_back({"median of the searches / PCRE2 JIT", 1.5, [&] { return jit.Median(searches); }});
    // The margin is for the caches, which hold the small job and not the large one. Quadratic growth would give 12.
    comparisons.push_back({"INI loading growth / n log n", 2, IniGrowth});
    comparisons.push_back({"sorting growth / n log n", 2, SortGrowth});
    return bench::RunComparisons(argc, argv, comparisons);
}
