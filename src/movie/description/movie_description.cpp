// Builds a movie from its description in XML: builder elements make builder objects, and any other element
// that names a tag makes that tag.

#include <cmath>
#include <limits>
#include <set>

#include "movie/ascompiler/compile_context.h"
#include "movie/button.h"
#include "movie/canvas/flash_canvas.h"
#include "movie/description/element_names.h"
#include "movie/description/movie_checkpoint.h"
#include "movie/description/unread_attributes.h"
#include "movie/external_movie.h"
#include "movie/flash_image.h"
#include "movie/flash_movie.h"
#include "movie/flash_text.h"
#include "movie/flash_video.h"
#include "movie/morph_shape.h"
#include "movie/place_object.h"
#include "movie/shape.h"
#include "movie/sprite.h"
#include "movie/timeline_limit.h"
#include "platform/base/number_text.h"
#include "platform/base/text.h"
#include "platform/base/warning.h"
#include "platform/base/xml_document.h"
#include "platform/graphics/metafile.h"
#include "swf/io/stored_text.h"
#include "swf/tags/button_tags.h"
#include "swf/tags/tag_table.h"
#include "swf/xml/attributes.h"
#include "swf/xml/vocabulary.h"

namespace reelpost::movie {

using namespace swf;

namespace {

constexpr std::array<std::string_view, 2> kUnits{"Twips", "Pix"};
constexpr std::array<std::string_view, 4> kImportModes{"ROOT", "RESOURCE", "NOFRAMEROOT", "SPRITE"};
/// How much of a skipped element a warning quotes.
constexpr size_t kLongestQuotedElement = 2000;
/// A name that the description never gave stands for this depth.
constexpr uint16_t kUnknownDepth = 0xFFFF;

/// The element itself when it is a description, else its first child that is; "Flash" before "SWF".
const XmlNode* FindRoot(const XmlNode& node) {
    for (std::string_view name : {"Flash", "SWF"}) {
        if (node.Name() == name) return &node;
        if (const XmlNode* root = node.FindChild(name)) return root;
    }
    return nullptr;
}

/// The tags whose actions a description may give as source code or in a file.
bool TakesActionReader(uint16_t code) {
    return code == tagDefineButton || code == tagDefineButton2 || code == tagDoAction || code == tagDoInitAction ||
           code == tagPlaceObject2;
}

/// A drawing to be fitted into a rectangle, in pixels, and placed at a depth.
struct MetafileElement {
    Path path;
    TRect rect;
    uint16_t depth = 0;
    bool fit = true;
};

/// Reads the elements of one description into a movie.
class DescriptionReader {
public:
    DescriptionReader(TFlashMovie& movie, TMovieCheckpoint& checkpoint)
        : movie_(movie), settings_(movie.XMLSettings), checkpoint_(checkpoint) {}

    void ReadBuilderElement(TFlashElement element, const XmlNode& node);
    void ReadTagElement(const XmlNode& node, size_t index);
    /// The tag elements that were left out for an error.
    const std::set<const XmlNode*>& Skipped() const { return skipped_; }

private:
    void ReadFrame(const XmlNode& node);
    void ReadPlace(const XmlNode& node);
    void PlaceInEventSprite(const XmlNode& node);
    void ReadRemove(const XmlNode& node);
    void ReadSound(const XmlNode& node);
    void LoadBackgroundSound(const XmlNode& node);
    void ReadButton(const XmlNode& node);
    void ReadExternalMovie(const XmlNode& node);
    void RenumberExternalMovie(const XmlNode& node, TFlashExternalMovie& external, bool as_sprite);
    void ReadMetafile(const XmlNode& node);
    void DrawMetafile(const MetafileElement& element);
    std::string FullFileName(const XmlNode& node) const {
        return settings_.GetFullFileName(node.GetString("File")).string();
    }

    TFlashMovie& movie_;
    TXMLReadWriteSettings& settings_;
    TMovieCheckpoint& checkpoint_;
    std::set<const XmlNode*> skipped_;
};

void DescriptionReader::ReadBuilderElement(TFlashElement element, const XmlNode& node) {
    switch (element) {
        case feNone:
        case feInitActions: return;
        case feFrame: return ReadFrame(node);
        case fePlace: return ReadPlace(node);
        case feRemove: return ReadRemove(node);
        case feShape: return movie_.AddShape().ReadFromXML(node, settings_);
        case feSprite: return movie_.AddSprite().ReadFromXML(node, settings_);
        case feActions: return movie_.GetFrameActions().ReadFromXML(node, settings_);
        case feImage: return movie_.AddImage({}).ReadFromXML(node, settings_);
        case feFont: ReadMovieFont(movie_, node, settings_); return;
        case feText: return movie_.AddText().ReadFromXML(node, settings_);
        case feSound: return ReadSound(node);
        case feBackgroundSound: return LoadBackgroundSound(node);
        case feStartSound: return movie_.ReadStartSound(node);
        case feButton: return ReadButton(node);
        case feVideo: return movie_.AddVideo(FullFileName(node)).ReadFromXML(node, settings_);
        case fePlaceVideo: return movie_.PlaceVideo(nullptr, 0).ReadFromXML(node, settings_);
        case feMorphShape: return movie_.AddMorphShape().ReadFromXML(node, settings_);
        case feMetafile: return ReadMetafile(node);
        case feExternalSWF: return ReadExternalMovie(node);
    }
}

void DescriptionReader::ReadFrame(const XmlNode& node) {
    double count = 1;
    // "Repeat" wins over "Time", which is still an attribute that the element knows.
    const bool timed = node.Has("Time");
    if (node.Has("Repeat")) {
        count = static_cast<double>(node.GetInt("Repeat"));
    } else if (timed) {
        // Hundredths of a second; the frame rate is the one the header can hold.
        count = std::nearbyint(node.GetFloat("Time") / 100 * movie_.GetFPS());
    }
    if (!(count >= 0 && ClosedFrames(count) <= kMostTimelineFrames - movie_.FrameCount))
        RefuseFrames(node, movie_.FrameCount, count);
    if (node.Has("Label")) movie_.FrameLabel = node.GetString("Label");
    movie_.ShowFrame(static_cast<uint16_t>(count));
}

void DescriptionReader::ReadPlace(const XmlNode& node) {
    const int64_t id = node.Has("IDStr") ? movie_.FindNamedId(node.GetString("IDStr")) : node.GetInt("ID", 0);
    const bool sprite = id >= 1 && id <= UINT16_MAX && movie_.Sprites().GetSprite(static_cast<uint16_t>(id));
    // The placement reads its events from a child of exactly this name.
    if (node.FindChild("EventActions") != nullptr && id >= 1 && !sprite) return PlaceInEventSprite(node);
    movie_.PlaceObject(0).ReadFromXML(node, settings_);
}

// Only a placed sprite has clip events, so another character with events goes into a sprite of its own, and the
// sprite's placement takes the events, the name and the class.
void DescriptionReader::PlaceInEventSprite(const XmlNode& node) {
    settings_.ReadStage = {ReadStageFlag::kSkipEventActions};
    TFlashSprite& sprite = movie_.AddSprite();
    TFlashPlaceObject& inner = sprite.PlaceObjectEmpty(0);
    inner.ReadFromXML(node, settings_);
    settings_.ReadStage = {ReadStageFlag::kOnlyEventActions};
    TFlashPlaceObject& outer = movie_.PlaceObject(*movie_.Sprites().Last(), inner.GetDepth());
    TSWFPlaceObject3& inner_tag = inner.Tag();
    TSWFPlaceObject3& outer_tag = outer.Tag();
    if (!inner_tag.Name.empty() || inner_tag.HasEmptyName) {
        outer_tag.Name = std::move(inner_tag.Name);
        outer_tag.HasEmptyName = inner_tag.HasEmptyName;
        inner_tag.Name.clear();
        inner_tag.HasEmptyName = false;
    }
    if (!inner_tag.ClassName.empty()) {
        outer_tag.SetClassName(inner_tag.ClassName);
        inner_tag.SetClassName({});
    }
    outer.ReadFromXML(node, settings_);
    settings_.ReadStage = {};
}

void DescriptionReader::ReadRemove(const XmlNode& node) {
    uint16_t depth = 0;
    if (node.Has("IDStr")) {
        const auto named = movie_.NameList.find(node.GetString("IDStr"));
        depth = named == movie_.NameList.end() ? kUnknownDepth : static_cast<uint16_t>(named->second >> 16);
    } else {
        depth = node.GetIntOf<uint16_t>("Depth");
    }
    movie_.RemoveObject(depth);
}

void DescriptionReader::ReadSound(const XmlNode& node) {
    if (node.GetBool("AsBackground", false)) return LoadBackgroundSound(node);
    movie_.AddSound({}).ReadFromXML(node, settings_);
}

void DescriptionReader::LoadBackgroundSound(const XmlNode& node) {
    checkpoint_.KeepBackgroundSound();
    movie_.GetBackgroundSound().LoadFromFile(FullFileName(node));
}

void DescriptionReader::ReadButton(const XmlNode& node) {
    const bool advanced = node.GetBool("Advance", true);
    const bool track_as_menu = node.GetBool("TrackAsMenu", false);
    movie_.AddButton(track_as_menu, advanced).ReadFromXML(node, settings_);
}

void DescriptionReader::ReadExternalMovie(const XmlNode& node) {
    const bool renumber = node.GetBool("Renum", true);
    // Without a type, the other movie's frames become this movie's.
    const int mode = node.Has("Type") ? IndexOfText(UpperCase(node.GetString("Type")), kImportModes) : 0;
    if (mode < 0) node.RejectAttribute("Type");
    TFlashExternalMovie& external = movie_.AddExternalMovie(FullFileName(node), static_cast<uint8_t>(mode), renumber);
    if (mode == imAsSprite) external.TFlashIDObject::ReadFromXML(node, settings_);
    if (renumber && node.Has("Start")) RenumberExternalMovie(node, external, mode == imAsSprite);
}

// The characters move to ids of the description's choosing, which no other character of the movie may have, before
// them or after them.
void DescriptionReader::RenumberExternalMovie(const XmlNode& node, TFlashExternalMovie& external, bool as_sprite) {
    const uint16_t start = node.GetIntOf<uint16_t>("Start");
    const uint32_t first_free = uint32_t{external.GetCharacterId()} + as_sprite;
    const uint32_t end = uint32_t{start} + external.CountCharacters();
    if (start < first_free || end > UINT16_MAX + 1u)
        throw EInvalidOperation("The external movie \"" + node.GetString("File") + "\" cannot take ids from " +
                                std::to_string(start) + ": the movie gives ids from " + std::to_string(first_free) +
                                " to 65535");
    external.RenumberFrom(start);
    // One id more than the file uses stays reserved, as when the movie numbers them itself.
    // An id of 0 to come means that none is left.
    const uint32_t next = std::max(movie_.NextCharacterId == 0 ? UINT16_MAX + 1u : movie_.NextCharacterId, end + 1);
    movie_.NextCharacterId = next > UINT16_MAX ? 0 : static_cast<uint16_t>(next);
}

void DescriptionReader::ReadMetafile(const XmlNode& node) {
    const MetafileElement element{
        .path = settings_.GetFullFileName(node.GetString("File")),
        .rect = ReadRectAttributes(node, "", 1),
        .depth = node.GetIntOf<uint16_t>("Depth"),
    };
    DrawMetafile(element);
}

void DescriptionReader::DrawMetafile(const MetafileElement& element) {
    TMetafile drawing;
    drawing.LoadFromFile(element.path);
    TFlashCanvas& canvas = movie_.GetCanvas();
    canvas.DrawMetafile(element.rect, drawing, element.fit);
    canvas.PlaceCanvas(element.depth, true, nullptr);
}

void DescriptionReader::ReadTagElement(const XmlNode& node, size_t index) {
    if (TagIdByName(node.Name()) < 0) return;
    const auto install = [&](TSWFObject& tag) {
        if (TakesActionReader(tag.TagCode)) {
            ReadActionsHandler reader = [this](TSWFObject& sender, const XmlNode& element) {
                movie_.ReadActions(sender, element);
            };
            if (auto* action = dynamic_cast<TSWFDoAction*>(&tag)) action->OnReadActions = reader;
            if (auto* button = dynamic_cast<TSWFBasedButton*>(&tag)) button->OnReadActions = reader;
            if (auto* place = dynamic_cast<TSWFPlaceObject2*>(&tag)) place->OnReadActions = reader;
        }
        if (tag.TagCode == tagDefineFontInfo || tag.TagCode == tagDefineSprite || tag.TagCode == tagDefineFont2 ||
            tag.TagCode == tagDefineFont3 || tag.TagCode == tagPlaceObject2)
            tag.SetSWFVersion(movie_.Version());
    };
    try {
        auto tag = ReadTagFromXML(node, settings_, {.Version = movie_.Version()}, install);
        movie_.AddTextTag(std::move(tag));
    } catch (const Exception& error) {
        // The reason follows the element, as when a movie in XML is read.
        const std::string element = FormatXml(node, {.declaration = false, .indent = false});
        Warn("Error reading node: " + std::to_string(index) + "\r " + element.substr(0, kLongestQuotedElement) + "\n" +
             error.what());
        ++movie_.SkippedElements;
        skipped_.insert(&node);
    }
}

}  // namespace

bool TFlashMovie::LoadFromXML(const XmlNode& node, bool read_header) {
    const XmlNode* found = FindRoot(node);
    if (found == nullptr) return false;
    const XmlNode& root = *found;
    TMovieCheckpoint checkpoint(*this);
    struct Reading {
        explicit Reading(bool& flag) : flag(flag), was(std::exchange(flag, true)) {}
        ~Reading() { flag = was; }
        bool& flag;
        bool was;
    } reading{reading_description_};
    try {
        NameList.clear();
        const int unit = root.Has("SystemCoord") ? IndexOfText(root.GetString("SystemCoord"), kUnits) : -1;
        SetSystemCoord(unit == 0 ? scTwips : scPix);
        XMLSettings.XMLCoordScale = 1;
        if (read_header) {
            const TRect rect = ReadRectAttributes(root, "", 1);
            SetMovieRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
            if (root.Has("FPS")) {
                // The header holds the rate in eight bits and eight bits of fraction.
                const double rate = root.GetFloat("FPS");
                if (!(rate >= 0 && std::round(rate * 256) <= UINT16_MAX)) root.RejectAttribute("FPS");
                SetFPS(rate);
            }
            if (root.Has("Version")) SetVersion(root.GetIntOf<uint8_t>("Version"));
            SetCompressed(root.GetBool("Compressed", root.Name() == "Flash"));
            // A movie in XML states its frame count, which the built movie counts afresh.
            root.Acknowledge("FrameCount");
            checkpoint.StartAfresh();
        }
        if (root.Has("BgColor")) GetBackgroundColor().SetRGB(ReadRGBAttribute(root, "BgColor"));
        // Its strings are text, which the movie stores as the version it is written with reads them.
        XMLSettings.SWFVersion = std::max(Version(), kFirstUtf8Version);

        DescriptionReader reader(*this, checkpoint);
        const size_t count = root.Children().size();
        size_t index = 0;
        for (const XmlNode& child : root.Children()) {
            Progress(static_cast<int64_t>(index + 1), static_cast<int64_t>(count), ProgressStage::kLoadXml);
            if (DoReadNode(child)) {
                const TFlashElement element = FlashElementIndex(child.Name());
                element == feNone ? reader.ReadTagElement(child, index) : reader.ReadBuilderElement(element, child);
            }
            ++index;
        }
        WarnUnreadAttributes(root, {.top_read = read_header, .skipped = &reader.Skipped()});
        // A script may name a class as a type that a later frame's script defines.
        if (compile_context_ && !reading.was) compile_context_->CheckTypesOfMovieScripts();
    } catch (...) {
        if (compile_context_ && !reading.was) compile_context_->CheckTypesOfMovieScripts(false);
        NameList.clear();
        checkpoint.Restore();
        throw;
    }
    NameList.clear();
    return true;
}

void TFlashMovie::ReadStartSound(const XmlNode& node) {
    const int64_t id = node.Has("IDStr") ? FindNamedId(node.GetString("IDStr")) : node.GetInt("ID", 0);
    StartSound(static_cast<uint16_t>(id)).ReadFromXML(node, XMLSettings);
}

}  // namespace reelpost::movie
