#pragma once

#include "app/forms/video_list_editor.h"
#include "unicode/controls/form.h"

class Ui_FormAddImage;

namespace reelpost::app {

/// The video picker, which collects files for the list.
class TFormAddImage : public unicode::TUniForm {
public:
    explicit TFormAddImage(QWidget* owner = nullptr);
    ~TFormAddImage() override;

    /// Shows it with an empty list. Answers no videos only when it is cancelled.
    VideoList Pick();

private:
    std::unique_ptr<Ui_FormAddImage> ui_;
    VideoList videos_;
    std::optional<VideoListEditor> editor_;
};

}  // namespace reelpost::app
