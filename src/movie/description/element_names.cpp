#include "movie/description/element_names.h"

#include "platform/base/text.h"

namespace reelpost::movie {

TFlashElement FlashElementIndex(std::string_view name) {
    for (size_t i = 0; i < FlashElementNames.size(); ++i)
        if (SameText(FlashElementNames[i], name)) return static_cast<TFlashElement>(i + 1);
    return feNone;
}

}  // namespace reelpost::movie
