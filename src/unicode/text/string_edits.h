#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/flag_set.h"

namespace reelpost::unicode {

enum TReplaceFlag { rfReplaceAll, rfIgnoreCase };
using TReplaceFlags = FlagSet<TReplaceFlag>;

/// With `whole_word`, a match counts only between word delimiters. An empty pattern is never found.
std::u16string WideStringReplace(std::u16string_view text, std::u16string_view old_pattern,
                                 std::u16string_view new_pattern, TReplaceFlags flags, bool whole_word = false);

enum class LineBreakStyle { kLf, kCrLf, kCr };

/// CR LF, a lone CR, a lone LF and U+2028 are each one line break.
std::u16string WideAdjustLineBreaks(std::u16string_view text, LineBreakStyle style = LineBreakStyle::kCrLf);

/// Takes what precedes the first delimiter off `text`, with the delimiter. A zero unit ends the text, unless it is
/// the delimiter.
std::u16string NextWideToken(std::u16string_view& text, char16_t delimiter);
/// The tokens before the first empty one.
std::vector<std::u16string> SplitAtDelimiter(std::u16string_view text, char16_t delimiter);

}  // namespace reelpost::unicode
