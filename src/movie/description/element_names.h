#pragma once

#include <array>
#include <string_view>

namespace reelpost::movie {

/// The elements of a movie description that build builder objects; every other element names a tag.
enum TFlashElement {
    feNone,
    feFrame,
    fePlace,
    feRemove,
    feShape,
    feSprite,
    feActions,
    feImage,
    feFont,
    feText,
    feSound,
    feBackgroundSound,
    feStartSound,
    feButton,
    feVideo,
    fePlaceVideo,
    feMorphShape,
    feMetafile,
    feExternalSWF,
    feInitActions,
};

inline constexpr std::array<std::string_view, 19> FlashElementNames{
    "Frame",      "Place",      "Remove",   "Shape",           "Sprite",      "Actions", "Image",
    "Font",       "Text",       "Sound",    "BackgroundSound", "StartSound",  "Button",  "Video",
    "PlaceVideo", "MorphShape", "Metafile", "ExternalSWF",     "InitActions",
};

/// The element of that name in any case, `feNone` for any other name.
TFlashElement FlashElementIndex(std::string_view name);

}  // namespace reelpost::movie
