#include "platform/base/collator.h"

#include <unicode/ucol.h>

#include "platform/base/exception.h"

namespace reelpost::inline platform {

std::string UserLocale() {
    // The POSIX locale would sort by code, capitals first; the root order suits users better.
    const std::string locale = uloc_getDefault();
    return locale == "en_US_POSIX" ? "" : locale;
}

Collator::Collator(const std::string& locale, LetterCase letter_case) {
    UErrorCode status = U_ZERO_ERROR;
    collator_.reset(ucol_open(locale.c_str(), &status), ucol_close);
    if (U_FAILURE(status)) throw Exception(std::string("Cannot sort text: ") + u_errorName(status));
    ucol_setStrength(collator_.get(), letter_case == LetterCase::kIgnore ? UCOL_SECONDARY : UCOL_TERTIARY);
}

int Collator::Compare(std::u16string_view a, std::u16string_view b) const {
    return ucol_strcoll(collator_.get(), a.data(), a.size(), b.data(), b.size());
}

}  // namespace reelpost::inline platform
