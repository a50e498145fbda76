#pragma once

#include "app/project/style_record.h"
#include "platform/base/file_stream.h"

namespace reelpost::app {

/// UTF-8 without the characters that XML forbids, any one of which makes a browser refuse the whole document.
std::string WebText(std::u16string_view text);

/// What the user pastes into a page to show the player.
std::string MakeEmbedCode(const Path& swf, int width, int height, bool support_html5);

/// A whole page around the embed code.
std::string MakeHtmlPage(std::string_view embed_code);

/// The script that applies the HTML5 player, with the style's iPhone and iPad options and its play options. Throws
/// `EConvertError`.
std::string MakeStartupScript(const TStyleRecord& style);

}  // namespace reelpost::app
