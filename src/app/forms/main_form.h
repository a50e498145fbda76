#pragma once

#include "app/forms/video_list_editor.h"
#include "app/project/languages.h"
#include "app/project/project.h"
#include "app/project/publisher.h"
#include "unicode/controls/form.h"

class Ui_FormMain;

namespace reelpost::app {

struct Dialogs;

/// The main window. It holds the project and the other windows, and routes each command to `app/project`.
class TFormMain : public unicode::TUniForm {
public:
    TFormMain();
    ~TFormMain() override;

    const Project& CurrentProject() const { return project_; }
    /// Publishes into the preview folder and plays the result.
    void RefreshPreview();

protected:
    bool event(QEvent* event) override;
    /// Asks first when the project has changed since it was last opened or saved.
    void closeEvent(QCloseEvent* event) override;

private:
    // main_form_controls.cpp: menus, tool bar and texts.
    void BuildMenus();
    void BuildToolBar();
    void SetUpThumbnailViews();
    /// Makes a menu item or button run a command.
    void Bind(unicode::ActionClient& client, std::function<void()> command);
    /// Gives a control a caption or a hint that follows the language.
    void Translate(unicode::ActionClient& client, std::u16string_view english, std::u16string_view suffix = {});
    void TranslateHint(unicode::ActionClient& client, std::u16string_view english);
    void TranslateControls();
    void LoadLanguageTexts(const LanguageTexts& texts);
    void ChangeLanguage(const std::u16string& language);

    // main_form.cpp: the commands.
    void ConnectControls();
    void FormActivate();
    void LoadStyles();
    void SetProject(Project project);
    void ShowStyle();
    void SwitchStyle(int index);
    void AddVideos(const VideoList& videos);
    void ShowVideoItem(const TVideoItem& video);
    void ClearVideoItem();
    void ShowPoster(const std::u16string& file);
    void UpdateFileOption();
    void NewProject();
    void OpenProject();
    void SaveProjectAs();
    void Publish();
    void ShowResult();
    void CenterPreview();
    /// Runs long work. Windows stay painted meanwhile, but no other command starts.
    void Generate(const std::function<void(const ProgressHandler&)>& work);

    std::unique_ptr<Ui_FormMain> ui_;
    Project project_;
    /// As last opened, saved or begun, to tell whether closing loses anything.
    Project saved_project_;
    std::optional<VideoListEditor> video_list_;
    Publication last_publication_;
    /// The videos that the preview's play list lacks, and why.
    std::u16string preview_left_out_;
    std::unique_ptr<Dialogs> dialogs_;
    std::vector<std::function<void(const LanguageTexts&)>> translations_;

    bool first_activate_ = true;
    bool first_paint_ = true;
    /// Set while the video panel is filled, so that it does not write back.
    bool updating_item_ = false;
    bool generating_ = false;
    /// A preview was asked for during a generation.
    bool preview_pending_ = false;
    /// The video that the next preview starts with, by its place in the list, when not the first.
    std::optional<size_t> preview_first_video_;
};

}  // namespace reelpost::app
