#pragma once

#include <set>

#include "platform/base/file_stream.h"
#include "platform/base/xml_node.h"

namespace reelpost::movie {

/// What to leave out when unread attributes are warned of, and where the elements were read from.
struct UnreadAttributesScope {
    /// Whether the top element itself was read; its children are looked at either way.
    bool top_read = true;
    /// Elements left out for an error, with all they hold.
    const std::set<const XmlNode*>* skipped = nullptr;
    /// The file that held the elements, when it is not the description.
    const Path* file = nullptr;
};

/// Warns of each attribute that the reading of its element never looked at, so that a misspelt name is seen; the
/// movie is built as it would be without it. Elements that nothing read, such as those of no known name, are left
/// alone.
void WarnUnreadAttributes(const XmlNode& top, const UnreadAttributesScope& scope = {});

}  // namespace reelpost::movie
