#pragma once

#include <string>

#include "platform/base/folders.h"

namespace reelpost::app {

// The user's settings. A failure to read one gives its default, and a failure to write one is not reported.

/// Whether the video picker opens with the program.
inline constexpr std::u16string_view kShowDialogSetting = u"ShowDialog";

bool ReadRegBool(std::u16string_view name, bool fallback);
void WriteRegBool(std::u16string_view name, bool value);
std::u16string ReadRegString(std::u16string_view name, std::u16string_view fallback);
void WriteRegString(std::u16string_view name, std::u16string_view value);

inline Path GetExeFolder() { return ProgramFolder(); }
/// Each creates its folder, if it can.
Path GetDocumentsFolder();
Path GetAppDataFolder();
void CreateWorkingFolders();

}  // namespace reelpost::app
