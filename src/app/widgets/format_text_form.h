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
    /// Those of the selection, or else of what is typed next.
    TFont CurrentAttributes() const;

private:
    void ConnectTools();
    void ResetFont();
    void ShowAttributes();
    void AlignAll(TAlignment alignment);

    std::unique_ptr<Ui_FormAddFormatText> ui_;
    /// Set while the tools are made to show the editor's state, which they must not write back.
    bool syncing_ = false;
};

}  // namespace reelpost::app
