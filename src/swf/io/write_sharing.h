#pragma once

#include <vector>

#include "swf/tag.h"

namespace reelpost::swf {

/// What writing a tag changes, or moves through, that another tag may hold as well: action objects held more than
/// once, the labels that branches measure to, action lists, and data in streams outside memory. Tags that share one
/// must be written one after the other. Writing also calls the caller's code for a tag whose data is written by a
/// handler.
struct WriteSharing {
    std::vector<const void*> parts;
    bool calls_handler = false;
};

void NoteWriteSharing(const TSWFObject& tag, WriteSharing& found);

}  // namespace reelpost::swf
