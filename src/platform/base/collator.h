#pragma once

#include <memory>

#include "platform/base/text.h"

struct UCollator;

namespace reelpost::inline platform {

/// The name of the user's locale, such as "sv_SE". Empty when the user has chosen none.
std::string UserLocale();

/// The order in which one language sorts. Accents always count.
class Collator {
public:
    /// An empty or unknown locale gives the order that most languages share.
    Collator(const std::string& locale, LetterCase letter_case);

    /// Negative, 0 or positive.
    int Compare(std::u16string_view a, std::u16string_view b) const;

private:
    std::shared_ptr<UCollator> collator_;
};

}  // namespace reelpost::inline platform
