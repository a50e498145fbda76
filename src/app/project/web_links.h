#pragma once

#include <string>

namespace reelpost::app {

enum class WebPage { kHome, kHelp, kContact, kVideoConverter, kUpdateCheck, kFlashPlayer };

/// The address as it is shown to the user.
std::u16string PageAddress(WebPage page);
/// The address to open, which tells the maker's site where the visitor comes from.
std::u16string PageLink(WebPage page);

}  // namespace reelpost::app
