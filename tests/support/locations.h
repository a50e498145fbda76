#pragma once

#include "platform/base/file_stream.h"

namespace reelpost::test {

Path SourceFolder();
Path BuildFolder();

/// The files of one kind ("png", "swf") that other people's encoders made, sorted by name.
/// They lie outside the repository: skip the test when there are none.
std::vector<Path> SampleFiles(std::string_view kind);

}  // namespace reelpost::test
