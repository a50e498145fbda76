#pragma once

#include "movie/edges.h"
#include "swf/tags/button_tags.h"

namespace reelpost::movie {

/// A button: the characters it shows in each state, the actions it runs on its transitions, and their sounds.
class TFlashButton : public TFlashVisualObject {
public:
    /// An advanced button is a DefineButton2, with actions for any transition.
    TFlashButton(TFlashMovie* movie, bool advanced, bool track_as_menu = false);

    void Assign(const swf::TBasedSWFObject& source) override;
    /// What the button tag, its actions and its sounds need.
    int MinVersion() const override;
    void WriteToStream(swf::TBitsEngine& engine) override;
    void ReadFromXML(const XmlNode& node, swf::TXMLReadWriteSettings& settings) override;
    void SetCharacterId(uint16_t id) override;

    bool IsAdvanced() const { return advanced_; }
    swf::TSWFBasedButton& GetButton() { return *button_; }
    const swf::TSWFBasedButton& GetButton() const { return *button_; }

    /// Conditions beyond the nine transitions are dropped. Only an advanced button has them.
    swf::TSWFButtonCondAction& AddCondAction(FlagSet<swf::TButtonCondition> conditions);
    swf::TSWFButtonCondAction* FindCondAction(swf::TButtonCondition condition, bool create);
    /// Compiles "on (...)" handlers into condition actions; on an error the movie's error stream gets the
    /// message, the button keeps the actions it had and the answer is false.
    bool CompileEvents(TStream& source);
    bool CompileEventsFromString(std::string_view text);
    bool CompileEventsFromFile(const std::filesystem::path& file);

    // Each marks its transition as sounding.
    swf::TSWFStartSound& GetPressSound() { return Sound(2); }
    swf::TSWFStartSound& GetReleaseSound() { return Sound(3); }
    swf::TSWFStartSound& GetRollOutSound() { return Sound(0); }
    swf::TSWFStartSound& GetRollOverSound() { return Sound(1); }

private:
    swf::TSWFStartSound& Sound(int transition);
    swf::TSWFDefineButton2& Advanced();

    bool advanced_;
    std::unique_ptr<swf::TSWFBasedButton> button_;
    swf::TSWFDefineButtonSound sounds_;
    std::array<bool, 4> sounding_{};
};

}  // namespace reelpost::movie
