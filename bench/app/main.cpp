// The program's windows, measured where a user would notice: its start, the preview's answer to an edit, its memory
// over a long session, and a long list of videos.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <fstream>
#include <map>
#include <sstream>

#include "app/forms/main_form.h"
#include "app/forms/preloading.h"
#include "app/grid/property_editors.h"
#include "app/project/settings.h"
#include "app/widgets/icons.h"
#include "app/widgets/png_image.h"
#include "platform/base/text.h"
#include "platform/flash/movie_view.h"
#include "platform/flash/shockwave_flash.h"
#include "platform/flash/web_engine.h"
#include "platform/gui/application.h"
#include "support/comparison.h"
#include "support/temp_folder.h"

namespace reelpost::app {
namespace {

constexpr char kPaintedLine[] = "painted";
constexpr int kPatience = 90'000;

// ---- The start, in child processes of their own ----

/// Tells the parent once the window's first picture is drawn, and leaves at once.
class FirstPaint : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::Paint) QTimer::singleShot(0, [] { Report(); });
        return QObject::eventFilter(target, event);
    }

    static void Report() {
        std::printf("%s\n", kPaintedLine);
        std::fflush(stdout);
        // The web engine takes long to stop, and that is no part of the start.
        std::_Exit(0);
    }
};

/// What the program's own start does before it builds its main window.
void SetUpAsTheProgram(TApplication& application) {
    application.setWindowIcon(Icon("reelpost"));
    unicode::UnicodeApplication().SetWideTitle(u"Tessavine Reelpost");
    TGPPNGImage::Register();
    static_cast<void>(IsFlashAvailable());
}

/// What the program's own start does, up to its main window.
int StartProgram(int argc, char** argv) {
    const std::jthread preloading = PreloadMeanwhile();
    PrepareWebEngine();
    TApplication application(argc, argv);
    SetUpAsTheProgram(application);
    TFormMain main_window;
    FirstPaint painted;
    main_window.installEventFilter(&painted);
    main_window.showMaximized();
    return TApplication::exec();
}

/// The least window that holds the web engine: it is painted once its page is.
int StartBareWebEngine(int argc, char** argv) {
    // Set up as the program sets up its own.
    PrepareWebEngine();
    QApplication application(argc, argv);
    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::loadFinished, [] { FirstPaint::Report(); });
    view.setHtml("<html><body>Ready</body></html>");
    view.showMaximized();
    return QApplication::exec();
}

/// The least window that links the same libraries as the program, and sets them up as the program does.
int StartBareQt(int argc, char** argv) {
    PrepareWebEngine();
    QApplication application(argc, argv);
    QWidget window;
    FirstPaint painted;
    window.installEventFilter(&painted);
    window.showMaximized();
    return QApplication::exec();
}

/// What a child said before its report.
struct ChildReport {
    double seconds = 0;
    QStringList lines;
};

/// Seconds from starting the child to its report.
ChildReport RunToPaint(const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QByteArray output;
    while (!(output += child.readAll()).contains(kPaintedLine)) {
        if (!child.waitForReadyRead(kPatience))
            throw Exception("The window of " + arguments.join(' ').toStdString() + " never showed");
    }
    ChildReport report{clock.nsecsElapsed() / 1e9, QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts)};
    child.kill();
    child.waitForFinished();
    return report;
}

double SecondsToPaint(const QString& mode, const QProcessEnvironment& environment) {
    return RunToPaint({mode}, environment).seconds;
}

/// The children keep their settings and files in a home of their own.
struct ChildHome {
    ChildHome() {
        environment.insert("HOME", folder.Root().c_str());
        environment.insert("XDG_CONFIG_HOME", (folder / "config").c_str());
    }

    const test::TempFolder folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

double StartAgainst(const QString& peer_mode) {
    const ChildHome home;
    double ours = INFINITY, peer = INFINITY;
    for (int round = 0; round < 5; ++round) {
        ours = std::min(ours, SecondsToPaint("--start-program", home.environment));
        peer = std::min(peer, SecondsToPaint(peer_mode, home.environment));
    }
    return ours / peer;
}

double StartAgainstBareWebEngine() { return StartAgainst("--start-web-engine"); }
double StartAgainstBareQt() { return StartAgainst("--start-bare-qt"); }

// ---- Inside one running program ----

/// Runs a true event loop, since the page waits for this thread in every frame.
bool Eventually(const std::function<bool()>& condition) {
    for (const QDeadlineTimer deadline(kPatience); !deadline.hasExpired();) {
        if (condition()) return true;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return false;
}

QColor ScreenColor(QPoint point) {
    return QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1).toImage().pixelColor(0, 0);
}

bool IsNear(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())}) < 40;
}

/// Bytes resident in this process and in those it started, the web engine's among them.
double ResidentBytesWithChildren() {
    // Any thread may start a process, so the family is found through each process's parent.
    std::multimap<pid_t, pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().native();
        if (!std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; })) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        char state;
        pid_t parent;
        if (fields >> state >> parent) children.emplace(parent, std::stoi(name));
    }
    double total = 0;
    std::vector<pid_t> family{::getpid()};
    for (size_t i = 0; i < family.size(); ++i) {
        const auto [first, last] = children.equal_range(family[i]);
        for (auto child = first; child != last; ++child) family.push_back(child->second);
        std::ifstream status("/proc/" + std::to_string(family[i]) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("VmRSS:")) total += 1024 * std::stod(line.substr(6));
        }
    }
    return total;
}

/// The program's main window, as it starts with no videos.
class Program {
public:
    Program() {
        window_.showMaximized();
        if (!QTest::qWaitForWindowExposed(&window_, kPatience)) throw Exception("The main window never showed");
        auto& pages = *window_.findChild<QTabWidget*>("PageControlStyle");
        pages.setCurrentWidget(window_.findChild<QWidget*>("TabStyleProperty"));
    }

    TLazyPropertyTree& Grid() { return *window_.findChild<TLazyPropertyTree*>("VPTStyle"); }
    QWidget& Flash() { return *window_.findChild<QWidget*>("FlashStyle"); }

    qint64 EngineProcess() {
        const auto* view = Flash().findChild<QWebEngineView*>();
        return view == nullptr ? 0 : view->page()->renderProcessPid();
    }

    /// A point of the preview that only the player's background covers.
    QPoint BackgroundPoint() { return Flash().mapToGlobal(QPoint(Flash().width() / 2, 8)); }

    /// Picks another background mode in the grid, as with the keyboard; that regenerates the preview.
    void ToggleBackground() {
        TLazyPropertyTree& grid = Grid();
        for (tree::PLazyNode node = grid.GetFirstNode(); node != nullptr; node = grid.GetNextNode(node)) {
            if (const TField* field = grid.NodeField(node); field != nullptr && field->Caption == u"background mode") {
                if (!node->States.Has(tree::nsSelected)) {
                    grid.MoveFocusTo(node);
                    grid.SetNodeSelected(node, true);
                }
                auto& combo = *grid.findChild<TTreePropertyCombo*>();
                QTest::keyClick(&combo, combo.currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
                solid_ = !solid_;
                return;
            }
        }
        throw Exception("The style has no background mode");
    }

    /// Waits until the preview shows the background that the last edit chose.
    void WaitForPreview() {
        const QPoint point = BackgroundPoint();
        if (!Eventually([&] { return IsNear(ScreenColor(point), Qt::black) == solid_; }))
            throw Exception("The preview never showed the edit");
    }

    size_t VideoCount() const { return window_.CurrentProject().Videos.size(); }
    void ClickAdd() { window_.findChild<QAbstractButton*>("BtnAdd")->click(); }

private:
    TFormMain window_;
    bool solid_ = false;
};

/// The program's start up to its first preview on screen, which an edit in the grid asks for. Tells the parent which
/// movie it showed, and at what size.
int StartProgramToPreview(int argc, char** argv) {
    const std::jthread preloading = PreloadMeanwhile();
    PrepareWebEngine();
    TApplication application(argc, argv);
    WriteRegBool(kShowDialogSetting, false);
    SetUpAsTheProgram(application);
    Program program;
    program.ToggleBackground();
    program.WaitForPreview();
    const auto& flash = static_cast<const TShockwaveFlash&>(program.Flash());
    std::printf("%s\n%d\n%d\n", ToUtf8(flash.Movie()).c_str(), flash.width(), flash.height());
    FirstPaint::Report();
    return 0;
}

/// The least window that shows the same page with the same movie at the same size, from the same start.
int StartBareMovie(int argc, char** argv) {
    PrepareWebEngine();
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    QWidget window;
    window.resize(arguments.at(3).toInt(), arguments.at(4).toInt());
    MovieView view(&window);
    view.resize(window.size());
    // The options that the program's preview gives.
    view.Play(arguments.at(2).toStdString(),
              {{"scale", "noScale"}, {"menu", false}, {"contextMenu", "off"}, {"allowFullscreen", true}});
    window.show();
    const QPoint point = view.mapToGlobal(QPoint(view.width() / 2, 8));
    // A new window is black until it is first painted.
    const auto shows_black = [&] { return IsNear(ScreenColor(point), Qt::black); };
    if (!Eventually([&] { return !shows_black(); }) || !Eventually(shows_black))
        throw Exception("The bare window never showed the movie");
    FirstPaint::Report();
    return 0;
}

/// The same movie in both: the one that the program made for its first preview.
double FirstPreviewAgainstBareMovie() {
    const ChildHome home;
    const QStringList shown = RunToPaint({"--start-to-preview"}, home.environment).lines;
    if (shown.size() < 4) throw Exception("The program did not say what it showed");
    const QStringList peer_arguments{"--start-bare-movie", shown[0], shown[1], shown[2]};
    double ours = INFINITY, peer = INFINITY;
    for (int round = 0; round < 5; ++round) {
        ours = std::min(ours, RunToPaint({"--start-to-preview"}, home.environment).seconds);
        peer = std::min(peer, RunToPaint(peer_arguments, home.environment).seconds);
    }
    return ours / peer;
}

/// An edit in the grid shows in the preview, and the web engine that plays it stays.
double EditAgainstFirstPreview() {
    Program program;
    // Nothing has been previewed yet, so this edit starts the web engine.
    QElapsedTimer clock;
    clock.start();
    program.ToggleBackground();
    program.WaitForPreview();
    const double first = clock.nsecsElapsed();
    const qint64 engine = program.EngineProcess();

    double edit = INFINITY;
    for (int round = 0; round < 10; ++round) {
        clock.restart();
        program.ToggleBackground();
        program.WaitForPreview();
        edit = std::min<double>(edit, clock.nsecsElapsed());
    }
    if (program.EngineProcess() != engine) throw Exception("An edit restarted the web engine");
    return edit / first;
}

/// The growth of memory from the 20th to the 200th regeneration, against what the program held at the 20th.
double MemoryGrowthOverRegenerations() {
    Program program;
    double early = 0;
    for (int round = 1; round <= 200; ++round) {
        program.ToggleBackground();
        program.WaitForPreview();
        if (round == 20) early = ResidentBytesWithChildren();
    }
    return (ResidentBytesWithChildren() - early) / early;
}

/// Answers the next file dialog with the files, and starts the clock as it closes. The dialog's own work on a long
/// choice is the toolkit's, and no part of what is measured.
void ChooseFilesWhenAsked(const std::vector<Path>& files, QElapsedTimer& clock) {
    QTimer::singleShot(10, [&files, &clock] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return ChooseFilesWhenAsked(files, clock);
        dialog->setDirectory(QString::fromStdString(files.front().parent_path().native()));
        QString names;
        for (const Path& file : files) names += '"' + QString::fromStdString(file.filename().native()) + "\" ";
        auto& typed = *dialog->findChild<QLineEdit*>("fileNameEdit");
        // Else it would select each name in its list as it is typed.
        const QSignalBlocker quiet(typed);
        typed.setText(names);
        static_cast<QDialog*>(dialog)->accept();
        clock.start();
    });
}

/// Seconds to add the videos with the add button, the preview with them included.
double SecondsToAdd(const std::vector<Path>& videos) {
    Program program;
    QElapsedTimer clock;
    ChooseFilesWhenAsked(videos, clock);
    program.ClickAdd();
    if (program.VideoCount() != videos.size()) throw Exception("The videos were not added");
    return clock.nsecsElapsed() / 1e9;
}

/// Linear when each of 1,000 videos costs what each of 250 did, net of what a single one costs.
double CostPerVideoOfThousandAgainstQuarter() {
    const test::TempFolder folder;
    std::vector<Path> videos;
    for (int i = 0; i < 1000; ++i) videos.push_back(folder.Write("clip " + std::to_string(i) + ".mp4", "video"));
    std::map<size_t, double> best;
    for (int round = 0; round < 7; ++round) {
        for (size_t count : {1, 250, 1000}) {
            const double seconds = SecondsToAdd({videos.begin(), videos.begin() + count});
            best.try_emplace(count, seconds);
            best[count] = std::min(best[count], seconds);
        }
    }
    const auto per_video = [&](size_t count) { return (best[count] - best[1]) / (count - 1); };
    return per_video(1000) / per_video(250);
}

}  // namespace
}  // namespace reelpost::app

int main(int argc, char** argv) {
    using namespace reelpost;
    using namespace reelpost::app;
    if (argc > 1 && argv[1] == std::string_view("--start-program")) return StartProgram(argc, argv);
    if (argc > 1 && argv[1] == std::string_view("--start-web-engine")) return StartBareWebEngine(argc, argv);
    if (argc > 1 && argv[1] == std::string_view("--start-bare-qt")) return StartBareQt(argc, argv);
    if (argc > 1 && argv[1] == std::string_view("--start-to-preview")) return StartProgramToPreview(argc, argv);
    if (argc > 1 && argv[1] == std::string_view("--start-bare-movie")) return StartBareMovie(argc, argv);

    const test::TempFolder home;
    qputenv("HOME", home.Root().c_str());
    qputenv("XDG_CONFIG_HOME", (home / "config").c_str());
    PrepareWebEngine();
    TApplication application(argc, argv);
    WriteRegBool(kShowDialogSetting, false);
    return bench::RunComparisons(
        argc, argv,
        {
            {"app: start to a painted main window / a bare web engine window", 1.5, StartAgainstBareWebEngine},
            {"app: start to a painted main window / a bare Qt window", 1.2, StartAgainstBareQt},
            {"app: start to the first preview / a bare web engine window showing the same movie", 1.1,
             FirstPreviewAgainstBareMovie},
            // The first preview starts the web engine; an edit that started it again would cost as much.
            {"app: a grid edit reaching the preview / the first preview", 0.75, EditAgainstFirstPreview},
            {"app: memory growth from the 20th to the 200th regeneration / memory at the 20th", 0.05,
             MemoryGrowthOverRegenerations},
            {"app: adding videos, time per video of 1,000 / of 250", 1.3, CostPerVideoOfThousandAgainstQuarter},
        });
}
