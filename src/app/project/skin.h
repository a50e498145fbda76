#pragma once

#include <array>
#include <optional>

#include "app/project/outcome.h"
#include "app/project/style_record.h"

namespace reelpost::app {

struct StyleInfo {
    std::string_view resource;
    std::u16string_view display_name;
    std::string_view thumbnail_resource;
};

inline constexpr std::array StyleTable{
    StyleInfo{"Simplicity", u"Simplicity", "Simplicity_GIF"},
    StyleInfo{"Traditional", u"Traditional", "Traditional_GIF"},
};

/// A built-in skin, thumbnail or script. Throws `EResNotFound`.
ByteSpan PlayerResource(std::string_view name);

/// The definitions that a skin carries among its code's strings, if any. The result has no name yet.
std::optional<TStyleRecord> ReadStyleParams(TStream& skin);

/// The style's values, as the player reads them.
std::string BuildConfigXml(const TStyleRecord& style);

/// The style's skin with the configuration built in, as a compressed SWF of the style's size.
Bytes BuildPlayerSwf(const TStyleRecord& style, const ProgressHandler& on_progress = {});

}  // namespace reelpost::app
