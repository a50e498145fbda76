#pragma once

#include <string>

namespace reelpost::inline platform {

/// Empty when the clipboard holds no text.
std::u16string ClipboardText();
void SetClipboardText(std::u16string_view text);

}  // namespace reelpost::inline platform
