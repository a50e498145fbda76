#pragma once

#include "platform/graphics/font.h"
#include "unicode/controls/form.h"

class Ui_FormAddFormatText;

namespace reelpost::app {

/// Edits a few lines of formatted text.
class TFormAddFormatText : public unicode::TUniForm {
public:
    explicit TFormAddFormatText(QWidget* owner = nullptr);
    ~TFormAddFormatText() override;

    void LoadXml(std::u16string_view xml);
    /// A failure is shown to the user and gives nothing.
    std::optional<std::u16string> GetXml();
    /// What the tools act on: the selection's attributes, or without one the editor's defaults.
    TFont CurrentAttributes() const;

private:
    void ConnectTools();
    void ResetFont();
    bool HasSelection() const;
    void ChangeDefault(const std::function<void(TFont&)>& change);
    // Each changes one of the current attributes.
    void SetFace(const std::u16string& face);
    void SetSize(int points);
    void SetColor(TColor color);
    void SetStyle(TFontStyle style, bool on);

    void ShowAttributes();
    void AlignAll(TAlignment alignment);

    std::unique_ptr<Ui_FormAddFormatText> ui_;
    /// Set while the tools are made to show the editor's state, which they must not write back.
    bool syncing_ = false;
};

}  // namespace reelpost::app
