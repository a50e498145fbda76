#pragma once

#include "app/project/publisher.h"
#include "unicode/controls/form.h"

class Ui_FormResult;

namespace reelpost::app {

/// Shows what the last publish wrote, and the code that embeds the player in a page.
class TFormResult : public unicode::TUniForm {
public:
    explicit TFormResult(QWidget* owner = nullptr);
    ~TFormResult() override;

    /// A publication whose player does not exist shows as nothing published yet.
    void Fill(const Publication& publication);

private:
    std::unique_ptr<Ui_FormResult> ui_;
    std::u16string success_text_, empty_text_, no_videos_text_;
};

}  // namespace reelpost::app
