#include "movie/flash_movie.h"

#include "movie/ascompiler/compile_context.h"

#include "movie/button.h"
#include "movie/canvas/flash_canvas.h"
#include "movie/external_movie.h"
#include "movie/flash_image.h"
#include "movie/flash_sound.h"
#include "movie/flash_text.h"
#include "movie/flash_video.h"
#include "movie/morph_shape.h"
#include "movie/shape.h"
#include "movie/sprite.h"
#include "swf/io/stored_text.h"
#include "swf/io/timeline.h"
#include "swf/tags/placement_tags.h"

namespace reelpost::movie {

using namespace swf;

namespace {

/// Builder objects count as the tags they write, so that definitions move as theirs would.
constexpr auto kObjectCode = [](const std::unique_ptr<TBasedSWFObject>& object) {
    if (dynamic_cast<const TFlashFont*>(object.get()) != nullptr) return int{tagDefineFont2};
    if (dynamic_cast<const TFlashImage*>(object.get()) != nullptr) return int{tagDefineBitsLossless};
    if (dynamic_cast<const TFlashSound*>(object.get()) != nullptr) return int{tagDefineSound};
    return CodeOf(*object);
};

bool IsPlacement(const std::unique_ptr<TBasedSWFObject>& object) {
    if (dynamic_cast<const TFlashPlaceObject*>(object.get()) != nullptr) return true;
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

TFlashImage& TFlashMovie::AddImage(const std::string& file_name) {
    return Register(std::make_unique<TFlashImage>(this, file_name), images_);
}

TFlashSound& TFlashMovie::AddSound(const std::string& file_name) {
    return Register(std::make_unique<TFlashSound>(this, file_name), sounds_);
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

TFlashPlaceVideo& TFlashMovie::PlaceVideo(TFlashVideo* video, uint16_t depth) {
    auto& placement = *video_placements_.emplace_back(std::make_unique<TFlashPlaceVideo>(this, depth, video));
    placement.StartFrame = FrameCount;
    MaxDepth = std::max(MaxDepth, depth);
    return placement;
}

TFlashPlaceVideo* TFlashMovie::GetVideoPlacement(int index) const {
    return index >= 0 && index < VideoPlacementCount() ? video_placements_[index].get() : nullptr;
}

TFlashMovie::~TFlashMovie() = default;

TFlashCanvas& TFlashMovie::GetCanvas() {
    if (!canvas_) canvas_ = std::make_unique<TFlashCanvas>(this);
    return *canvas_;
}

TCompileContext& TFlashMovie::GetCompileContext(const TXMLReadWriteSettings* settings) {
    if (!compile_context_) {
        compile_context_ = std::make_unique<TCompileContext>(*this);
        if (settings != nullptr && !settings->XMLFolder.empty()) compile_context_->AddIncludePath(settings->XMLFolder);
        if (settings != nullptr && !settings->GetDataFolder(DataKind::kActions).empty())
            compile_context_->AddIncludePath(settings->GetDataFolder(DataKind::kActions));
        // A description's scripts find the classes that lie beside it, as a compiler finds those of its class path.
        if (settings != nullptr && !settings->XMLFolder.empty()) compile_context_->AddClassPath(settings->XMLFolder);
        if (settings != nullptr)
            for (const Path& folder : ClassPath) compile_context_->AddClassPath(folder);
    }
    return *compile_context_;
}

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
        // The frames of another movie taken whole are this movie's too.
        if (auto* external = dynamic_cast<TFlashExternalMovie*>(objects_[i].get());
            external && external->ImportMode == imAllFrames)
            frames += external->Reader().FrameCount;
        objects_[i]->SetSWFVersion(Version());
        const StoredTextScope text(HoldsText(*objects_[i]) ? Version() : 0);
        objects_[i]->WriteToStream(engine);
    }
    if (frames == 0 && std::ranges::any_of(objects_, IsPlacement)) {
        TSWFShowFrame().WriteToStream(engine);
        frames = 1;
    }
    TSWFEnd().WriteToStream(engine);
    FrameCount = Narrow<uint16_t>(frames);
}

TSWFObject& TFlashMovie::AddTextTag(std::unique_ptr<TSWFObject> tag) {
    tag->HoldsText = true;
    TSWFObject& added = *tag;
    objects_.push_back(std::move(tag));
    return added;
}

bool TFlashMovie::HoldsText(const TBasedSWFObject& object) {
    // Another movie's tags keep the bytes that it stores.
    if (object.ObjectLevel() == 1) return dynamic_cast<const TFlashExternalMovie*>(&object) == nullptr;
    return static_cast<const TSWFObject&>(object).HoldsText;
}

void TFlashMovie::WriteFrameMedia(TBitsEngine& engine, int frame) {
    for (const auto& placement : video_placements_) placement->WriteFrame(engine, frame);
    if (Streams() && background_sound_->StartFrame <= frame) background_sound_->WriteStreamBlock(engine);
}

int TFlashMovie::FrameTagIndex(int frame) const { return Timeline(objects_, kObjectCode).FrameTagIndex(frame); }

TFlashImage* TFlashImageList::GetImage(uint16_t id) const { return FindById(id); }
TFlashSprite* TFlashSpriteList::GetSprite(uint16_t id) const { return FindById(id); }
TFlashVideo* TFlashVideoList::GetVideo(uint16_t id) const { return FindById(id); }

void TFlashMovie::MoveResources(int to_frame, int from_frame, int last_frame) {
    Timeline(objects_, kObjectCode).MoveResources(to_frame, from_frame, last_frame, FrameCount);
}

void TFlashMovie::HeaderChanged() {
    if (Version() >= 8) bitmap_fill_correction_ = false;
}

// Building from builder objects.

namespace {

/// Ids run from 1 to 65535; the one after the last wraps round to 0.
void CheckIdsLeft(uint32_t next_id) {
    if (next_id == 0 || next_id > UINT16_MAX + 1u)
        throw EInvalidOperation("The movie has no character id left: a movie holds at most 65535 characters");
}

}  // namespace

template <typename T>
T& TFlashMovie::Register(std::unique_ptr<T> object, TFlashObjectList<T>& list) {
    CheckIdsLeft(NextCharacterId);
    object->SetMovie(this);
    object->SetCharacterId(NextCharacterId);
    T& added = static_cast<T&>(AddObject(std::move(object)));
    list.Add(added);
    ++NextCharacterId;
    return added;
}

TFlashButton& TFlashMovie::AddButton(bool track_as_menu, bool advanced) {
    return Register(std::make_unique<TFlashButton>(this, advanced, track_as_menu), buttons_);
}

TFlashShape& TFlashMovie::AddShape(std::unique_ptr<TFlashShape> shape) {
    return Register(shape ? std::move(shape) : std::make_unique<TFlashShape>(this), shapes_);
}

TFlashMorphShape& TFlashMovie::AddMorphShape(std::unique_ptr<TFlashMorphShape> morph) {
    return Register(morph ? std::move(morph) : std::make_unique<TFlashMorphShape>(this), morph_shapes_);
}

TFlashShape& TFlashMovie::AddRectangle(int x1, int y1, int x2, int y2) {
    TFlashShape& shape = AddShape();
    shape.SetBounds(x1, y1, x2, y2);
    shape.Edges().MoveTo(x1, y1);
    shape.Edges().Rectangle(x2 - x1, y2 - y1);
    shape.Edges().EndShape();
    return shape;
}

TFlashShape& TFlashMovie::AddEllipse(int x1, int y1, int x2, int y2) {
    TFlashShape& shape = AddShape();
    shape.SetBounds(x1, y1, x2, y2);
    shape.Edges().MoveTo(x1, y1);
    shape.Edges().Ellipse(x2 - x1, y2 - y1);
    shape.Edges().EndShape();
    return shape;
}

TFlashShape& TFlashMovie::AddLine(int x1, int y1, int x2, int y2) {
    TFlashShape& shape = AddShape();
    shape.SetBounds(x1, y1, x2, y2);
    shape.Edges().MoveTo(x1, y1);
    shape.Edges().LineTo(x2, y2);
    return shape;
}

TFlashShape& TFlashMovie::AddCubicBezier(TPoint p0, TPoint p1, TPoint p2, TPoint p3) {
    TFlashShape& shape = AddShape();
    const auto [x_min, x_max] = std::minmax({p0.X, p1.X, p2.X, p3.X});
    const auto [y_min, y_max] = std::minmax({p0.Y, p1.Y, p2.Y, p3.Y});
    shape.SetBounds(x_min, y_min, x_max, y_max);
    shape.Edges().MoveTo(p0.X, p0.Y);
    shape.Edges().CubicBezierTo(p1, p2, p3, 4);
    shape.Edges().EndShape();
    return shape;
}

TFlashShape& TFlashMovie::AddShapeImage(TFlashImage& image) {
    TFlashShape& shape = AddRectangle(0, 0, image.Width(), image.Height());
    shape.AddImageFill(image, 1, 1, 1);
    return shape;
}

TFlashSprite& TFlashMovie::AddSprite(TFlashVisualObject* object) {
    TFlashSprite& sprite = Register(std::make_unique<TFlashSprite>(this), sprites_);
    if (object != nullptr) sprite.PlaceObject(*object, 1);
    return sprite;
}

void TFlashMovie::ShowFrame(uint16_t count) {
    count = std::max<uint16_t>(count, 1);
    if (!FrameLabel.empty()) {
        AddTextTag(std::make_unique<TSWFFrameLabel>(FrameLabel));
        FrameLabel.clear();
    }
    if (frame_actions_) objects_.push_back(std::move(frame_actions_));
    for (int i = 0; i < count; ++i) objects_.push_back(std::make_unique<TSWFShowFrame>());
    FrameCount = Narrow<uint16_t>(FrameCount + count);
    CurrentFrame = FrameCount - 1;
}

TFlashActionScript& TFlashMovie::GetFrameActions() {
    if (!frame_actions_) frame_actions_ = std::make_unique<TFlashActionScript>(this);
    return *frame_actions_;
}

TFlashPlaceObject& TFlashMovie::PlaceObject(TFlashVisualObject& object, uint16_t depth) {
    MaxDepth = std::max(MaxDepth, depth);
    return static_cast<TFlashPlaceObject&>(AddObject(std::make_unique<TFlashPlaceObject>(this, depth, &object)));
}

TFlashPlaceObject& TFlashMovie::PlaceObject(uint16_t depth) {
    MaxDepth = std::max(MaxDepth, depth);
    return static_cast<TFlashPlaceObject&>(AddObject(std::make_unique<TFlashPlaceObject>(this, depth)));
}

void TFlashMovie::RemoveObject(uint16_t depth, const TFlashVisualObject* character) {
    AddObject(RemovalTag(depth, character));
}

TSWFStartSound& TFlashMovie::StartSound(uint16_t sound_id) {
    auto start = std::make_unique<TSWFStartSound>();
    start->SoundId = sound_id;
    return static_cast<TSWFStartSound&>(AddObject(std::move(start)));
}

TFlashExternalMovie& TFlashMovie::AddExternalMovie(const Path& file, uint8_t import_mode, bool renumber) {
    if (import_mode > imAsSprite) throw EInvalidOperation("Unknown import mode " + std::to_string(import_mode));
    auto created = std::make_unique<TFlashExternalMovie>(this, file);
    TFlashExternalMovie& external = *created;
    external.ImportMode = static_cast<TImportMode>(import_mode);
    AttachExternalMovie(std::move(created), true);
    const uint16_t id = external.GetCharacterId();
    external.Reader().ScanTags(true, false);
    const bool as_sprite = import_mode == imAsSprite;
    // One id more than the file uses stays reserved.
    const uint32_t next_id = uint32_t{id} + external.CountCharacters() + as_sprite + 1;
    CheckIdsLeft(next_id);
    if (renumber) external.RenumberFrom(static_cast<uint16_t>(id + as_sprite));
    NextCharacterId = static_cast<uint16_t>(next_id);
    if (as_sprite) {
        auto sprite = std::make_unique<TFlashSprite>(this);
        sprite->SetCharacterId(id);
        sprite->SetFrameCount(external.Reader().FrameCount);
        sprites_.Add(*sprite);
        external.SetSprite(std::move(sprite));
    }
    return external;
}

void TFlashMovie::AttachExternalMovie(std::unique_ptr<TFlashExternalMovie> external, bool with_id) {
    external->SetMovie(this);
    if (with_id) {
        CheckIdsLeft(NextCharacterId);
        external->SetCharacterId(NextCharacterId++);
    }
    AddObject(std::move(external));
}

TFlashFont& TFlashMovie::AddFont() { return Register(std::make_unique<TFlashFont>(this), fonts_); }

TFlashFont& TFlashMovie::AddFont(const TLogFont& record, bool device) {
    TFlashFont& font = AddFont();
    font.Device = device;
    font.Name = record.FaceName;
    font.Bold = record.Weight == 700;
    font.Italic = record.Italic != 0;
    font.SetSize(static_cast<uint16_t>(std::min<int64_t>(std::abs(int64_t{record.Height}), UINT16_MAX)));
    font.SetCharset(record.CharSet);
    return font;
}

TFlashText& TFlashMovie::AddText() { return Register(std::make_unique<TFlashText>(this), texts_); }

TFlashText& TFlashMovie::AddText(std::u16string_view text, uint32_t rgba, TFlashFont* font, TPoint origin,
                                 uint8_t align) {
    return Register(TFlashText::CreateAt(this, align, origin, font, rgba, text), texts_);
}

TFlashText& TFlashMovie::AddText(std::u16string_view text, uint32_t rgba, TFlashFont* font, const TRect& rect) {
    return Register(TFlashText::CreateInRect(this, rect, font, rgba, text), texts_);
}

TFlashText& TFlashMovie::AddDynamicText(const std::string& variable, std::u16string_view text, uint32_t rgba,
                                        TFlashFont* font, const TRect& rect) {
    TFlashText& added = AddText(text, rgba, font, rect);
    added.SetDynamic(true);
    if (font != nullptr) font->Usage |= TFlashFont::fuEditText;
    added.VariableName = variable;
    return added;
}

void TFlashMovie::Clear() {
    Protect = false;
    // The canvas points at sprites of the object list.
    canvas_.reset();
    background_.reset();
    buttons_.Clear();
    shapes_.Clear();
    morph_shapes_.Clear();
    sprites_.Clear();
    fonts_.Clear();
    texts_.Clear();
    images_.Clear();
    sounds_.Clear();
    videos_.Clear();
    // The videos go with the object list, and a placement of one would write from a freed file.
    std::erase_if(video_placements_, [](const auto& placement) { return placement->GetVideo() != nullptr; });
    objects_.clear();
    NextCharacterId = 1;
}

}  // namespace reelpost::movie
