#include "movie/external_movie.h"

#include <random>

#include "movie/flash_movie.h"
#include "platform/base/text.h"
#include "swf/tags/control_tags.h"
#include "swf/tags/font_tags.h"
#include "swf/tags/tag_table.h"
#include "swf/tags/text_tags.h"

namespace reelpost::movie {

using namespace swf;

namespace {

constexpr int kMaxPrefix = 65534;

constexpr std::array<uint16_t, 22> kCharacterTags{2,  6,  7,  10, 11, 14, 20, 21, 22, 32, 33,
                                                  34, 35, 36, 37, 39, 46, 48, 60, 75, 83, 84};
constexpr std::array<uint16_t, 7> kNeverTaken{tagEnd, tagSetBackgroundColor, tagProtect, 58,
                                              64,     tagFileAttributes,     tagMetadata};
constexpr std::array<uint16_t, 6> kPlacements{tagPlaceObject,  tagRemoveObject,  tagStartSound,
                                              tagPlaceObject2, tagRemoveObject2, tagPlaceObject3};
constexpr std::array<uint16_t, 11> kControlTags{
    tagPlaceObject,   tagRemoveObject, tagDoAction, tagStartSound,  18, 19, tagPlaceObject2,
    tagRemoveObject2, tagFrameLabel,   45,          tagPlaceObject3};

bool In(uint16_t code, std::span<const uint16_t> codes) { return std::ranges::find(codes, code) != codes.end(); }

std::unique_ptr<TSWFObject> CopyOf(const TSWFObject& tag) {
    auto copy = CreateTagObject(tag.TagCode);
    copy->Assign(tag);
    return copy;
}

}  // namespace

TFlashExternalMovie::TFlashExternalMovie(TFlashMovie* movie, const Path& file)
    : TFlashIDObject(movie), reader_(std::make_unique<TSWFStreamReader>(file)) {
    if (!reader_->IsSWF()) throw ESWFError("\"" + file.string() + "\" is not an SWF movie");
    std::random_device seed;
    prefix_ = std::to_string(std::uniform_int_distribution<int>(0, kMaxPrefix)(seed));
}

uint16_t TFlashExternalMovie::CountCharacters() const {
    int count = 0;
    for (const TSWFTagInfo& entry : reader_->Tags) {
        count += In(entry.Code, kCharacterTags);
        if (const auto* import = dynamic_cast<const TSWFImportAssets*>(entry.TagObject.get()))
            count += static_cast<int>(import->Assets.size());
    }
    return static_cast<uint16_t>(count);
}

bool TFlashExternalMovie::IsTaken(const TSWFObject& tag) const {
    const uint16_t code = tag.StoredCode();
    if (In(code, kNeverTaken)) return false;
    if (code == tagShowFrame) return ImportMode != imDefinitionsOnly && ImportMode != imCurrentFrame;
    return ImportMode != imDefinitionsOnly || !In(code, kPlacements);
}

int TFlashExternalMovie::MinVersion() const {
    int version = 1;
    for (const TSWFTagInfo& entry : reader_->Tags)
        if (entry.TagObject && IsTaken(*entry.TagObject)) version = std::max(version, entry.TagObject->MinVersion());
    return version;
}

std::unique_ptr<TSWFObject> TFlashExternalMovie::Renamed(const TSWFObject& tag, std::set<std::string>& renamed) const {
    if (const auto* font = dynamic_cast<const TSWFDefineFont2*>(&tag); font && !font->GlyphShapes.empty()) {
        auto copy = CopyOf(tag);
        auto& name = static_cast<TSWFDefineFont2&>(*copy).FontName;
        renamed.insert(name);
        name = prefix_ + name;
        return copy;
    }
    if (const auto* info = dynamic_cast<const TSWFDefineFontInfo*>(&tag); info && !info->CodeTable.empty()) {
        auto copy = CopyOf(tag);
        auto& name = static_cast<TSWFDefineFontInfo&>(*copy).FontName;
        renamed.insert(name);
        name = prefix_ + name;
        return copy;
    }
    if (const auto* text = dynamic_cast<const TSWFDefineEditText*>(&tag);
        text && text->HTML && text->InitialText && !text->InitialText->empty()) {
        auto copy = CopyOf(tag);
        auto& initial = *static_cast<TSWFDefineEditText&>(*copy).InitialText;
        initial = PrefixFaces(initial, renamed);
        return copy;
    }
    return nullptr;
}

std::string TFlashExternalMovie::PrefixFaces(const std::string& html, const std::set<std::string>& renamed) const {
    const std::string lower = LowerCase(html);
    std::string result;
    size_t pos = 0;
    while (pos < html.size()) {
        // An attribute "face" of a tag, then its quoted value.
        const size_t face = lower.find("face", pos);
        if (face == std::string::npos) break;
        const bool starts_word = face == 0 || std::isspace(static_cast<unsigned char>(html[face - 1]));
        size_t value = face + 4;
        while (value < html.size() && std::isspace(static_cast<unsigned char>(html[value]))) ++value;
        const bool assigned = value < html.size() && html[value] == '=';
        if (assigned) ++value;
        while (value < html.size() && std::isspace(static_cast<unsigned char>(html[value]))) ++value;
        if (!starts_word || !assigned || value >= html.size() || (html[value] != '"' && html[value] != '\'')) {
            result.append(html, pos, face + 4 - pos);
            pos = face + 4;
            continue;
        }
        const char quote = html[value];
        const size_t end = html.find(quote, value + 1);
        const std::string name = html.substr(value + 1, end == std::string::npos ? std::string::npos : end - value - 1);
        result.append(html, pos, value + 1 - pos);
        if (renamed.contains(name)) result += prefix_;
        pos = value + 1;
    }
    result.append(html, std::min(pos, html.size()));
    return result;
}

void TFlashExternalMovie::WriteToStream(TBitsEngine& engine) {
    if (reader_->Tags.empty()) return;
    if (ImportMode == imAsSprite && sprite_) {
        sprite_->ObjectList().clear();
        sprite_->SetFrameCount(0);
    } else if (ImportMode == imAsSprite) {
        sprite_ = std::make_unique<TFlashSprite>(Movie());
        sprite_->SetCharacterId(GetCharacterId());
    }
    std::set<std::string> renamed;
    for (TSWFTagInfo& entry : reader_->Tags) {
        if (!entry.TagObject) {
            const ByteSpan body = reader_->BodyData();
            if (static_cast<uint64_t>(entry.Offset + entry.GetTotalSize()) > body.size())
                throw ESWFError("A tag lies beyond its movie");
            engine.Stream().WriteBytes(body.subspan(entry.Offset, entry.GetTotalSize()));
            continue;
        }
        TSWFObject& tag = *entry.TagObject;
        if (!IsTaken(tag)) continue;
        bool include = true;
        if (OnTag) OnTag(tag, include);
        if (!include) continue;
        const uint16_t code = tag.StoredCode();
        if (ImportMode == imAsSprite && code == tagShowFrame) {
            sprite_->ShowFrame(1);
        } else if (ImportMode == imAsSprite && In(code, kControlTags)) {
            sprite_->AddObject(CopyOf(tag));
        } else if (const auto renamed_tag = RenameFonts ? Renamed(tag, renamed) : nullptr) {
            renamed_tag->WriteToStream(engine);
        } else {
            tag.WriteToStream(engine);
        }
    }
    if (ImportMode == imAsSprite) sprite_->WriteToStream(engine);
}

}  // namespace reelpost::movie
