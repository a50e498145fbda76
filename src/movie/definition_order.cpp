#include "movie/definition_order.h"

#include <algorithm>

namespace reelpost::movie {

void MoveDefinitionAhead(swf::ObjectList& objects, const swf::TBasedSWFObject& definition,
                         const swf::TBasedSWFObject& user) {
    const auto at = [&](const swf::TBasedSWFObject* wanted) {
        return std::ranges::find_if(objects, [&](const auto& object) { return object.get() == wanted; });
    };
    const auto defined = at(&definition), used = at(&user);
    if (defined != objects.end() && used != objects.end() && defined > used) std::rotate(used, defined, defined + 1);
}

}  // namespace reelpost::movie
