#pragma once

#include <functional>
#include <vector>

#include "platform/base/file_stream.h"

namespace reelpost::app {

/// Called again and again during long work, so that a window can stay painted. It gets the bytes of media copied
/// so far and in all; both are 0 before the copying starts.
using ProgressHandler = std::function<void(int64_t done, int64_t total)>;

/// A file that could not be copied or written while the rest of the work went on.
struct FailedFile {
    Path file;
    /// Fit to show by itself: it names the file.
    std::string reason;
};
using FailedFiles = std::vector<FailedFile>;

/// Runs `write`; a file error is added to `failures` and goes no further.
template <typename Write>
void NoteFailure(FailedFiles& failures, const Path& file, Write write) {
    try {
        write();
    } catch (const EStreamError& error) {
        failures.push_back({file, error.what()});
    }
}

}  // namespace reelpost::app
