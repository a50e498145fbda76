#pragma once

#include "platform/base/text.h"

namespace reelpost::image {

enum TURLScheme { usNone, usHTTP, usHTTPS, usFTP };

/// `usNone` for the name of a file.
inline TURLScheme GetURLScheme(std::u16string_view name) {
    const std::u16string lower = LowerCase(name);
    if (lower.starts_with(u"http://")) return usHTTP;
    if (lower.starts_with(u"https://")) return usHTTPS;
    return lower.starts_with(u"ftp://") ? usFTP : usNone;
}

}  // namespace reelpost::image
