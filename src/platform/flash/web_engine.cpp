#include "platform/flash/web_engine.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFileInfo>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QWebEngineUrlScheme>

namespace reelpost::inline platform {

namespace {

constexpr char kDisableSandbox[] = "QTWEBENGINE_DISABLE_SANDBOX";

bool IsRoot() { return ::geteuid() == 0; }

bool HasRendererProgram() {
    const QString chosen = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!chosen.isEmpty()) return QFileInfo(chosen).isExecutable();
    const QStringList folders{QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath),
                              QLibraryInfo::path(QLibraryInfo::BinariesPath), QCoreApplication::applicationDirPath()};
    return !QStandardPaths::findExecutable("QtWebEngineProcess", folders).isEmpty();
}

bool HasEngineData() {
    const QString data = QLibraryInfo::path(QLibraryInfo::DataPath);
    return std::ranges::any_of(
        QStringList{data + "/resources", data, QCoreApplication::applicationDirPath()},
        [](const QString& folder) { return QFile::exists(folder + "/qtwebengine_resources.pak"); });
}

/// Chromium's sandbox is built on namespaces, which containers and some distributions deny to ordinary users.
bool CanBuildSandbox() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(::unshare(CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET) == 0 ? 0 : 1);
    int status = 1;
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status == 0;
}

/// What Qt and the engine say, as they start, about the OpenGL that they are told to do without (the engine ends its
/// line itself).
constexpr QLatin1StringView kExpectedWithoutOpenGL[] = {
    QLatin1StringView("QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor EGL are enabled"),
    QLatin1StringView("No suitable graphics backend found"),
};

/// Qt's own, unless the program had installed another.
QtMessageHandler earlier_handler = nullptr;

void PassOnAllButExpected(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg &&
        std::ranges::find(kExpectedWithoutOpenGL, message.trimmed()) != std::end(kExpectedWithoutOpenGL))
        return;
    earlier_handler(type, context, message);
}

}  // namespace

// The engine aborts the whole process when it misses one of these, so it cannot simply be tried.
bool IsFlashAvailable() {
    return HasRendererProgram() && HasEngineData() &&
           (IsRoot() || qEnvironmentVariableIsSet(kDisableSandbox) || CanBuildSandbox());
}

void PrepareWebEngine() {
    static bool prepared = false;
    if (std::exchange(prepared, true)) return;

    // Chromium refuses to run its sandbox as root.
    if (IsRoot()) qputenv(kDisableSandbox, "1");

    // With OpenGL, Qt would destroy and re-create the window that receives the view, and a faulty graphics driver
    // would take the program with it.
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu " + qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
    // The engine would also make an OpenGL context as the application starts, for a scene graph that draws in
    // software here: on X that loads the graphics driver, a third of the time to the first window.
    // A child process finds the setting made already.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
    if (qgetenv("QT_XCB_GL_INTEGRATION") == "none") earlier_handler = qInstallMessageHandler(PassOnAllButExpected);

    // The engine describes its graphics set-up on standard error unless told not to.
    QLoggingCategory::setFilterRules("qt.webenginecontext.info=false");

    QWebEngineUrlScheme scheme(kFlashScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Only a secure page may use the H.264 decoder.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

}  // namespace reelpost::inline platform
