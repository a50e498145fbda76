#pragma once

#include <array>
#include <cctype>
#include <string_view>

namespace reelpost::movie {

/// The clip properties that GetProperty and SetProperty take by number, the number being the index.
inline constexpr std::array<std::string_view, 22> kPropertyNames{
    "_x",          "_y",     "_xscale",      "_yscale",    "_currentframe", "_totalframes",  "_alpha",
    "_visible",    "_width", "_height",      "_rotation",  "_target",       "_framesloaded", "_name",
    "_droptarget", "_url",   "_highquality", "_focusrect", "_soundbuftime", "_quality",      "_xmouse",
    "_ymouse"};

/// The number of a property, its name compared without regard to case; -1 for no property.
inline int PropertyIndex(std::string_view name) {
    for (size_t i = 0; i < kPropertyNames.size(); ++i) {
        const std::string_view known = kPropertyNames[i];
        if (known.size() != name.size()) continue;
        bool same = true;
        for (size_t j = 0; j < name.size() && same; ++j)
            same = std::tolower(static_cast<unsigned char>(name[j])) == known[j];
        if (same) return int(i);
    }
    return -1;
}

}  // namespace reelpost::movie
