#pragma once

#include <tuple>
#include <unordered_set>

#include "movie/flash_movie.h"
#include "movie/flash_sound.h"

namespace reelpost::movie {

/// What a movie held before a change, so that a failed change can be undone. A change that starts afresh
/// (`StartAfresh`) empties the movie at once and keeps the old content aside; any other change may only add
/// objects, and the undoing removes those it added.
class TMovieCheckpoint {
public:
    explicit TMovieCheckpoint(TFlashMovie& movie);
    TMovieCheckpoint(const TMovieCheckpoint&) = delete;
    TMovieCheckpoint& operator=(const TMovieCheckpoint&) = delete;

    /// Empties the movie as `Clear` does, keeping what it held until the change is kept or undone.
    void StartAfresh();
    /// Call before the change gives the background sound another file. The sound then goes aside, and a copy of
    /// it without its file takes its place.
    void KeepBackgroundSound();
    /// Puts the movie back as it was when the checkpoint was taken.
    void Restore();

private:
    struct Header {
        uint8_t version;
        bool compressed;
        TRect frame_rect;
        uint16_t frame_rate;
        swf::TSystemCoord unit;
        uint16_t frame_count;
        swf::TXMLReadWriteSettings settings;
    };
    using Lists = std::tuple<TFlashImageList, TFlashSoundList, TFlashVideoList, TFlashButtonList, TFlashShapeList,
                             TFlashMorphShapeList, TFlashSpriteList, TFlashFontList, TFlashTextList>;
    using Scalars = std::tuple<TInsertMode, int, uint16_t, int, uint16_t, std::string, bool, bool>;

    /// The movie's typed lists, and the plain values that building changes.
    static auto ListsOf(TFlashMovie& movie) {
        return std::tie(movie.images_, movie.sounds_, movie.videos_, movie.buttons_, movie.shapes_, movie.morph_shapes_,
                        movie.sprites_, movie.fonts_, movie.texts_);
    }
    static auto ScalarsOf(TFlashMovie& movie) {
        return std::tie(movie.InsertMode, movie.InsertIndex, movie.NextCharacterId, movie.CurrentFrame, movie.MaxDepth,
                        movie.FrameLabel, movie.Protect, movie.stream_sound_on_);
    }

    Header SaveHeader() const;
    void RestoreHeader();
    void RestoreObjects();

    TFlashMovie& movie_;
    Header header_;
    Lists lists_;
    Scalars scalars_;
    std::optional<swf::TSWFSetBackgroundColor> background_;
    swf::TSWFFileAttributes file_attributes_;
    /// The objects present before, which stay.
    std::unordered_set<const swf::TBasedSWFObject*> present_;
    size_t video_placement_count_;
    /// What `StartAfresh` took out of the movie.
    swf::ObjectList set_aside_;
    std::vector<std::pair<size_t, std::unique_ptr<TFlashPlaceVideo>>> placements_set_aside_;
    bool afresh_ = false;
    /// Copies of what the change may alter in place.
    std::optional<swf::TSWFActionList> frame_actions_;
    bool had_background_sound_;
    std::unique_ptr<TFlashSound> background_sound_;
    std::vector<std::pair<TFlashFont*, std::unique_ptr<TFlashFont>>> fonts_;
};

}  // namespace reelpost::movie
