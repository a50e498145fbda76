#pragma once

#include "app/project/style_record.h"
#include "app/project/video_list.h"

namespace reelpost::app {

/// In pixels; 0 where the style has no such option.
struct StyleSizes {
    int FMovieWidth = 0;
    int FMovieHeight = 0;
    int FVideoWidth = 0;
    int FVideoHeight = 0;
    int FTabImageWidth = 0;
    int FTabImageHeight = 0;
};

/// The video takes the movie's size unless the style gives it one. Throws `EConvertError`.
StyleSizes CollectStyleOptions(const TStyleRecord& style);

/// Both built-in styles with their defaults, in the order of `StyleTable`.
std::vector<TStyleRecord> LoadStyles();

/// Everything the user works on. A new one has no videos and the first style.
struct Project {
    std::vector<TStyleRecord> Styles = LoadStyles();
    size_t StyleIndex = 0;
    VideoList Videos;

    TStyleRecord& CurrentStyle() { return Styles.at(StyleIndex); }
    const TStyleRecord& CurrentStyle() const { return Styles.at(StyleIndex); }

    bool operator==(const Project&) const = default;
};

}  // namespace reelpost::app
