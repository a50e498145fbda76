#include "unicode/text/string_edits.h"

#include <algorithm>

#include "unicode/text/characters.h"

namespace reelpost::unicode {

std::u16string WideStringReplace(std::u16string_view text, std::u16string_view old_pattern,
                                 std::u16string_view new_pattern, TReplaceFlags flags, bool whole_word) {
    const auto searchable = [&](std::u16string_view s) {
        return flags.Has(rfIgnoreCase) ? WideUpper(s) : std::u16string(s);
    };
    const std::u16string haystack = searchable(text), needle = searchable(old_pattern);
    std::u16string result;
    size_t done = 0;
    for (size_t at; !needle.empty() && (at = haystack.find(needle, done)) != haystack.npos;) {
        result.append(text.substr(done, at - done));
        done = at + needle.size();
        const char16_t next = done < text.size() ? text[done] : 0;
        if (whole_word && !(IsWideWordDelimiter(WideLastChar(result)) && IsWideWordDelimiter(next))) {
            result.append(text.substr(at, needle.size()));
            continue;
        }
        result.append(new_pattern);
        if (!flags.Has(rfReplaceAll)) break;
    }
    return result.append(text.substr(done));
}

std::u16string WideAdjustLineBreaks(std::u16string_view text, LineBreakStyle style) {
    constexpr std::u16string_view kBreaks[] = {u"\n", u"\r\n", u"\r"};
    std::u16string result;
    result.reserve(text.size());
    for (size_t at; (at = text.find_first_of(u"\r\n\u2028")) != text.npos;) {
        result.append(text.substr(0, at)).append(kBreaks[static_cast<int>(style)]);
        text.remove_prefix(at + (text.substr(at).starts_with(u"\r\n") ? 2 : 1));
    }
    return result.append(text);
}

std::u16string NextWideToken(std::u16string_view& text, char16_t delimiter) {
    std::u16string token(text.begin(),
                         std::ranges::find_if(text, [&](char16_t c) { return c == delimiter || c == 0; }));
    text.remove_prefix(token.size());
    if (text.starts_with(delimiter)) text.remove_prefix(1);
    return token;
}

std::vector<std::u16string> SplitAtDelimiter(std::u16string_view text, char16_t delimiter) {
    std::vector<std::u16string> tokens;
    for (std::u16string token; !(token = NextWideToken(text, delimiter)).empty();) tokens.push_back(token);
    return tokens;
}

}  // namespace reelpost::unicode
