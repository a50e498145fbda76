#pragma once

#include "platform/base/file_stream.h"

namespace reelpost::unicode {

// Only "/" separates the names in a path. Positions count from 1, and 0 means none.

constexpr char16_t kPathDelimiter = u'/';

Path ToPath(std::u16string_view name);

/// The last position that holds one of the delimiters.
int WideLastDelimiter(std::u16string_view delimiters, std::u16string_view text);
/// A zero unit counts as a delimiter too.
bool WideIsDelimiter(std::u16string_view delimiters, std::u16string_view text, int position);
bool WideIsPathDelimiter(std::u16string_view text, int position);

/// The folder, with its closing "/".
std::u16string WideExtractFilePath(std::u16string_view name);
std::u16string WideExtractFileName(std::u16string_view name);
/// An extension includes its dot.
std::u16string WideExtractFileExt(std::u16string_view name);
std::u16string WideChangeFileExt(std::u16string_view name, std::u16string_view extension);

/// The full path, with "." and ".." resolved as text. The file need not exist.
std::u16string WideExpandFileName(std::u16string_view name);

}  // namespace reelpost::unicode
