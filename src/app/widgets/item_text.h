#pragma once

#include "unicode/controls/rich_edit.h"

namespace reelpost::app {

// Formatted text as "itemtext" XML: a "line" element for each line, holding a "font" element for each run.

/// Anything but "itemtext" XML leaves the editor empty. A run keeps the editor's font for what it does not state.
void ParseXmlIntoEditor(std::u16string_view xml, unicode::TUniRichEdit& editor);
std::u16string BuildXml(unicode::TUniRichEdit& editor);

}  // namespace reelpost::app
