#pragma once

#include "app/project/languages.h"
#include "unicode/controls/form.h"

class Ui_FormSaveProject;

namespace reelpost::app {

/// Asks where to save the project. It closes with OK only when it has a file name.
class TFormSaveProject : public unicode::TUniForm {
public:
    explicit TFormSaveProject(QWidget* owner = nullptr);
    ~TFormSaveProject() override;

    void LoadLanguageTexts(const LanguageTexts& texts);
    /// As typed, but for the blanks around it.
    std::u16string FileName() const;
    bool CopyMedia() const;

private:
    void Browse();

    /// Whether the project may go to `file`: replacing a file that the save dialog did not confirm is asked first.
    bool MayReplace(const std::u16string& file) const;

    std::unique_ptr<Ui_FormSaveProject> ui_;
    /// The file whose replacing the save dialog confirmed.
    std::u16string confirmed_;
};

}  // namespace reelpost::app
