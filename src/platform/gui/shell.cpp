#include "platform/gui/shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include "platform/graphics/qt_bridge.h"

namespace reelpost::inline platform {

void OpenLink(std::u16string_view url, std::function<void()> on_failure) {
    const QUrl link(ToQString(url));
    const auto fail = [on_failure = std::move(on_failure)] {
        if (on_failure) on_failure();
    };
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Qt starts the desktop's opener and counts that as success, though the opener may find no browser that starts,
    // as when a browser refuses to run for root. The opener's exit status tells. One that cannot start is reported
    // as an error, and every other end as finished; one that is ended, as when the program closes, is no failure.
    auto* opener = new QProcess(qApp);
    // Without a desktop the opener runs the browser and waits for it, and the browser writes to what it inherits:
    // a pipe to this program would end the browser once the program closes.
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, fail](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        opener->deleteLater();
        fail();
    });
    QObject::connect(opener, &QProcess::finished, opener, [opener, fail](int code, QProcess::ExitStatus status) {
        opener->deleteLater();
        if (status == QProcess::NormalExit && code != 0) fail();
    });
    opener->start("xdg-open", {link.toString(QUrl::FullyEncoded)});
#else
    if (!QDesktopServices::openUrl(link)) QTimer::singleShot(0, qApp, fail);
#endif
}

}  // namespace reelpost::inline platform
