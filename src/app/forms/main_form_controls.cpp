#include "app/forms/dialogs.h"
#include "app/forms/main_form.h"
#include "app/widgets/icons.h"
#include "ui_main_form.h"

namespace reelpost::app {

namespace {

/// Where the desktop names none, as a bare X11 session does for Save As, the key that the big desktops agree on.
QList<QKeySequence> StandardKeys(std::initializer_list<QKeySequence::StandardKey> standard_keys) {
    QList<QKeySequence> keys;
    for (QKeySequence::StandardKey key : standard_keys) {
        QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
        if (bindings.isEmpty() && key == QKeySequence::SaveAs)
            bindings = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)};
        for (const QKeySequence& binding : bindings) {
            if (!keys.contains(binding)) keys.push_back(binding);
        }
    }
    return keys;
}

}  // namespace

void TFormMain::Bind(unicode::ActionClient& client, std::function<void()> command) {
    client.OnClick = [this, command = std::move(command)] {
        if (!generating_) command();
    };
}

void TFormMain::Translate(unicode::ActionClient& client, std::u16string_view english, std::u16string_view suffix) {
    translations_.push_back([=, &client](const LanguageTexts& texts) { client.SetCaption(texts(english, suffix)); });
}

void TFormMain::TranslateHint(unicode::ActionClient& client, std::u16string_view english) {
    translations_.push_back([=, &client](const LanguageTexts& texts) { client.SetHint(texts(english)); });
}

void TFormMain::BuildMenus() {
    const auto add = [this](auto& menu, const char* name, std::u16string_view english,
                            std::function<void()> command = {}, std::u16string_view suffix = {},
                            std::initializer_list<QKeySequence::StandardKey> keys = {}) -> auto& {
        unicode::TUniMenuItem& item = menu.Add();
        item.setObjectName(name);
        Translate(item, english, suffix);
        if (command) Bind(item, std::move(command));
        item.setShortcuts(StandardKeys(keys));
        return item;
    };
    const auto page = [](WebPage web_page) { return std::bind_front(OpenPage, web_page); };

    auto& project = add(*ui_->mmMain, "mnuProject", u"Project");
    add(project, "mnuNewProject", u"New Project", [this] { NewProject(); }, {}, {QKeySequence::New});
    add(project, "mnuOpenProject", u"Open Project", [this] { OpenProject(); }, {}, {QKeySequence::Open});
    add(project, "mnuSaveProjectAs", u"Save Project", [this] { SaveProjectAs(); }, {},
        {QKeySequence::Save, QKeySequence::SaveAs});
    project.Add(u"-");
    add(project, "mnuPublish", u"Create Video Player", [this] { Publish(); });
    add(project, "mnuHTML", u"Insert Video Player to Webpage", [this] { ShowResult(); });
    project.Add(u"-");
    add(project, "mnuExit", u"Exit", [this] { close(); }, {}, {QKeySequence::Quit});

    auto& design = add(*ui_->mmMain, "mnuDesign", u"Design");
    add(design, "mnuAddImage", u"Add Video", [this] { AddVideos(dialogs_->picker->Pick()); });

    auto& help = add(*ui_->mmMain, "mnuHelp", u"Help");
    add(help, "mnuUpgrade", u"Checks for Updates", page(WebPage::kUpdateCheck));
    auto& languages = add(help, "mnuLanguages", u"Languages");
    for (const std::u16string& language : InstalledLanguages()) {
        unicode::TUniMenuItem& item = languages.Add(language);
        item.SetHint(language);
        Bind(item, [this, language] { ChangeLanguage(language); });
    }
    add(help, "mnuHelpDoc", u"Help Document", page(WebPage::kHelp), {}, {QKeySequence::HelpContents});
    add(help, "mnuOnlineFaq", u"Support", page(WebPage::kContact));
    add(help, "mnuHomepage", u"Homepage", page(WebPage::kHome));
    add(help, "mnuContactus", u"Contact Us", page(WebPage::kContact));
    help.Add(u"-");
    add(
        help, "mnuAbout", u"About", [this] { dialogs_->about->ShowModal(); }, u" ...");
}

void TFormMain::BuildToolBar() {
    const auto add = [this](const char* name, std::string_view icon, std::u16string_view caption,
                            std::u16string_view hint, std::function<void()> command) {
        unicode::TUniToolButton& button = ui_->ToolBarMain->AddButton();
        button.setObjectName(name);
        button.setIcon(Icon(icon));
        button.setIconSize(ui_->ToolBarMain->iconSize());
        if (caption.empty()) {
            button.setToolButtonStyle(Qt::ToolButtonIconOnly);
        } else {
            Translate(button, caption);
        }
        TranslateHint(button, hint);
        Bind(button, std::move(command));
    };
    add("btnNewProject", "new", {}, u"New Project", [this] { NewProject(); });
    add("btnOpenProject", "open", {}, u"Open Project", [this] { OpenProject(); });
    add("btnSaveProjectAs", "save", {}, u"Save Project", [this] { SaveProjectAs(); });
    add("btnHelpDoc", "help", {}, u"Help Document", [] { OpenPage(WebPage::kHelp); });
    ui_->ToolBarMain->addSeparator();
    add("btnUpgrade", "update", u"Updates", u"Checks for Updates", [] { OpenPage(WebPage::kUpdateCheck); });
    add("btnPreviewNow", "preview", u"Preview", u"Preview", [this] { RefreshPreview(); });
    add("btnPublish", "publish", u"Create Video Player", u"Create Video Player", [this] { Publish(); });
    add("btnHTML", "code", u"Insert to Webpage", u"Insert Video Player to Webpage", [this] { ShowResult(); });
}

void TFormMain::SetUpThumbnailViews() {
    using namespace image;
    ThumbnailSettings chooser;
    chooser.ScrollBars = ssVertical;
    chooser.SelectionColor = clNavy;
    chooser.SelectionWidth = 1;
    chooser.Style = ramsFlat;
    chooser.GridWidth = 1;
    chooser.ThumbWidth = 280;
    chooser.ThumbHeight = 40;
    chooser.HorizBorder = 35;
    chooser.VertBorder = 8;
    ui_->ImageMultiView->Configure(chooser);

    ThumbnailSettings poster;
    poster.ScrollBars = ssNone;
    poster.StoreType = ratThumb;
    poster.Style = ramsFlat;
    poster.DisplayMode = mdSingle;
    poster.PlayLoop = false;
    poster.ThumbnailResampleFilter = rfNone;
    poster.ThumbWidth = 160;
    poster.ThumbHeight = 120;
    poster.UpperGap = poster.BottomGap = 4;
    ui_->ImageMultiViewPreview->Configure(poster);
    ui_->ImageMultiViewPreview->setFocusPolicy(Qt::NoFocus);
}

void TFormMain::TranslateControls() {
    for (const auto& [pages, sheet, icon, english] :
         {std::tuple{ui_->PageControlStyle, ui_->TabStyle, "style", u"Video Player Style"},
          {ui_->PageControlStyle, ui_->TabStyleProperty, "options", u"Style Options"},
          {ui_->PageControlVideo, ui_->TabImage, "video", u"Video"}}) {
        pages->setTabIcon(pages->indexOf(sheet), Icon(icon));
        Translate(*sheet, english);
    }
    for (unicode::TUniBitBtn* button : {ui_->btnPreview, ui_->btnPreview2, ui_->btnPreview3})
        Translate(*button, u"Preview");
    Translate(*ui_->ChkAutoRefresh, u"Auto Refresh");
    Translate(*ui_->BtnAdd, u"Add Video");
    TranslateHint(*ui_->BtnAdd, u"Add Video");
    TranslateHint(*ui_->BtnRemove, u"Remove Video");
    TranslateHint(*ui_->BtnUp, u"Move Up");
    TranslateHint(*ui_->BtnDown, u"Move Down");
    Translate(*ui_->LblConvertVideo, u"How to convert video format?");
    Translate(*ui_->LblImage, u"Poster Image", u":");
    Translate(*ui_->LblTitle, u"Title", u":");
    Translate(*ui_->LblDescription, u"Description", u":");
    Translate(*ui_->BtnBrowse, u"Browse");
    translations_.push_back([this](const LanguageTexts& texts) {
        // New captions keep the width that the user may have given the first column.
        unicode::TUniListView& list = *ui_->LvFile;
        const int file_width = list.Columns().empty() ? 150 : list.columnWidth(0);
        list.SetColumns({{texts(u"File"), file_width}, {texts(u"Folder"), unicode::TUniListColumn::kFill}});
    });
}

void TFormMain::LoadLanguageTexts(const LanguageTexts& texts) {
    for (const auto& translate : translations_) translate(texts);
}

void TFormMain::ChangeLanguage(const std::u16string& language) {
    const Path file = LanguageFileOf(language);
    SaveLanguageChoice(file);
    const LanguageTexts texts(file);
    LoadLanguageTexts(texts);
    // A window not built yet takes the chosen language when it is.
    const auto translate = [&](auto& window) {
        if (auto* built = window.IfBuilt()) built->LoadLanguageTexts(texts);
    };
    translate(dialogs_->publish);
    translate(dialogs_->processing);
    translate(dialogs_->about);
    translate(dialogs_->save_project);
}

}  // namespace reelpost::app
