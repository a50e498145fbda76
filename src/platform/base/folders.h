#pragma once

#include "platform/base/file_stream.h"

namespace reelpost::inline platform {

/// The folder that holds the running program.
Path ProgramFolder();

/// Where the user's settings live: `$XDG_CONFIG_HOME`, or `~/.config`.
Path ConfigFolder();

/// The user's documents folder as the desktop defines it, or `~/Documents`. It may not exist yet.
Path DocumentsFolder();

}  // namespace reelpost::inline platform
