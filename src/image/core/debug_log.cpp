#include "image/core/debug_log.h"

#include <QDateTime>
#include <QLocale>
#include <mutex>

#include "platform/base/file_stream.h"

namespace reelpost::image {

void AppendToLog(const std::filesystem::path& file_name, std::string_view message) {
    if (file_name.empty()) return;
    const QDateTime now = QDateTime::currentDateTime();
    const QString stamp = QLocale::system().toString(now.date(), QLocale::ShortFormat) + ' ' + now.time().toString();

    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    try {
        TFileStream log(file_name, fmOpenWrite);
        log.Seek(0, soEnd);
        log.WriteText(stamp.toStdString() + " : " + std::string(message) + '\n');
    } catch (const EStreamError& error) {
        throw EInOutError(error.what());
    }
}

}  // namespace reelpost::image
