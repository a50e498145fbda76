#pragma once

#include <utility>
#include <vector>

#include "swf/tag.h"

namespace reelpost::swf {

/// What writing a tag changes, or moves through, that another tag may hold as well: action objects held more than
/// once, the labels that branches measure to, action lists, and data in streams outside memory. Tags that share one
/// must be written one after the other. Writing also calls the caller's code for a tag whose data is written by a
/// handler.
struct WriteSharing {
    /// Each part with the count of its holders, once for each place in the tag that holds it; 0 when the holders are
    /// not counted. A part that the tag holds as often as it has holders is held by no other tag.
    std::vector<std::pair<const void*, long>> parts;
    bool calls_handler = false;
};

void NoteWriteSharing(const TSWFObject& tag, WriteSharing& found);

}  // namespace reelpost::swf
