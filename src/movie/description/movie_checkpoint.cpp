#include "movie/description/movie_checkpoint.h"

#include "movie/action_script.h"
#include "movie/flash_video.h"

namespace reelpost::movie {

TMovieCheckpoint::TMovieCheckpoint(TFlashMovie& movie)
    : movie_(movie),
      header_(SaveHeader()),
      lists_(ListsOf(movie)),
      scalars_(ScalarsOf(movie)),
      background_(movie.background_),
      file_attributes_(movie.file_attributes_),
      video_placement_count_(movie.video_placements_.size()),
      had_background_sound_(movie.background_sound_ != nullptr) {
    for (const auto& object : movie.objects_) present_.insert(object.get());
    if (movie.frame_actions_) frame_actions_ = movie.frame_actions_->Actions();
    // Texts add the glyphs they use to fonts that exist already.
    for (uint16_t i = 0; i < movie.fonts_.Count(); ++i) {
        TFlashFont& font = movie.fonts_.GetItem(i);
        auto copy = std::make_unique<TFlashFont>(&movie);
        copy->Assign(font);
        fonts_.emplace_back(&font, std::move(copy));
    }
}

void TMovieCheckpoint::StartAfresh() {
    afresh_ = true;
    set_aside_ = std::move(movie_.objects_);
    movie_.objects_.clear();
    // The placements of videos go with the videos; the others belong to no object and stay.
    auto& placements = movie_.video_placements_;
    for (size_t i = 0; i < placements.size(); ++i)
        if (placements[i]->GetVideo() != nullptr) placements_set_aside_.emplace_back(i, std::move(placements[i]));
    std::erase(placements, nullptr);
    video_placement_count_ = placements.size();
    movie_.Clear();
}

void TMovieCheckpoint::KeepBackgroundSound() {
    if (background_sound_ || !movie_.background_sound_) return;
    background_sound_ = std::move(movie_.background_sound_);
    movie_.background_sound_ = std::make_unique<TFlashSound>(&movie_);
    movie_.background_sound_->Assign(*background_sound_);
}

void TMovieCheckpoint::Restore() {
    movie_.frame_actions_.reset();
    RestoreObjects();
    if (frame_actions_) movie_.GetFrameActions().Actions() = *frame_actions_;
    if (background_sound_)
        movie_.background_sound_ = std::move(background_sound_);
    else if (!had_background_sound_)
        movie_.background_sound_.reset();
    for (auto& [font, copy] : fonts_) font->Assign(*copy);
    movie_.background_ = background_;
    movie_.file_attributes_ = file_attributes_;
    ListsOf(movie_) = lists_;
    ScalarsOf(movie_) = scalars_;
    RestoreHeader();
}

void TMovieCheckpoint::RestoreObjects() {
    auto& placements = movie_.video_placements_;
    if (placements.size() > video_placement_count_) placements.resize(video_placement_count_);
    if (!afresh_) {
        std::erase_if(movie_.objects_, [&](const auto& object) { return !present_.contains(object.get()); });
        return;
    }
    movie_.objects_ = std::move(set_aside_);
    // Back to where each stood, in the order they stood.
    for (auto& [index, placement] : placements_set_aside_)
        placements.insert(placements.begin() + std::min(index, placements.size()), std::move(placement));
}

TMovieCheckpoint::Header TMovieCheckpoint::SaveHeader() const {
    return {movie_.version_,      movie_.compressed_, movie_.frame_rect_, movie_.frame_rate_,
            movie_.SystemCoord(), movie_.FrameCount,  movie_.XMLSettings};
}

void TMovieCheckpoint::RestoreHeader() {
    movie_.version_ = header_.version;
    movie_.compressed_ = header_.compressed;
    movie_.frame_rect_ = header_.frame_rect;
    movie_.frame_rate_ = header_.frame_rate;
    movie_.SetSystemCoord(header_.unit);
    movie_.FrameCount = header_.frame_count;
    movie_.XMLSettings = header_.settings;
    movie_.HeaderChanged();
}

}  // namespace reelpost::movie
