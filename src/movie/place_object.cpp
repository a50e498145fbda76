#include "movie/place_object.h"

#include "movie/ascompiler/compile_context.h"
#include "movie/flash_movie.h"
#include "movie/sprite.h"

namespace reelpost::movie {

using namespace swf;

namespace {

// Blend modes 0 and 1 both mean "normal", which a PlaceObject2 implies.
constexpr uint8_t kLastPlainBlendMode = 1;
constexpr int kClipEventVersion = 5;

}  // namespace

TFlashPlaceObject::TFlashPlaceObject(TFlashMovie* movie, uint16_t depth, TFlashVisualObject* character)
    : TFlashObject(movie), character_(character) {
    tag_.Depth = depth;
    if (character != nullptr) tag_.SetCharacterId(character->GetCharacterId());
}

void TFlashPlaceObject::Assign(const TBasedSWFObject& source) {
    const auto* place = dynamic_cast<const TFlashPlaceObject*>(&source);
    if (place == nullptr) throw ESWFError("Only a placement can be assigned to a placement");
    if (Movie() == nullptr) SetMovie(place->Movie());
    tag_.Assign(place->tag_);
    character_ = place->character_;
}

bool TFlashPlaceObject::NeedsPlaceObject3() const {
    return BlendMode() > kLastPlainBlendMode || tag_.FilterList || tag_.CacheAsBitmap || tag_.HasImage ||
           !tag_.ClassName.empty();
}

int TFlashPlaceObject::MinVersion() const {
    int version = NeedsPlaceObject3() ? tag_.MinVersion() : 3;
    if (tag_.ClipActions && tag_.ClipActions->Count() > 0) {
        version = std::max(version, kClipEventVersion);
        for (const TSWFClipActionRecord& record : tag_.ClipActions->Records)
            version = std::max(version, record.MinVersion());
    }
    return version;
}

void TFlashPlaceObject::WriteToStream(TBitsEngine& engine) {
    if (NeedsPlaceObject3()) {
        tag_.AsPlaceObject2 = false;
        tag_.WriteToStream(engine);
        return;
    }
    tag_.AsPlaceObject2 = true;
    tag_.TagCode = tagPlaceObject2;
    tag_.WriteToStream(engine);
    tag_.AsPlaceObject2 = false;
    tag_.TagCode = tagPlaceObject3;
}

int TFlashPlaceObject::CharacterUnitFactor() const {
    if (character_ != nullptr) return character_->UnitFactor();
    return Movie() != nullptr ? Movie()->UnitFactor() : 1;
}

void TFlashPlaceObject::SetPosition(int x, int y) {
    if (x == 0 && y == 0 && !tag_.Matrix && !tag_.Move) return;
    const int factor = Movie() != nullptr ? Movie()->UnitFactor() : 1;
    tag_.GetMatrix().SetTranslate(x * factor, y * factor);
}

void TFlashPlaceObject::SetX(int x) {
    TSWFMatrix& matrix = tag_.GetMatrix();
    matrix.SetTranslate(x * CharacterUnitFactor(), matrix.GetRec().TranslateY);
}

void TFlashPlaceObject::SetY(int y) {
    TSWFMatrix& matrix = tag_.GetMatrix();
    matrix.SetTranslate(matrix.GetRec().TranslateX, y * CharacterUnitFactor());
}

void TFlashPlaceObject::SetBlendMode(uint8_t mode) {
    if (mode > kLastPlainBlendMode) {
        tag_.BlendMode = mode;
    } else if (tag_.BlendMode) {
        tag_.BlendMode = mode;
    }
}

TSWFClipActionRecord& TFlashPlaceObject::AddClipEvent(TClipEvents events) {
    return tag_.GetClipActions().AddRecord(events, 0);
}

TSWFClipActionRecord* TFlashPlaceObject::FindClipEvent(TClipEvent event, bool create) {
    if (dynamic_cast<TFlashSprite*>(character_) == nullptr) return nullptr;
    if (tag_.ClipActions)
        for (TSWFClipActionRecord& record : tag_.ClipActions->Records)
            if (record.Events.Has(event)) return &record;
    return create ? &AddClipEvent(TClipEvents{event}) : nullptr;
}

void TFlashPlaceObject::ReadFromXML(const XmlNode& node, TXMLReadWriteSettings& settings) {
    // Positions in the element are in the movie's units.
    const int kept_scale = settings.XMLCoordScale;
    if (Movie() != nullptr) {
        settings.XMLCoordScale = Movie()->UnitFactor();
        tag_.OnReadActions = [movie = Movie()](TSWFObject& sender, const XmlNode& element) {
            movie->ReadActions(sender, element);
        };
    }
    try {
        tag_.ReadFromXML(node, settings);
    } catch (...) {
        settings.XMLCoordScale = kept_scale;
        throw;
    }
    settings.XMLCoordScale = kept_scale;
    if (settings.ReadStage.Has(ReadStageFlag::kOnlyEventActions) || !node.Has("IDStr") || Movie() == nullptr) return;
    const auto named = Movie()->NameList.find(node.GetString("IDStr"));
    if (named == Movie()->NameList.end()) return;
    const uint16_t id = static_cast<uint16_t>(named->second & 0xFFFF);
    tag_.SetCharacterId(id);
    named->second = uint32_t{tag_.Depth} << 16 | id;
}

std::unique_ptr<TSWFObject> RemovalTag(uint16_t depth, const TFlashVisualObject* character) {
    if (character == nullptr) {
        auto remove = std::make_unique<TSWFRemoveObject2>();
        remove->Depth = depth;
        return remove;
    }
    auto remove = std::make_unique<TSWFRemoveObject>();
    remove->CharacterId = character->GetCharacterId();
    remove->Depth = depth;
    return remove;
}

bool TFlashPlaceObject::CompileClipEvents(TStream& source) {
    return ReportCompileErrors(Movie(), [&] {
        Movie()->GetCompileContext().CompileClipActions(source, *this);
        tag_.GetClipActions();
    });
}

bool TFlashPlaceObject::CompileClipEventsFromString(std::string_view text) {
    TMemoryStream source(Bytes(text.begin(), text.end()));
    return CompileClipEvents(source);
}

bool TFlashPlaceObject::CompileClipEventsFromFile(const std::filesystem::path& file) {
    return ReportCompileErrors(Movie(), [&] {
        TFileStream source(file, fmOpenRead);
        // Its errors name the file.
        Movie()->GetCompileContext().SetNextOrigin({file});
        Movie()->GetCompileContext().CompileClipActions(source, *this);
        tag_.GetClipActions();
    });
}

}  // namespace reelpost::movie
