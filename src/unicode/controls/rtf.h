#pragma once

#include <string>

class QTextDocument;

namespace reelpost::unicode {

// Rich Text Format, as far as a rich edit shows it: face, size, colour, the four styles and alignment.

std::string WriteRtf(const QTextDocument& document);

/// Replaces the document's content. Bytes that do not start as RTF are read as plain text.
void ReadRtf(std::string_view bytes, QTextDocument& document);

}  // namespace reelpost::unicode
