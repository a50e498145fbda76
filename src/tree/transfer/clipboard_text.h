#pragma once

#include "platform/base/bytes.h"

namespace reelpost::tree {

/// Drops unpaired surrogates.
std::string WideToUtf8(std::u16string_view text);

/// A text and its terminating zero, as the text formats hold it; wide text is little-endian.
Bytes TextBlock(std::string_view text);
Bytes TextBlock(std::u16string_view text);
/// The text up to the first zero, if there is one.
std::string_view TextOfBlock(ByteSpan block);
std::u16string WideTextOfBlock(ByteSpan block);

/// Makes the fragment a document, behind a description that gives the offsets of both.
void WrapHtmlFragment(std::string& html);
std::string_view WithoutHtmlDescription(std::string_view wrapped);

}  // namespace reelpost::tree
