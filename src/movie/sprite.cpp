#include "movie/sprite.h"

#include "movie/button.h"
#include "movie/flash_movie.h"
#include "movie/flash_sound.h"
#include "movie/flash_text.h"
#include "movie/flash_video.h"
#include "movie/shape.h"
#include "movie/timeline_limit.h"
#include "movie/warned_clamp.h"
#include "platform/base/rounding.h"
#include "platform/base/text.h"
#include "swf/tags/control_tags.h"
#include "swf/tags/do_action.h"
#include "swf/tags/tag_table.h"

namespace reelpost::movie {

using namespace swf;

namespace {

constexpr int kSpriteVersion = 3;
constexpr int kMaxNesting = 32;

bool Named(const XmlNode& node, std::string_view name) { return SameText(node.Name(), name); }

/// A copy of a timeline entry of the same class as the entry.
std::unique_ptr<TBasedSWFObject> CopyOfEntry(const TBasedSWFObject& entry, TFlashMovie* movie) {
    if (entry.ObjectLevel() == 0) {
        const auto& tag = static_cast<const TSWFObject&>(entry);
        auto copy = CreateTagObject(tag.TagCode);
        copy->Assign(tag);
        return copy;
    }
    if (const auto* place = dynamic_cast<const TFlashPlaceObject*>(&entry)) {
        auto copy = std::make_unique<TFlashPlaceObject>(movie, place->GetDepth());
        copy->Assign(*place);
        return copy;
    }
    if (const auto* script = dynamic_cast<const TFlashActionScript*>(&entry)) {
        auto copy = std::make_unique<TFlashActionScript>(movie);
        copy->Assign(*script);
        return copy;
    }
    throw ESWFError("A sprite holds a builder object that cannot be copied");
}

}  // namespace

TFlashSprite::TFlashSprite(TFlashMovie* movie) : TFlashVisualObject(movie) {}

TFlashSprite::~TFlashSprite() = default;

TFlashSound& TFlashSprite::GetBackgroundSound() {
    if (!background_sound_) background_sound_ = std::make_unique<TFlashSound>(Movie());
    return *background_sound_;
}

bool TFlashSprite::Streams() const { return StreamSound && background_sound_ && background_sound_->HasSound(); }

TFlashPlaceVideo& TFlashSprite::PlaceVideo(TFlashVideo* video, uint16_t depth) {
    auto& placement = *video_placements_.emplace_back(std::make_unique<TFlashPlaceVideo>(Movie(), depth, video));
    placement.StartFrame = tag_.FrameCount;
    // The sprite's frames hold the video's frames, which need the video defined first.
    if (video != nullptr) MoveAheadOfSprite(*video);
    RaiseDepth(depth);
    return placement;
}

TFlashPlaceVideo* TFlashSprite::GetVideoPlacement(int index) const {
    return index >= 0 && index < VideoPlacementCount() ? video_placements_[index].get() : nullptr;
}

void TFlashSprite::SetCharacterId(uint16_t id) {
    TFlashVisualObject::SetCharacterId(id);
    tag_.SpriteId = id;
}

void TFlashSprite::Assign(const TBasedSWFObject& source) {
    TFlashVisualObject::Assign(source);
    const auto* sprite = dynamic_cast<const TFlashSprite*>(&source);
    if (sprite == nullptr || sprite == this) return;
    tag_.SpriteId = sprite->tag_.SpriteId;
    tag_.FrameCount = sprite->tag_.FrameCount;
    tag_.EndOmitted = sprite->tag_.EndOmitted;
    for (const auto& entry : sprite->tag_.ControlTags) tag_.ControlTags.push_back(CopyOfEntry(*entry, Movie()));
    if (sprite->init_actions_) GetInitActions().Assign(*sprite->init_actions_);
    if (sprite->frame_actions_) GetFrameActions().Assign(*sprite->frame_actions_);
    current_frame_ = sprite->current_frame_;
    max_depth_ = sprite->max_depth_;
    StreamSound = sprite->StreamSound;
    if (sprite->background_sound_) GetBackgroundSound().Assign(*sprite->background_sound_);
    for (const auto& placement : sprite->video_placements_) {
        auto copy = std::make_unique<TFlashPlaceVideo>(Movie(), placement->GetDepth(), placement->GetVideo());
        copy->Assign(*placement);
        video_placements_.push_back(std::move(copy));
    }
    FrameLabel = sprite->FrameLabel;
}

int TFlashSprite::MinVersion() const {
    int version = kSpriteVersion;
    for (const auto& entry : tag_.ControlTags) version = std::max(version, entry->MinVersion());
    if (init_actions_) version = std::max({version, init_actions_->MinVersion(), TSWFDoInitAction().MinVersion()});
    if (Streams()) version = std::max(version, background_sound_->MinVersion());
    for (const auto& placement : video_placements_) version = std::max(version, placement->MinVersion());
    return version;
}

TBasedSWFObject& TFlashSprite::AddObject(std::unique_ptr<TBasedSWFObject> object) {
    swf::ObjectList& timeline = tag_.ControlTags;
    const int count = static_cast<int>(timeline.size());
    const bool inserting = Movie() != nullptr && Movie()->InsertMode != imAppend && insert_index_ != -1 &&
                           (insert_index_ < count - 1 || tag_.FrameCount > 0);
    if (inserting) {
        const int position = std::clamp(insert_index_++, 0, count);
        return **timeline.insert(timeline.begin() + position, std::move(object));
    }
    timeline.push_back(std::move(object));
    insert_index_ = count;
    return *timeline.back();
}

namespace {

/// The builder object of the list from `first` on that defines the character id, if any. The list is read from its
/// end, where what was defined last stands.
const TBasedSWFObject* DefinitionOf(const swf::ObjectList& objects, size_t first, uint16_t id) {
    for (size_t i = objects.size(); i-- > first;)
        if (const auto* defined = dynamic_cast<const TFlashIDObject*>(objects[i].get());
            defined != nullptr && defined->GetCharacterId() == id)
            return objects[i].get();
    return nullptr;
}

/// What a character draws with: a sprite's placed characters, a text's font, a shape's bitmaps, a button's faces.
/// Of the definitions that ids name, only those from `first` on are looked for.
std::vector<const TBasedSWFObject*> UsedBy(const swf::ObjectList& objects, size_t first,
                                           const TBasedSWFObject& character) {
    std::vector<const TBasedSWFObject*> used;
    if (const auto* sprite = dynamic_cast<const TFlashSprite*>(&character)) {
        for (const auto& entry : sprite->ObjectList())
            if (const auto* place = dynamic_cast<const TFlashPlaceObject*>(entry.get()); place && place->Character())
                used.push_back(place->Character());
    } else if (const auto* text = dynamic_cast<const TFlashText*>(&character)) {
        used.push_back(text->Font());
    } else if (const auto* shape = dynamic_cast<const TFlashShape*>(&character)) {
        for (const auto& fill : shape->FillStyles())
            if (const auto* bitmap = dynamic_cast<const TSWFImageFill*>(&*fill))
                used.push_back(DefinitionOf(objects, first, bitmap->ImageId));
    } else if (const auto* button = dynamic_cast<const TFlashButton*>(&character)) {
        for (const TSWFButtonRecord& record : button->GetButton().Records)
            used.push_back(DefinitionOf(objects, first, record.CharacterId));
    }
    std::erase(used, nullptr);
    return used;
}

/// Moves `character` in front of `anchor` when it stands after it, and first whatever the character uses. Answers
/// whether anything moved.
bool MoveAhead(TFlashMovie& movie, const TBasedSWFObject& character, const TBasedSWFObject& anchor, int depth) {
    if (depth > kMaxNesting) throw ESWFError("Sprites are nested too deeply");
    if (&character == &anchor) return false;
    TObjectPositions& positions = movie.ObjectPositions();
    auto anchor_at = positions.Find(anchor);
    if (!anchor_at) return false;
    auto at = positions.FindAfter(character, *anchor_at);
    if (!at) return false;
    bool used_moved = false;
    // A definition before the anchor stays where it is: only those after it are looked for.
    for (const TBasedSWFObject* used : UsedBy(movie.ObjectList(), *anchor_at, character))
        used_moved = MoveAhead(movie, *used, anchor, depth + 1) || used_moved;
    // What moved ahead of the anchor moved both on.
    if (used_moved) {
        at = positions.Find(character);
        anchor_at = positions.Find(anchor);
        if (!at || !anchor_at || *at < *anchor_at) return true;
    }
    positions.MoveBack(*at, *anchor_at);
    return true;
}

}  // namespace

void TFlashSprite::MoveAheadOfSprite(const TFlashVisualObject& character) {
    if (Movie() != nullptr) MoveAhead(*Movie(), character, *this, 0);
}

TFlashPlaceObject& TFlashSprite::PlaceObject(TFlashVisualObject& character, uint16_t depth) {
    auto& place =
        static_cast<TFlashPlaceObject&>(AddObject(std::make_unique<TFlashPlaceObject>(Movie(), depth, &character)));
    MoveAheadOfSprite(character);
    RaiseDepth(depth);
    return place;
}

TFlashPlaceObject& TFlashSprite::PlaceObjectEmpty(uint16_t depth) {
    RaiseDepth(depth);
    return static_cast<TFlashPlaceObject&>(AddObject(std::make_unique<TFlashPlaceObject>(Movie(), depth)));
}

TFlashPlaceObject& TFlashSprite::PlaceWithMask(TFlashVisualObject& character, TFlashVisualObject& mask,
                                               uint16_t depth) {
    if (Movie() == nullptr) throw EInvalidOperation("A masked placement needs a movie");
    TFlashSprite& holder = Movie()->AddSprite();
    holder.PlaceObject(mask, 1).SetClipDepth(2);
    holder.PlaceObject(character, 2);
    return PlaceObject(holder, depth);
}

void TFlashSprite::RemoveObject(uint16_t depth, const TFlashVisualObject* character) {
    AddObject(RemovalTag(depth, character));
}

TSWFStartSound& TFlashSprite::StartSound(uint16_t sound_id) {
    auto start = std::make_unique<TSWFStartSound>();
    start->SoundId = sound_id;
    return static_cast<TSWFStartSound&>(AddObject(std::move(start)));
}

void TFlashSprite::ShowFrame(uint16_t count) {
    count = std::max<uint16_t>(count, 1);
    tag_.FrameCount = Narrow<uint16_t>(tag_.FrameCount + count);
    if (!FrameLabel.empty()) {
        tag_.ControlTags.push_back(std::make_unique<TSWFFrameLabel>(FrameLabel));
        FrameLabel.clear();
    }
    if (frame_actions_) tag_.ControlTags.push_back(std::move(frame_actions_));
    for (int i = 0; i < count; ++i) tag_.ControlTags.push_back(std::make_unique<TSWFShowFrame>());
    current_frame_ = tag_.FrameCount - 1;
    insert_index_ = static_cast<int>(tag_.ControlTags.size()) - 1;
}

void TFlashSprite::WriteToStream(TBitsEngine& engine) {
    if (tag_.FrameCount == 0) ShowFrame(1);
    const uint8_t version = Movie() != nullptr ? Movie()->Version() : 0;
    if (version != 0) tag_.SetSWFVersion(version);
    if (Streams() || !video_placements_.empty()) {
        WriteWithMedia(engine);
    } else {
        tag_.WriteToStream(engine);
    }
    if (!init_actions_) return;
    TSWFDoInitAction init(init_actions_->Actions());
    init.SpriteID = tag_.SpriteId;
    init.WriteToStream(engine);
}

void TFlashSprite::WriteWithMedia(TBitsEngine& engine) {
    TMemoryStream body(BytesWrittenBy([&](TBitsEngine& inner) {
        inner.WriteWord(tag_.SpriteId);
        inner.WriteWord(tag_.FrameCount);
        if (Streams()) {
            TSWFSoundStreamHead2 head;
            background_sound_->FillStreamHead(head, Movie() != nullptr ? Movie()->GetFPS() : 12);
            head.WriteToStream(inner);
        }
        int frame = 0;
        for (const auto& entry : tag_.ControlTags) {
            if (CodeOf(*entry) == tagShowFrame) {
                for (const auto& placement : video_placements_) placement->WriteFrame(inner, frame);
                if (Streams() && background_sound_->StartFrame <= frame) background_sound_->WriteStreamBlock(inner);
                ++frame;
            }
            entry->WriteToStream(inner);
        }
        if (tag_.ControlTags.empty() || CodeOf(*tag_.ControlTags.back()) != tagEnd) inner.WriteWord(0);
    }));
    WriteRawTag(engine.Stream(), tagDefineSprite, body);
}

TFlashActionScript& TFlashSprite::GetFrameActions() {
    if (!frame_actions_) frame_actions_ = std::make_unique<TFlashActionScript>(Movie());
    return *frame_actions_;
}

TFlashActionScript& TFlashSprite::GetInitActions() {
    if (!init_actions_) init_actions_ = std::make_unique<TFlashActionScript>(Movie());
    return *init_actions_;
}

void TFlashSprite::ReadFromXML(const XmlNode& node, TXMLReadWriteSettings& settings) {
    TFlashVisualObject::ReadFromXML(node, settings);
    if (node.Has("Depth")) {
        if (Movie() == nullptr) throw EInvalidOperation("A sprite needs a movie to be placed in");
        Movie()->PlaceObject(*this, node.GetIntOf<uint16_t>("Depth"));
    }
    for (const XmlNode& child : node.Children()) {
        if (Named(child, "Frame")) {
            int64_t count = 1;
            // "Repeat" wins over "Time", which is still an attribute that the element knows.
            const bool timed = child.Has("Time");
            if (child.Has("Repeat")) {
                count = child.GetInt("Repeat");
            } else if (timed && Movie() != nullptr) {
                count = Round(child.GetFloat("Time") / 100 * Movie()->GetFPS());
            }
            if (child.Has("Label")) FrameLabel = child.GetString("Label");
            // Even a frame that asks for none closes one, so a full timeline has no room for it.
            const int64_t room = kMostTimelineFrames - GetFrameCount();
            if (room == 0) RefuseFrames(child, GetFrameCount(), double(count));
            ShowFrame(static_cast<uint16_t>(WarnedClamp(count, 0, room, "Frame", "frames")));
        } else if (Named(child, "Place")) {
            PlaceObjectEmpty(0).ReadFromXML(child, settings);
        } else if (Named(child, "Remove")) {
            uint16_t depth = 0;
            if (child.Has("IDStr")) {
                if (Movie() != nullptr)
                    depth = static_cast<uint16_t>(Movie()->NamedEntry(child.GetString("IDStr")) >> 16);
            } else {
                depth = child.GetIntOf<uint16_t>("Depth", 0);
            }
            if (depth != 0) RemoveObject(depth);
        } else if (Named(child, "StartSound")) {
            const uint16_t id = child.Has("IDStr") && Movie() != nullptr
                                    ? static_cast<uint16_t>(std::max(Movie()->FindNamedId(child.GetString("IDStr")), 0))
                                    : child.GetIntOf<uint16_t>("ID", 0);
            StartSound(id).ReadFromXML(child, settings);
        } else if (Named(child, "Actions")) {
            GetFrameActions().ReadFromXML(child, settings);
        } else if (Named(child, "InitActions")) {
            GetInitActions().ReadFromXML(child, settings);
        } else if (Named(child, "BackgroundSound")) {
            GetBackgroundSound().ReadFromXML(child, settings);
            StreamSound = true;
        } else if (Named(child, "PlaceVideo")) {
            PlaceVideo(nullptr, 0).ReadFromXML(child, settings);
        }
    }
}

}  // namespace reelpost::movie
