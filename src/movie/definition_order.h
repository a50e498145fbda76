#pragma once

#include "swf/tag.h"

namespace reelpost::movie {

/// Moves `definition` to just before `user` when it stands after it in the list, so that players know a character
/// before anything refers to it. Nothing happens when either is not in the list.
void MoveDefinitionAhead(swf::ObjectList& objects, const swf::TBasedSWFObject& definition,
                         const swf::TBasedSWFObject& user);

}  // namespace reelpost::movie
