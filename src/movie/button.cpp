#include "movie/button.h"

#include "movie/ascompiler/compile_context.h"
#include "movie/flash_movie.h"
#include "platform/base/text.h"

namespace reelpost::movie {

using namespace swf;

namespace {

constexpr int kAdvancedVersion = 3;
constexpr int kButtonSoundVersion = 2;
constexpr TButtonCondition kLastTransition = bcOverDownToIdle;

// The sound attributes in the order of the getters that read them.
constexpr std::array<std::string_view, 4> kSoundAttributes{"SndPress", "SndRelease", "SndRollOut", "SndRollOver"};

bool Named(const XmlNode& node, std::string_view name) { return SameText(node.Name(), name); }

}  // namespace

TFlashButton::TFlashButton(TFlashMovie* movie, bool advanced, bool track_as_menu)
    : TFlashVisualObject(movie), advanced_(advanced) {
    if (advanced) {
        auto button = std::make_unique<TSWFDefineButton2>();
        button->TrackAsMenu = track_as_menu;
        button_ = std::move(button);
    } else {
        button_ = std::make_unique<TSWFDefineButton>();
    }
}

void TFlashButton::SetCharacterId(uint16_t id) {
    TFlashVisualObject::SetCharacterId(id);
    button_->ButtonId = id;
}

void TFlashButton::Assign(const TBasedSWFObject& source) {
    TFlashVisualObject::Assign(source);
    const auto* button = dynamic_cast<const TFlashButton*>(&source);
    if (button == nullptr || button == this) return;
    advanced_ = button->advanced_;
    if (advanced_) {
        button_ = std::make_unique<TSWFDefineButton2>();
    } else {
        button_ = std::make_unique<TSWFDefineButton>();
    }
    button_->Assign(*button->button_);
    sounds_.Assign(button->sounds_);
    sounding_ = button->sounding_;
}

int TFlashButton::MinVersion() const {
    int version = advanced_ ? kAdvancedVersion : 1;
    if (const auto* plain = dynamic_cast<const TSWFDefineButton*>(button_.get()); plain && !plain->Actions.empty())
        version = std::max(version, plain->Actions.MinVersion());
    if (const auto* advanced = dynamic_cast<const TSWFDefineButton2*>(button_.get()))
        for (const TSWFButtonCondAction& action : advanced->CondActions)
            if (!action.empty()) version = std::max(version, action.MinVersion());
    for (const TSWFButtonRecord& record : button_->Records)
        if (record.FilterList || record.BlendMode) version = std::max(version, 8);
    if (std::ranges::any_of(sounding_, std::identity{})) version = std::max(version, kButtonSoundVersion);
    return version;
}

void TFlashButton::WriteToStream(TBitsEngine& engine) {
    button_->WriteToStream(engine);
    if (!std::ranges::any_of(sounding_, std::identity{})) return;
    sounds_.ButtonId = GetCharacterId();
    sounds_.WriteToStream(engine);
}

TSWFDefineButton2& TFlashButton::Advanced() {
    if (!advanced_) throw EInvalidOperation("Only an advanced button has actions for its transitions");
    return static_cast<TSWFDefineButton2&>(*button_);
}

TSWFButtonCondAction& TFlashButton::AddCondAction(FlagSet<TButtonCondition> conditions) {
    TSWFButtonCondAction& action = Advanced().CondActions.emplace_back();
    for (int c = 0; c <= kLastTransition; ++c)
        if (conditions.Has(static_cast<TButtonCondition>(c)))
            action.Conditions.Include(static_cast<TButtonCondition>(c));
    return action;
}

TSWFButtonCondAction* TFlashButton::FindCondAction(TButtonCondition condition, bool create) {
    for (TSWFButtonCondAction& action : Advanced().CondActions)
        if (action.Conditions.Has(condition)) return &action;
    return create ? &AddCondAction({condition}) : nullptr;
}

bool TFlashButton::CompileEvents(TStream& source) {
    return ReportCompileErrors(Movie(), [&] { Movie()->GetCompileContext().CompileButtonActions(source, *this); });
}

bool TFlashButton::CompileEventsFromString(std::string_view text) {
    TMemoryStream source(Bytes(text.begin(), text.end()));
    return CompileEvents(source);
}

bool TFlashButton::CompileEventsFromFile(const std::filesystem::path& file) {
    return ReportCompileErrors(Movie(), [&] {
        TFileStream source(file, fmOpenRead);
        // Its errors name the file.
        Movie()->GetCompileContext().SetNextOrigin({file});
        Movie()->GetCompileContext().CompileButtonActions(source, *this);
    });
}

TSWFStartSound& TFlashButton::Sound(int transition) {
    sounding_[transition] = true;
    return sounds_.Sounds[transition];
}

void TFlashButton::ReadFromXML(const XmlNode& node, TXMLReadWriteSettings& settings) {
    TFlashVisualObject::ReadFromXML(node, settings);
    const std::array<TSWFStartSound*, 4> sounds{&GetPressSound(), &GetReleaseSound(), &GetRollOutSound(),
                                                &GetRollOverSound()};
    for (size_t i = 0; i < kSoundAttributes.size(); ++i) {
        const std::string name(kSoundAttributes[i]);
        if (node.Has(name)) {
            sounds[i]->SoundId = node.GetIntOf<uint16_t>(name);
        } else if (node.Has(name + "Str") && Movie() != nullptr) {
            // An unknown name leaves the id as it was.
            const int named = Movie()->FindNamedId(node.GetString(name + "Str"));
            if (named >= 0) sounds[i]->SoundId = static_cast<uint16_t>(named);
        }
    }
    const uint16_t id = GetCharacterId();
    if (Movie() != nullptr)
        button_->OnReadActions = [movie = Movie()](TSWFObject& sender, const XmlNode& element) {
            movie->ReadActions(sender, element);
        };
    button_->ReadFromXML(node, settings);
    button_->ButtonId = id;
    size_t record = 0;
    for (const XmlNode& child : node.Children()) {
        if (Named(child, "Actions") && Movie() != nullptr) Movie()->ReadActions(*this, child);
        if (!Named(child, "ButtonRecord")) continue;
        const int named =
            child.Has("IDStr") && Movie() != nullptr ? Movie()->FindNamedId(child.GetString("IDStr")) : -1;
        if (named >= 0 && record < button_->Records.size())
            button_->Records[record].CharacterId = static_cast<uint16_t>(named);
        ++record;
    }
    if (node.Has("Depth")) {
        if (Movie() == nullptr) throw EInvalidOperation("A button needs a movie to be placed in");
        Movie()->PlaceObject(*this, node.GetIntOf<uint16_t>("Depth"));
    }
}

}  // namespace reelpost::movie
