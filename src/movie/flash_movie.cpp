#include "movie/flash_movie.h"

#include "movie/flash_image.h"
#include "movie/flash_sound.h"
#include "movie/flash_video.h"

#include "swf/io/timeline.h"
#include "swf/tags/placement_tags.h"

namespace reelpost::movie {

using namespace swf;

namespace {

constexpr auto kObjectCode = [](const std::unique_ptr<TBasedSWFObject>& object) { return CodeOf(*object); };

bool IsPlacement(const std::unique_ptr<TBasedSWFObject>& object) {
    const int code = CodeOf(*object);
    return code == tagPlaceObject || code == tagPlaceObject2 || code == tagPlaceObject3;
}

}  // namespace

TFlashMovie::TFlashMovie(int left, int top, int right, int bottom, double frames_per_second, TSystemCoord unit) {
    SetSystemCoord(unit);
    SetMovieRect(left, top, right, bottom);
    SetFPS(frames_per_second);
}

TBasedSWFObject& TFlashMovie::AddObject(std::unique_ptr<TBasedSWFObject> object) {
    const int count = objects_.size();
    if (InsertIndex == -1) InsertIndex = count - 1;
    if (InsertMode == imAppend || (InsertIndex >= count - 1 && FrameCount == 0)) {
        InsertIndex = count;
        return *objects_.emplace_back(std::move(object));
    }
    int position = std::clamp(InsertIndex++, 0, count);
    while (InsertMode == imBeforeFrameEnd && position > 0 &&
           (position == count || CodeOf(*objects_[position]) != tagShowFrame))
        --position;
    return **objects_.insert(objects_.begin() + position, std::move(object));
}

template <typename T>
T& TFlashMovie::Register(std::unique_ptr<T> object, TFlashObjectList<T>& list) {
    T& added = *object;
    added.SetCharacterId(NextCharacterId);
    AddObject(std::move(object));
    list.Add(added);
    ++NextCharacterId;
    return added;
}

TFlashImage& TFlashMovie::AddImage(const std::string& file_name) {
    return Register(std::make_unique<TFlashImage>(this, file_name), images_);
}

TFlashSound& TFlashMovie::AddSound(const std::string& file_name) {
    return Register(std::make_unique<TFlashSound>(this, file_name), sounds_);
}

TSWFStartSound& TFlashMovie::StartSound(uint16_t sound_id) {
    auto start = std::make_unique<TSWFStartSound>();
    start->SoundId = sound_id;
    return static_cast<TSWFStartSound&>(AddObject(std::move(start)));
}

TFlashSound& TFlashMovie::GetBackgroundSound() {
    if (!background_sound_) {
        background_sound_ = std::make_unique<TFlashSound>(this);
        background_sound_->Loop = true;
        stream_sound_on_ = true;
    }
    return *background_sound_;
}

TFlashVideo& TFlashMovie::AddVideo(const std::string& file_name) {
    return Register(std::make_unique<TFlashVideo>(this, file_name), videos_);
}

TFlashPlaceVideo& TFlashMovie::PlaceVideo(TFlashVideo& video, uint16_t depth) {
    auto& placement = *video_placements_.emplace_back(std::make_unique<TFlashPlaceVideo>(this, depth, &video));
    placement.StartFrame = FrameCount;
    MaxDepth = std::max(MaxDepth, depth);
    return placement;
}

TFlashPlaceVideo* TFlashMovie::GetVideoPlacement(int index) const {
    return index >= 0 && index < VideoPlacementCount() ? video_placements_[index].get() : nullptr;
}

void TFlashMovie::ShowFrame(uint16_t count) {
    count = std::max<uint16_t>(count, 1);
    for (uint16_t i = 0; i < count; ++i) objects_.push_back(std::make_unique<TSWFShowFrame>());
    FrameCount = Narrow<uint16_t>(FrameCount + count);
    CurrentFrame = FrameCount - 1;
}

TFlashMovie::~TFlashMovie() = default;

bool TFlashMovie::Streams() const { return stream_sound_on_ && background_sound_->HasSound(); }

void TFlashMovie::MakeStream() {
    TSWFProtect protection;
    protection.Password = Password;
    // Some layouts depend on the version, so it is settled before anything is written.
    int needed = Protect ? protection.MinVersion() : 1;
    for (const auto& object : objects_) needed = std::max(needed, object->MinVersion());
    if (Streams()) needed = std::max(needed, background_sound_->MinVersion());
    for (const auto& placement : video_placements_) needed = std::max(needed, placement->MinVersion());
    if (Version() < needed) SetVersion(needed);

    GetBodyStream() = TMemoryStream(BytesWrittenBy([&](TBitsEngine& engine) {
        WritePreamble(engine, protection);
        WriteObjects(engine);
    }));
}

void TFlashMovie::WritePreamble(TBitsEngine& engine, TSWFProtect& protection) {
    if (UseFileAttributes) file_attributes_.WriteToStream(engine);
    if (UseFileAttributes && HasMetadata()) TSWFMetadata(MetadataText).WriteToStream(engine);
    if (background_) background_->WriteToStream(engine);
    if (Streams()) {
        TSWFSoundStreamHead2 head;
        background_sound_->FillStreamHead(head, GetFPS());
        head.WriteToStream(engine);
    }
    if (Protect) protection.WriteToStream(engine);
}

void TFlashMovie::WriteObjects(TBitsEngine& engine) {
    int frames = 0;
    for (size_t i = 0; i < objects_.size(); ++i) {
        Progress(i + 1, objects_.size(), ProgressStage::kRebuild);
        const int code = CodeOf(*objects_[i]);
        if (code == tagEnd && i + 1 == objects_.size()) break;
        if (code == tagShowFrame) WriteFrameMedia(engine, frames++);
        objects_[i]->SetSWFVersion(Version());
        objects_[i]->WriteToStream(engine);
    }
    if (frames == 0 && std::ranges::any_of(objects_, IsPlacement)) {
        TSWFShowFrame().WriteToStream(engine);
        frames = 1;
    }
    TSWFEnd().WriteToStream(engine);
    FrameCount = Narrow<uint16_t>(frames);
}

void TFlashMovie::WriteFrameMedia(TBitsEngine& engine, int frame) {
    for (const auto& placement : video_placements_) placement->WriteFrame(engine, frame);
    if (Streams() && background_sound_->StartFrame <= frame) background_sound_->WriteStreamBlock(engine);
}

int TFlashMovie::FrameTagIndex(int frame) const { return Timeline(objects_, kObjectCode).FrameTagIndex(frame); }

void TFlashMovie::MoveResources(int to_frame, int from_frame, int last_frame) {
    Timeline(objects_, kObjectCode).MoveResources(to_frame, from_frame, last_frame, FrameCount);
}

bool TFlashMovie::LoadFromXML(const XmlNode&, bool) {
    throw EInvalidOperation("Loading a movie description is not supported");
}

void TFlashMovie::HeaderChanged() {
    if (Version() >= 8) bitmap_fill_correction_ = false;
}

}  // namespace reelpost::movie
