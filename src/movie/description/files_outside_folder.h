#pragma once

#include <vector>

#include "platform/base/file_stream.h"
#include "platform/base/xml_node.h"

namespace reelpost::movie {

/// The files that a description's elements name and that lie outside `folder`, the description's own, once each
/// and in the order they are named. A link inside the folder that leads out of it counts as outside.
std::vector<Path> FilesOutsideFolder(const XmlNode& description, const Path& folder);

}  // namespace reelpost::movie
