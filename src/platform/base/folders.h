#pragma once

#include "platform/base/file_stream.h"

namespace reelpost::inline platform {

/// The folder that holds the running program.
Path ProgramFolder();

/// Where the user's settings live: `$XDG_CONFIG_HOME`, or `~/.config`.
Path ConfigFolder();

/// Where temporary files go: `$TMPDIR` when it names a folder, as the system's own routines take it, else "/tmp".
Path TemporaryFilesFolder();

/// `path` as it stands from the root. A relative one starts in the current folder, which may have been removed:
/// that throws `EInOutError`.
Path AbsolutePath(const Path& path);

/// The user's documents folder as the desktop defines it, or `~/Documents`. It may not exist yet.
Path DocumentsFolder();

}  // namespace reelpost::inline platform
