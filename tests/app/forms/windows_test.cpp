#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "app/forms/dialogs.h"
#include "app/forms/main_form.h"
#include "app/grid/property_tree.h"
#include "app/project/project_file.h"
#include "app/project/settings.h"
#include "app/project/web_links.h"
#include "app/widgets/format_text_form.h"
#include "app/widgets/input_text_form.h"
#include "image/views/thumbnails/image_multi_view.h"
#include "platform/base/scope_exit.h"
#include "platform/base/text.h"
#include "platform/flash/shockwave_flash.h"
#include "platform/flash/web_engine.h"
#include "platform/gui/message_box.h"
#include "support/dark_palette.h"
#include "support/temp_folder.h"
#include "support/user_input.h"
#include "tree/view/accessible_tree.h"
#include "unicode/controls/combo_box.h"
#include "unicode/controls/label.h"
#include "unicode/controls/list_view.h"
#include "unicode/controls/memo.h"

namespace reelpost::app {
namespace {

/// Every window, as the program makes it.
struct WindowCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};

template <typename Form>
WindowCase Window(const char* name) {
    return {name, [] { return std::make_unique<Form>(); }};
}

const WindowCase kWindows[] = {
    Window<TFormMain>("main"),
    {"main-options",
     [] {
         auto main = std::make_unique<TFormMain>();
         auto& pages = *main->findChild<QTabWidget*>("PageControlStyle");
         pages.setCurrentWidget(main->findChild<QWidget*>("TabStyleProperty"));
         auto& grid = *main->findChild<TLazyPropertyTree*>("VPTStyle");
         // A colour field, so that its editor shows too.
         grid.ExpandAll(nullptr);
         for (tree::PLazyNode node = grid.GetFirstNode(); node != nullptr; node = grid.GetNextNode(node)) {
             if (const TField* field = grid.NodeField(node); field && field->FieldType == TFieldType::kColor) {
                 grid.SetNodeSelected(node, true);
                 grid.MoveFocusTo(node);
                 break;
             }
         }
         return main;
     }},
    Window<TFormPublish>("publish"),
    Window<TFormProcessing>("processing"),
    {"result",
     [] {
         auto result = std::make_unique<TFormResult>();
         result->Fill({});
         return result;
     }},
    Window<TFormAbout>("about"),
    Window<TFormFlashCheck>("flash-check"),
    Window<TFormSaveProject>("save-project"),
    Window<TFormAddImage>("picker"),
    Window<TFormInputText>("text-input"),
    Window<TFormAddFormatText>("format-text"),
    Window<TFormBackground>("background"),
    Window<TFormWeblink>("web-link"),
    Window<TFormConvertProcessing>("convert-processing"),
    Window<TFormPreview>("preview"),
};

bool Shows(const QWidget& control, const QWidget& window) {
    return control.isVisibleTo(&window) && !control.size().isEmpty();
}

/// What a control needs to show all of its text.
QSize NeededSize(const QWidget& control) {
    if (const auto* label = qobject_cast<const QLabel*>(&control); label != nullptr && label->wordWrap())
        return {0, label->heightForWidth(label->width())};
    // Small arrows and glyphs may sit in less room than their style would give them.
    const auto* button = qobject_cast<const QAbstractButton*>(&control);
    if (qobject_cast<const QLabel*>(&control) || qobject_cast<const QGroupBox*>(&control) ||
        (button != nullptr && !button->text().isEmpty()))
        return control.minimumSizeHint();
    return {};
}

/// The controls that lie partly outside the window, or are too small for their text.
std::vector<std::string> ClippedControls(const QWidget& window) {
    std::vector<std::string> clipped;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (!Shows(*control, window) || control->isWindow()) continue;
        const QRect place(control->mapTo(&window, QPoint()), control->size());
        const QSize needed = NeededSize(*control);
        const bool outside = !window.rect().contains(place);
        const bool too_small = control->width() < needed.width() || control->height() < needed.height();
        if (outside || too_small) {
            std::ostringstream line;
            line << (control->objectName().isEmpty() ? control->metaObject()->className()
                                                     : control->objectName().toStdString())
                 << " at " << place.x() << "," << place.y() << " is " << control->width() << "x" << control->height()
                 << ", needs " << needed.width() << "x" << needed.height();
            clipped.push_back(line.str());
        }
    }
    return clipped;
}

/// The main window makes its working folders in the user's documents.
void UseTemporaryHome() {
    static const test::TempFolder home;
    qputenv("HOME", QByteArray::fromStdString(home.Root().native()));
    qputenv("XDG_DOCUMENTS_DIR", QByteArray::fromStdString((home.Root() / "Documents").native()));
    WriteRegBool(kShowDialogSetting, false);
}

class Windows : public testing::TestWithParam<std::u16string_view> {
protected:
    static void SetUpTestSuite() { UseTemporaryHome(); }

    void SetUp() override {
        SaveLanguageChoice(LanguageFileOf(GetParam()));
        WriteRegBool(kShowDialogSetting, false);
    }

    /// Shows the window at its own size, the main window filling the screen as it starts.
    static void Show(QWidget& window, std::string_view name, std::string_view look = {}) {
        if (name == "main") {
            window.showMaximized();
        } else {
            window.show();
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
        QTest::qWait(50);
        // To look at them: REELPOST_WINDOW_SHOTS=folder
        if (const QString folder = qEnvironmentVariable("REELPOST_WINDOW_SHOTS"); !folder.isEmpty()) {
            window.grab().save(QStringLiteral("%1/%2-%3.png")
                                   .arg(folder, QString::fromUtf8(name.data(), name.size()),
                                        QString::fromStdU16String(std::u16string(GetParam())) +
                                            QString::fromUtf8(look.data(), look.size())));
        }
    }
};

TEST_P(Windows, ShowEveryTextWholeAndFitTheScreen) {
    for (const WindowCase& window_case : kWindows) {
        SCOPED_TRACE(window_case.name);
        const std::unique_ptr<QWidget> window = window_case.make();
        Show(*window, window_case.name);
        const QRect screen = window->screen()->availableGeometry();
        EXPECT_LE(window->minimumSizeHint().width(), screen.width());
        EXPECT_LE(window->minimumSizeHint().height(), screen.height());
        // Scaling may round a maximised window up by a pixel.
        const QRect place = window->geometry();
        EXPECT_TRUE(screen.adjusted(0, 0, 1, 1).contains(place))
            << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
        EXPECT_THAT(ClippedControls(*window), testing::IsEmpty());
    }
}

/// How far apart two colours are to the eye, from 1 (the same) to 21 (black on white).
double Contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& color) {
        const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
    };
    const auto [dark, light] = std::minmax(luminance(a), luminance(b));
    return (light + 0.05) / (dark + 0.05);
}

TEST_P(Windows, KeepTheirTextsReadableOnADarkPalette) {
    const QPalette light = QApplication::palette();
    QApplication::setPalette(test::DarkPalette());
    for (const WindowCase& window_case : kWindows) {
        SCOPED_TRACE(window_case.name);
        const std::unique_ptr<QWidget> window = window_case.make();
        Show(*window, window_case.name, "-dark");
        for (const QWidget* control : window->findChildren<QWidget*>()) {
            if (!Shows(*control, *window) || !control->isEnabled()) continue;
            const QPalette& colors = control->palette();
            EXPECT_GE(Contrast(colors.color(control->foregroundRole()), colors.color(control->backgroundRole())), 4.5)
                << control->objectName().toStdString() << " " << control->metaObject()->className();
        }
    }
    QApplication::setPalette(light);
}

INSTANTIATE_TEST_SUITE_P(Languages, Windows, testing::Values(u"English", u"German", u"Japanese"), [](const auto& info) {
    return QString::fromStdU16String(std::u16string(info.param)).toStdString();
});

/// Answers the next modal window of that kind, as soon as it is there.
template <typename Window>
void AnswerWhenAsked(std::function<void(Window&)> answer) {
    QTimer::singleShot(10, [answer = std::move(answer)]() mutable {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (window == nullptr) return AnswerWhenAsked<Window>(std::move(answer));
        answer(*window);
    });
}

/// Answers the next file dialog with the file, or cancels it for none.
void ChooseFileWhenAsked(const Path& file) {
    AnswerWhenAsked<QFileDialog>([file](QFileDialog& dialog) {
        if (file.empty()) return dialog.reject();
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(file.native()));
        static_cast<QDialog&>(dialog).accept();
    });
}

TEST_P(Windows, MainWindowKeepsAPosterOnCancelClearsItOnRequestAndForgetsItInANewProject) {
    const test::TempFolder folder;
    Project project;
    for (const char* name : {"a.mp4", "b.mp4"}) {
        TVideoItem video;
        video.File = ToUtf16(folder.Write(name, "").native());
        video.Poster = ToUtf16((folder / (std::string(name) + ".png")).native());
        project.Videos.push_back(video);
    }
    for (const char* name : {"a.mp4.png", "b.mp4.png", "other.png"})
        QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString((folder / name).native()));
    ASSERT_THAT(SaveProjectFile(project, folder / "two.qrl", false), testing::IsEmpty());

    TFormMain window;
    window.show();
    ChooseFileWhenAsked(folder / "two.qrl");
    window.findChild<QAbstractButton*>("btnOpenProject")->click();
    auto& poster = *window.findChild<QLineEdit*>("EditImage");
    const auto& videos = window.CurrentProject().Videos;
    ASSERT_EQ(poster.text().toStdU16String(), videos.at(1).Poster);

    ChooseFileWhenAsked({});
    window.findChild<QAbstractButton*>("BtnBrowse")->click();
    EXPECT_EQ(poster.text().toStdU16String(), project.Videos[1].Poster);
    EXPECT_EQ(videos.at(1).Poster, project.Videos[1].Poster);
    ChooseFileWhenAsked(folder / "other.png");
    window.findChild<QAbstractButton*>("BtnBrowse")->click();
    EXPECT_EQ(videos.at(1).Poster, ToUtf16((folder / "other.png").native()));
    // The field's clear button takes it away.
    const auto clear_button = [&]() -> QToolButton* {
        for (QToolButton* button : poster.findChildren<QToolButton*>()) {
            if (button->isVisible()) return button;
        }
        return nullptr;
    };
    const auto& poster_view = *window.findChild<image::TImageMultiView*>("ImageMultiViewPreview");
    ASSERT_EQ(poster_view.ImageCount(), 1);
    ASSERT_NE(clear_button(), nullptr);
    clear_button()->click();
    EXPECT_EQ(videos.at(1).Poster, u"");
    EXPECT_EQ(poster.text(), "");
    EXPECT_EQ(poster_view.ImageCount(), 0);
    EXPECT_EQ(clear_button(), nullptr);
    EXPECT_EQ(videos.at(0).Poster, project.Videos[0].Poster);

    // It cannot be typed into, and it does not look as if it could.
    const auto& title = *window.findChild<QLineEdit*>("EditTitle");
    EXPECT_TRUE(poster.isReadOnly());
    EXPECT_EQ(poster.palette().color(QPalette::Base), poster.palette().color(QPalette::Window));
    EXPECT_NE(poster.palette().color(QPalette::Base), title.palette().color(QPalette::Base));

    const ScopedMessageHandler confirm([](const MessageRequest&) { return mrYes; });
    AnswerWhenAsked<unicode::TUniForm>([](unicode::TUniForm& picker) { picker.SetModalResult(mrCancel); });
    window.findChild<QAbstractButton*>("btnNewProject")->click();
    EXPECT_TRUE(window.CurrentProject().Videos.empty());
    EXPECT_EQ(poster.text(), "");
    EXPECT_EQ(title.text(), "");
}

TEST_P(Windows, MainWindowNamesTheListsColumnsInTheChosenLanguage) {
    SaveLanguageChoice(LanguageFileOf(u"English"));
    TFormMain window;
    window.show();
    const auto& list = *window.findChild<unicode::TUniListView*>("LvFile");
    const auto headers = [&] {
        std::vector<std::u16string> captions;
        for (const unicode::TUniListColumn& column : list.Columns()) captions.push_back(column.Caption);
        return captions;
    };
    ASSERT_THAT(headers(), testing::ElementsAre(u"File", u"Folder"));
    window.findChild<QTreeView*>("LvFile")->setColumnWidth(0, 240);

    QAction* language = nullptr;
    for (QAction* item : window.findChild<QAction*>("mnuLanguages")->menu()->actions()) {
        if (item->text().toStdU16String() == GetParam()) language = item;
    }
    ASSERT_NE(language, nullptr);
    language->trigger();
    const LanguageTexts texts(LanguageFileOf(GetParam()));
    EXPECT_THAT(headers(), testing::ElementsAre(texts(u"File"), texts(u"Folder")));
    if (GetParam() == u"German") {
        EXPECT_THAT(headers(), testing::ElementsAre(u"Datei", u"Ordner"));
    }
    EXPECT_EQ(window.findChild<QTreeView*>("LvFile")->columnWidth(0), 240);
}

/// The title of the modal window that the command opens, which is then closed.
std::u16string TitleOfModalWindow(QAction& command) {
    std::u16string title;
    AnswerWhenAsked<unicode::TUniForm>([&title](unicode::TUniForm& window) {
        title = window.windowTitle().toStdU16String();
        window.SetModalResult(mrCancel);
    });
    command.trigger();
    return title;
}

TEST_P(Windows, MainWindowsDialogsTakeTheChosenLanguageWhetherShownBeforeOrNot) {
    SaveLanguageChoice(LanguageFileOf(u"English"));
    TFormMain window;
    window.show();
    const auto command = [&](const char* name) -> QAction& { return *window.findChild<QAction*>(name); };
    ASSERT_EQ(TitleOfModalWindow(command("mnuAbout")), u"About");

    for (QAction* item : command("mnuLanguages").menu()->actions()) {
        if (item->text().toStdU16String() == GetParam()) item->trigger();
    }
    const LanguageTexts texts(LanguageFileOf(GetParam()));
    EXPECT_EQ(TitleOfModalWindow(command("mnuAbout")), texts(u"About"));
    EXPECT_EQ(TitleOfModalWindow(command("mnuSaveProjectAs")), texts(u"Save Project"));
    if (GetParam() == u"German") {
        EXPECT_NE(texts(u"Save Project"), u"Save Project");
    }
}

TEST_P(Windows, MainWindowGivesTheCommonCommandsTheirStandardKeys) {
    TFormMain window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    using Keys = std::vector<QKeySequence::StandardKey>;
    for (const auto& [name, keys] : {std::pair{"mnuNewProject", Keys{QKeySequence::New}},
                                     {"mnuOpenProject", Keys{QKeySequence::Open}},
                                     {"mnuSaveProjectAs", Keys{QKeySequence::Save, QKeySequence::SaveAs}},
                                     {"mnuExit", Keys{QKeySequence::Quit}},
                                     {"mnuHelpDoc", Keys{QKeySequence::HelpContents}}}) {
        SCOPED_TRACE(name);
        const QAction& item = *window.findChild<QAction*>(name);
        EXPECT_FALSE(item.shortcut().isEmpty());
        for (QKeySequence::StandardKey key : keys) {
            for (const QKeySequence& binding : QKeySequence::keyBindings(key))
                EXPECT_TRUE(item.shortcuts().contains(binding));
        }
    }
    std::u16string asked;
    const ScopedMessageHandler refuse([&](const MessageRequest& request) {
        asked = request.text;
        return mrNo;
    });
    QTest::keySequence(&window, QKeySequence(QKeySequence::New));
    EXPECT_EQ(asked, u"Are you sure to start up a new project?");

    // Saving has the key that every program saves with.
    std::u16string title;
    AnswerWhenAsked<unicode::TUniForm>([&title](unicode::TUniForm& dialog) {
        title = dialog.windowTitle().toStdU16String();
        dialog.SetModalResult(mrCancel);
    });
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(title, LanguageTexts(LanguageFileOf(GetParam()))(u"Save Project"));
}

TEST(MainWindow, ShowsTheStyleOfAnOpenedProjectInTheBoxAndTheChooser) {
    UseTemporaryHome();
    const test::TempFolder folder;
    ASSERT_THAT(SaveProjectFile(Project(), folder / "first.qrl", false), testing::IsEmpty());

    TFormMain window;
    window.show();
    auto& box = *window.findChild<unicode::TUniComboBox*>("CmbStyle");
    const auto& chooser = *window.findChild<image::TImageMultiView*>("ImageMultiView");
    QTest::keyClick(&box, Qt::Key_Down);
    ASSERT_EQ(window.CurrentProject().StyleIndex, 1);
    ASSERT_EQ(chooser.SelectedImage(), 1);

    ChooseFileWhenAsked(folder / "first.qrl");
    window.findChild<QAbstractButton*>("btnOpenProject")->click();
    EXPECT_EQ(window.CurrentProject().StyleIndex, 0);
    EXPECT_EQ(box.ItemIndex(), 0);
    EXPECT_EQ(chooser.SelectedImage(), 0);
}

TEST(MainWindow, AsksBeforeClosingWithChangesAndBeforeReplacingATypedProject) {
    UseTemporaryHome();
    const test::TempFolder folder;
    Project project;
    project.Videos.push_back(
        InitVideoItem(ToUtf16(folder.Write("a.mp4", std::string("\0\0\0\024ftypisom", 12)).native())));
    ASSERT_THAT(SaveProjectFile(project, folder / "eight.qrl", false), testing::IsEmpty());
    const std::string saved = folder.Read("eight.qrl");
    std::vector<std::string> asked;
    MessageRequest last;
    TModalResult answer = mrNo;
    const ScopedMessageHandler answering([&](const MessageRequest& request) {
        asked.push_back(ToUtf8(request.text));
        last = request;
        return answer;
    });

    TFormMain window;
    window.show();
    ChooseFileWhenAsked(folder / "eight.qrl");
    window.findChild<QAbstractButton*>("btnOpenProject")->click();
    // Opened and not changed since: nothing to lose.
    EXPECT_TRUE(window.close());
    EXPECT_THAT(asked, testing::IsEmpty());

    window.show();
    QTest::keyClicks(window.findChild<QLineEdit*>("EditTitle"), "x");
    EXPECT_FALSE(window.close());
    // Asked as New Project asks.
    ASSERT_THAT(asked, testing::ElementsAre("Are you sure to exit without saving the project?"));
    EXPECT_EQ(last.type, mtInformation);
    EXPECT_THAT(last.buttons, testing::ElementsAre(mrYes, mrNo, mrCancel));
    EXPECT_TRUE(window.isVisible());

    // A typed name of a file that exists is asked about; the one that the save dialog confirmed is not.
    const auto save_as = [&](const Path& file, std::function<void(unicode::TUniForm&)> then) {
        AnswerWhenAsked<unicode::TUniForm>([&, file, then](unicode::TUniForm& dialog) {
            dialog.findChild<QLineEdit*>("EditFile")->setText(QString::fromStdString(file.native()));
            dialog.findChild<QAbstractButton*>("BtnOk")->click();
            then(dialog);
        });
        window.findChild<QAbstractButton*>("btnSaveProjectAs")->click();
    };
    asked.clear();
    save_as(folder / "eight.qrl", [&](unicode::TUniForm& dialog) {
        EXPECT_TRUE(dialog.isVisible());
        dialog.SetModalResult(mrCancel);
    });
    ASSERT_THAT(asked, testing::ElementsAre(testing::HasSubstr("eight.qrl\" already exists.")));
    EXPECT_EQ(folder.Read("eight.qrl"), saved);
    answer = mrYes;
    save_as(folder / "eight.qrl", [](unicode::TUniForm&) {});
    EXPECT_THAT(folder.Read("eight.qrl"), testing::HasSubstr("StrTitle=\"ax\""));
    asked.clear();
    save_as(folder / "new.qrl", [](unicode::TUniForm&) {});
    EXPECT_TRUE(std::filesystem::exists(folder / "new.qrl"));
    EXPECT_TRUE(window.close());
    EXPECT_THAT(asked, testing::IsEmpty());
}

TEST(PublishDialog, RefusesASubfolderOutsideThePlayersFolder) {
    std::string asked;
    const ScopedMessageHandler answering([&](const MessageRequest& request) {
        asked = ToUtf8(request.text);
        return mrOk;
    });
    TFormPublish dialog;
    dialog.show();
    dialog.findChild<QLineEdit*>("EditSubfolder")->setText("../escaped");
    dialog.findChild<QAbstractButton*>("BtnOk")->click();
    EXPECT_THAT(asked, testing::HasSubstr("lies outside the player's folder"));
    EXPECT_EQ(dialog.ModalResult(), mrNone);
    asked.clear();
    dialog.findChild<QLineEdit*>("EditSubfolder")->setText("media/videos");
    dialog.findChild<QAbstractButton*>("BtnOk")->click();
    EXPECT_EQ(asked, "");
    EXPECT_EQ(dialog.ModalResult(), mrOk);
}

TEST(MainWindow, StartsThePlayersEngineOnceItHasBeenPainted) {
    if (!IsFlashAvailable()) GTEST_SKIP() << "The player cannot start here";
    UseTemporaryHome();
    TFormMain window;
    // The engine's view is the control's only widget besides the label of its remarks.
    const auto& flash = *window.findChild<TShockwaveFlash*>("FlashStyle");
    const auto engine_started = [&] {
        return std::ranges::any_of(flash.findChildren<QWidget*>(),
                                   [](QWidget* child) { return qobject_cast<QLabel*>(child) == nullptr; });
    };
    EXPECT_FALSE(engine_started()) << "before the window was shown";
    window.show();
    EXPECT_TRUE(QTest::qWaitFor(engine_started, 60'000));
}

/// Runs a true event loop: the preview's page waits for this thread in every frame, and `QTest::qWaitFor` sleeps.
bool Eventually(const std::function<bool()>& condition) {
    for (const QDeadlineTimer deadline(90'000); !deadline.hasExpired();) {
        if (condition()) return true;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return false;
}

/// Asks what a screen reader asks of an object that gets the focus: its name, role, state and those of its children.
/// The web engine's objects carry no type information, which the sanitizer's check of virtual calls would need.
__attribute__((no_sanitize("vptr"))) void ReadAloud(QAccessibleInterface* object, int depth = 0) {
    if (object == nullptr || !object->isValid() || depth > 8) return;
    (void)object->text(QAccessible::Name);
    (void)object->role();
    (void)object->state();
    for (int i = 0; i < std::min(object->childCount(), 40); ++i) ReadAloud(object->child(i), depth + 1);
}

bool Takes(const QWidget& control, Qt::FocusPolicy policy) {
    return (control.focusPolicy() & policy) == policy && control.isVisible() && control.isEnabled();
}

/// Presses Tab from control to control until the focus comes round again, and reads each one aloud; answers where
/// the focus went, the control where it came round last. A page in a web view keeps every key, Tab too, so the focus
/// leaves it for the next control as a click there would take it.
std::vector<QWidget*> TabThrough(QWidget& window) {
    std::vector<QWidget*> reached;
    for (QWidget* focus = QApplication::focusWidget(); focus != nullptr && focus->window() == &window;
         focus = QApplication::focusWidget()) {
        const bool came_round = std::ranges::find(reached, focus) != reached.end();
        reached.push_back(focus);
        ReadAloud(QAccessible::queryAccessibleInterface(focus));
        if (came_round) break;
        QTest::keyClick(focus, Qt::Key_Tab);
        if (QApplication::focusWidget() != focus) continue;
        QWidget* next = focus->nextInFocusChain();
        while (next != focus && (!Takes(*next, Qt::TabFocus) || focus->isAncestorOf(next)))
            next = next->nextInFocusChain();
        next->setFocus(Qt::TabFocusReason);
    }
    return reached;
}

/// Makes a video in H.264 with ffmpeg, from these arguments.
Path MakeVideo(const test::TempFolder& folder, const std::string& name, std::vector<std::string> input,
               int seconds = 4) {
    const Path video = folder / name;
    input.insert(input.begin(), {"ffmpeg", "-v", "error", "-y"});
    input.insert(input.end(), {"-t", std::to_string(seconds), "-c:v", "libx264", video});
    test::OutputOf(input);
    return video;
}

/// Opens a project that lists these videos.
void OpenVideos(TFormMain& window, const test::TempFolder& folder, const std::vector<Path>& videos) {
    Project project;
    for (const Path& video : videos) project.Videos.push_back(InitVideoItem(ToUtf16(video.native())));
    ASSERT_THAT(SaveProjectFile(project, folder / "videos.qrl", false), testing::IsEmpty());
    ChooseFileWhenAsked(folder / "videos.qrl");
    window.findChild<QAbstractButton*>("btnOpenProject")->click();
}

void OpenVideo(TFormMain& window, const test::TempFolder& folder, const std::string& name,
               const std::vector<std::string>& input) {
    OpenVideos(window, folder, {MakeVideo(folder, name, input)});
}

/// The colour that the display shows at a point of the control.
QColor ScreenColor(const QWidget& control, QPoint point) {
    const QPoint place = control.mapToGlobal(point);
    return control.screen()->grabWindow(0, place.x(), place.y(), 1, 1).toImage().pixelColor(0, 0);
}

bool IsNear(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())}) < 60;
}

/// The main window with the preview's engine, shown and active.
class PreviewWindow : public testing::Test {
protected:
    static void SetUpTestSuite() { UseTemporaryHome(); }

    void SetUp() override {
        if (!IsFlashAvailable()) GTEST_SKIP() << "The player cannot start here";
        test::Activate(window);
    }

    /// The line over the player, when it shows one.
    const QLabel* Remark() const {
        for (const QLabel* label : flash.findChildren<QLabel*>()) {
            if (label->isVisible()) return label;
        }
        return nullptr;
    }

    const test::TempFolder folder;
    TFormMain window;
    const TShockwaveFlash& flash = *window.findChild<TShockwaveFlash*>("FlashStyle");
};

TEST_F(PreviewWindow, LetsAScreenReaderFollowTheFocusIntoThePlayingPreviewAndThroughEveryWindow) {
    // The program's start-up does so, and a screen reader's bus makes accessibility active (see the test's set-up).
    tree::InstallTableAccessibility();
    ASSERT_TRUE(Eventually(QAccessible::isActive));
    OpenVideo(window, folder, "red.mp4", {"-f", "lavfi", "-i", "color=red:320x180:d=4", "-pix_fmt", "yuv420p"});
    ASSERT_TRUE(Eventually([&] { return IsNear(ScreenColor(flash, {100, 100}), Qt::red); }));

    test::MoveRealPointer(flash.mapToGlobal(QPoint(100, 100)), {"click", "1"});
    ASSERT_TRUE(Eventually([&] { return flash.isAncestorOf(QApplication::focusWidget()); }));
    // The page keeps Tab, and Ctrl+Tab leaves it.
    test::OutputOf({"xdotool", "key", "ctrl+Tab"});
    ASSERT_TRUE(Eventually([&] { return !flash.isAncestorOf(QApplication::focusWidget()); }));
    std::vector<QWidget*> reached = TabThrough(window);
    EXPECT_TRUE(std::ranges::any_of(reached, [&](QWidget* control) { return flash.isAncestorOf(control); }))
        << "Tab comes round to it";
    // Then the other page of the style's controls, with the grid.
    auto& pages = *window.findChild<QTabWidget*>("PageControlStyle");
    pages.setCurrentWidget(window.findChild<QWidget*>("TabStyleProperty"));
    pages.tabBar()->setFocus(Qt::TabFocusReason);
    std::ranges::copy(TabThrough(window), std::back_inserter(reached));
    const auto& grid = *window.findChild<TLazyPropertyTree*>("VPTStyle");
    EXPECT_NE(std::ranges::find(reached, &grid), reached.end());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(const_cast<TLazyPropertyTree*>(&grid)), grid.ClientAccessible());
    EXPECT_NE(grid.ClientAccessible(), nullptr);

    for (const WindowCase& window_case : kWindows) {
        if (std::string_view(window_case.name).starts_with("main")) continue;
        SCOPED_TRACE(window_case.name);
        const std::unique_ptr<QWidget> dialog = window_case.make();
        // Progress windows take no focus, and a screen reader reads them as they come.
        if (dialog->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
            ReadAloud(QAccessible::queryAccessibleInterface(dialog.get()));
            continue;
        }
        test::Activate(*dialog);
        ReadAloud(QAccessible::queryAccessibleInterface(dialog.get()));
        const QList<QWidget*> controls = dialog->findChildren<QWidget*>();
        const auto first =
            std::ranges::find_if(controls, [](QWidget* control) { return Takes(*control, Qt::TabFocus); });
        if (first == controls.end()) continue;
        if (QApplication::focusWidget() == nullptr) (*first)->setFocus(Qt::TabFocusReason);
        EXPECT_GE(TabThrough(*dialog).size(), 2);
    }
}

TEST_F(PreviewWindow, SaysInThePreviewWhyAVideoCannotBeShownThere) {
    const auto remark = [&] { return Remark(); };
    // Pictures made from RGB come out of ffmpeg in 4:4:4, which browsers play and the preview cannot.
    OpenVideo(window, folder, "colours.mp4", {"-f", "lavfi", "-i", "testsrc"});
    ASSERT_TRUE(Eventually([&] { return remark() != nullptr; }));
    EXPECT_THAT(remark()->text().toStdString(),
                testing::AllOf(testing::StartsWith("The preview cannot show this video: colours.mp4."),
                               testing::HasSubstr("High 4:4:4 Predictive in yuv444p")));
    EXPECT_TRUE(flash.rect().contains(remark()->geometry()));
    // It covers the top of the player, whose play list starts there: a click goes through to the player.
    ASSERT_FALSE(flash.isAncestorOf(QApplication::focusWidget()));
    test::MoveRealPointer(remark()->mapToGlobal(remark()->rect().center()), {"click", "1"});
    EXPECT_TRUE(Eventually([&] { return flash.isAncestorOf(QApplication::focusWidget()); }));

    OpenVideo(window, folder, "colours.mp4", {"-f", "lavfi", "-i", "testsrc", "-pix_fmt", "yuv420p"});
    EXPECT_TRUE(Eventually([&] { return remark() == nullptr; }));
}

TEST_F(PreviewWindow, GoesOnFromAVideoItCannotShowToTheNextAndSaysWhatItLeftOut) {
    // One that is gone, one in 4:4:4, which the preview cannot show; auto switch is on in the style as it comes.
    Project project;
    for (const Path& video :
         {folder / "gone.mp4", MakeVideo(folder, "colours.mp4", {"-f", "lavfi", "-i", "testsrc"}),
          MakeVideo(folder, "red.mp4", {"-f", "lavfi", "-i", "color=red:320x180", "-pix_fmt", "yuv420p"}, 2),
          MakeVideo(folder, "blue.mp4", {"-f", "lavfi", "-i", "color=blue:320x180", "-pix_fmt", "yuv420p"}, 60)})
        project.Videos.push_back(InitVideoItem(ToUtf16(video.native())));
    ASSERT_THAT(SaveProjectFile(project, folder / "videos.qrl", false), testing::SizeIs(1));
    TShockwaveFlash& control = *window.findChild<TShockwaveFlash*>("FlashStyle");
    control.RemarkReadingTime = std::chrono::hours(1);
    ChooseFileWhenAsked(folder / "videos.qrl");
    window.findChild<QAbstractButton*>("btnOpenProject")->click();
    // What the play list left out stays said when a video in it cannot be shown.
    ASSERT_TRUE(Eventually([&] { return Remark() != nullptr && Remark()->text().contains("colours.mp4"); }));
    EXPECT_THAT(Remark()->text().toStdString(),
                testing::StartsWith("The preview cannot show this video: gone.mp4. The file is missing.\n"
                                    "The preview cannot show this video: colours.mp4. "));
    // Until it has been there long enough to be read, the next video leaves it.
    EXPECT_TRUE(Eventually([&] { return IsNear(ScreenColor(flash, {100, 100}), Qt::red); }));
    EXPECT_NE(Remark(), nullptr);
    // After that, once another video plays, what was said of the ones before goes.
    control.RemarkReadingTime = {};
    EXPECT_TRUE(Eventually([&] { return IsNear(ScreenColor(flash, {100, 100}), Qt::blue); }));
    EXPECT_TRUE(Eventually([&] { return Remark() == nullptr; }));
}

TEST(MainWindow, NamesTheAddressOfHelpAndUpdatesWhenNoBrowserStarts) {
    UseTemporaryHome();
    SaveLanguageChoice(LanguageFileOf(u"German"));
    const ScopeExit english([] { SaveLanguageChoice(LanguageFileOf(u"English")); });
    const test::TempFolder folder;
    // The desktop's opener, which notes each address and ends as told: 3 for no browser that starts, as for root.
    const auto use_opener = [&](int status) {
        const Path opener = folder.Write("bin/xdg-open", "#!/bin/sh\necho \"$1\" >>\"" + (folder / "asked").native() +
                                                             "\"\nexit " + std::to_string(status) + "\n");
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    };
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString((folder / "bin").native()) + ":" + path);
    const ScopeExit restore([&] { qputenv("PATH", path); });
    std::vector<std::string> messages;
    const ScopedMessageHandler answer([&](const MessageRequest& request) {
        messages.push_back(ToUtf8(request.text));
        return mrOk;
    });
    const auto opened = [] { return qApp->findChildren<QProcess*>().isEmpty(); };

    TFormMain window;
    test::Activate(window);
    use_opener(3);
    QTest::keySequence(&window, QKeySequence(QKeySequence::HelpContents));
    ASSERT_TRUE(Eventually([&] { return messages.size() == 1; }));
    EXPECT_THAT(messages[0], testing::AllOf(testing::StartsWith("Es konnte kein Webbrowser gestartet werden."),
                                            testing::HasSubstr(ToUtf8(PageAddress(WebPage::kHelp)))));
    window.findChild<QAbstractButton*>("btnUpgrade")->click();
    ASSERT_TRUE(Eventually([&] { return messages.size() == 2; }));
    EXPECT_THAT(messages[1], testing::HasSubstr(ToUtf8(PageAddress(WebPage::kUpdateCheck))));

    use_opener(0);
    window.findChild<QAbstractButton*>("btnHelpDoc")->click();
    ASSERT_TRUE(Eventually(opened));
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(folder.Read("asked"), ToUtf8(PageLink(WebPage::kHelp) + u"\n" + PageLink(WebPage::kUpdateCheck) + u"\n" +
                                           PageLink(WebPage::kHelp) + u"\n"));

    // Without a desktop the opener waits for the browser that it started. Closing the program ends the opener and
    // says nothing; the browser goes on, and still writes its output.
    const Path opener = folder.Write(
        "bin/xdg-open", "#!/bin/sh\ncd \"" + folder.Root().native() +
                            "\"\n(while [ ! -e closed ]; do sleep 0.05; done; echo out; echo err >&2; echo >alive) &\n"
                            ": >started\nwait\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    window.findChild<QAbstractButton*>("btnHelpDoc")->click();
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(folder / "started"); }));
    qDeleteAll(qApp->findChildren<QProcess*>());
    folder.Write("closed", "");
    EXPECT_TRUE(Eventually([&] { return std::filesystem::exists(folder / "alive"); }));
    EXPECT_EQ(messages.size(), 2);
}

TEST(MainWindow, CreatesAPlayerWithoutVideosAndSaysThatItsPlayListIsEmpty) {
    UseTemporaryHome();
    const test::TempFolder folder;
    TFormMain window;
    window.show();
    std::u16string said;
    AnswerWhenAsked<unicode::TUniForm>([&](unicode::TUniForm& publish) {
        AnswerWhenAsked<QFileDialog>([&](QFileDialog& dialog) {
            dialog.findChild<QLineEdit*>("fileNameEdit")
                ->setText(QString::fromStdString((folder / "player.swf").native()));
            AnswerWhenAsked<unicode::TUniForm>([&](unicode::TUniForm& result) {
                said = result.findChild<unicode::TUniLabel*>("LblFinished")->Caption();
                result.SetModalResult(mrOk);
            });
            static_cast<QDialog&>(dialog).accept();
        });
        publish.SetModalResult(mrOk);
    });
    window.findChild<QAction*>("mnuPublish")->trigger();
    EXPECT_TRUE(std::filesystem::exists(folder / "player.html"));
    EXPECT_EQ(said, LanguageTexts()(u"Your video player files have been generated, but its play list is empty. Please "
                                    u"add videos and create the video player again."));
}

TEST_F(PreviewWindow, PreviewsTheSelectedVideoFirstFromTheButtonUnderIt) {
    const auto first_colour = [&] {
        QColor shown;
        EXPECT_TRUE(Eventually([&] {
            shown = ScreenColor(flash, {100, 100});
            return IsNear(shown, Qt::red) || IsNear(shown, Qt::blue) || IsNear(shown, Qt::yellow);
        }));
        return shown;
    };
    // The first plays for longer than a test waits, so that the second cannot come after it.
    OpenVideos(
        window, folder,
        {MakeVideo(folder, "red.mp4", {"-f", "lavfi", "-i", "color=red:320x180:r=5", "-pix_fmt", "yuv420p"}, 200),
         MakeVideo(folder, "blue.mp4", {"-f", "lavfi", "-i", "color=blue:320x180", "-pix_fmt", "yuv420p"}),
         MakeVideo(folder, "yellow.mp4", {"-f", "lavfi", "-i", "color=yellow:320x180", "-pix_fmt", "yuv420p"})});
    ASSERT_TRUE(IsNear(first_colour(), Qt::red));

    window.findChild<unicode::TUniListView*>("LvFile")->SetItemIndex(1);
    window.findChild<QAbstractButton*>("btnPreview3")->click();
    ASSERT_TRUE(Eventually([&] { return !IsNear(ScreenColor(flash, {100, 100}), Qt::red); }));
    EXPECT_TRUE(IsNear(first_colour(), Qt::blue));
    // The other buttons start with the first video, as the published page does.
    window.findChild<QAbstractButton*>("btnPreview2")->click();
    ASSERT_TRUE(Eventually([&] { return IsNear(ScreenColor(flash, {100, 100}), Qt::red); }));

    // A preview that could not be made leaves its start to none that follows.
    const Path movie = GetAppDataFolder() / "preview/preview.swf";
    std::filesystem::remove(movie);
    std::filesystem::create_directories(movie / "in the way");
    window.findChild<unicode::TUniListView*>("LvFile")->SetItemIndex(2);
    std::u16string error;
    {
        const ScopedMessageHandler answer([&](const MessageRequest& request) {
            error = request.text;
            return mrOk;
        });
        window.findChild<QAbstractButton*>("btnPreview3")->click();
    }
    ASSERT_NE(error, u"");
    std::filesystem::remove_all(movie);
    window.findChild<QAbstractButton*>("btnPreview2")->click();
    EXPECT_EQ(flash.FlashVars, u"");
}

TEST(ResultWindow, ListsWhatThatPublishWroteAndNamesWhatFailed) {
    const test::TempFolder folder;
    Publication publication{.FPublishedSwf = folder.Write("site/player.swf", "movie"),
                            .FPublishedHtml = folder / "site/player.html",
                            .FPublishedXml = folder / "site/player.xml",
                            .FPublishedSubfolder = u"videos",
                            .SupportHtml5 = false,
                            .Listed = {0}};
    TFormResult result;
    const auto rows = [&] {
        auto& list = *result.findChild<unicode::TUniListView*>("ListViewFiles");
        std::vector<std::u16string> captions;
        for (int i = 0; i < list.Count(); ++i) captions.push_back(list.Item(i).Caption());
        return captions;
    };
    const auto shown = [&](const char* name) { return result.findChild<QWidget*>(name)->isVisibleTo(&result); };
    const auto memo = [&] { return result.findChild<unicode::TUniMemo*>("MemoPublishHTML")->Text(); };

    result.Fill(publication);
    EXPECT_THAT(rows(), testing::ElementsAre(u"player.swf", u"player.html", u"player.xml", u"videos"));
    EXPECT_EQ(memo().find(u"js/"), std::u16string::npos);
    EXPECT_TRUE(shown("ImageFinished"));
    EXPECT_FALSE(shown("imageNull"));

    publication.SupportHtml5 = true;
    publication.Failures = {{folder / "site/videos/clip.mp4", "Cannot copy clip.mp4"}};
    result.Fill(publication);
    EXPECT_THAT(rows(), testing::ElementsAre(u"player.swf", u"player.html", u"player.xml", u"videos", u"js"));
    EXPECT_NE(memo().find(u"js/jquery.js"), std::u16string::npos);
    EXPECT_EQ(result.findChild<unicode::TUniLabel*>("LblFinished")->Caption(), u"Cannot copy clip.mp4");
    EXPECT_FALSE(shown("ImageFinished"));
    EXPECT_TRUE(shown("imageNull"));
}

}  // namespace
}  // namespace reelpost::app
