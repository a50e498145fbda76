#include "platform/flash/movie_server.h"

#include <QBuffer>
#include <QFile>
#include <QPointer>
#include <QWebEngineUrlRequestJob>

#include "flash_host_files.h"
#include "platform/base/exception.h"
#include "platform/flash/web_engine.h"

namespace reelpost::inline platform {

namespace {

constexpr std::string_view kMoviePrefix = "/movie/";
/// The type of everything from the movie's folder, so that nothing in there can run as a page or a script.
constexpr char kPlainData[] = "application/octet-stream";

QUrl UrlOf(std::string_view path) {
    QUrl url(QString(kFlashScheme) + "://player");
    url.setPath(QString::fromUtf8(path), QUrl::DecodedMode);
    return url;
}

/// Takes over `content`. The engine reads it on another thread for as long as the job lives.
void Reply(QWebEngineUrlRequestJob* job, const char* type, QIODevice* content) {
    QObject::connect(job, &QObject::destroyed, content, &QObject::deleteLater);
    if (content->open(QIODevice::ReadOnly)) {
        job->reply(type, content);
    } else {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    }
}

void ServeHostFile(QWebEngineUrlRequestJob* job, std::string_view name) {
    const Resource* file = kFlashHostFiles.Find(name);
    if (!file) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    const std::string_view bytes = AsText(file->bytes);
    auto* buffer = new QBuffer;
    buffer->setData(QByteArray::fromRawData(bytes.data(), std::ssize(bytes)));
    Reply(job,
          name.ends_with(".html") ? "text/html"
          : name.ends_with(".js") ? "text/javascript"
                                  : "application/wasm",
          buffer);
}

/// Throws when the file is missing, or when ".." or a link leads out of the folder.
Path FileWithin(const Path& folder, const Path& name) {
    const Path root = std::filesystem::canonical(folder);
    const Path file = std::filesystem::canonical(root / name);
    if (std::ranges::mismatch(root, file).in1 != root.end()) throw EFOpenError("The file lies outside the folder");
    return file;
}

}  // namespace

MovieServer::MovieServer() { worker_.setMaxThreadCount(1); }

MovieServer::~MovieServer() {
    stop_.request_stop();
    worker_.clear();
    worker_.waitForDone();
}

QUrl MovieServer::HostPage() { return UrlOf("/host.html"); }

QUrl MovieServer::Offer(const Path& movie) {
    folder_ = movie.has_parent_path() ? movie.parent_path() : ".";
    return UrlOf(std::string(kMoviePrefix) + movie.filename().string());
}

void MovieServer::requestStarted(QWebEngineUrlRequestJob* job) {
    const std::string path = job->requestUrl().path(QUrl::FullyDecoded).toStdString();
    if (path.starts_with(kMoviePrefix) && !folder_.empty()) {
        ServeMovieFile(job, path.substr(kMoviePrefix.size()));
    } else {
        ServeHostFile(job, path.starts_with('/') ? path.substr(1) : path);
    }
}

void MovieServer::ServeMovieFile(QWebEngineUrlRequestJob* job, const Path& name) {
    worker_.start([this, job = QPointer(job), folder = folder_, name] {
        Path playable;
        std::string refusal;
        try {
            playable = playable_.Find(FileWithin(folder, name), stop_.get_token());
        } catch (const EConvertError& error) {
            refusal = error.what();
        } catch (const std::exception&) {
            // The movie only learns that the request failed, and takes a missing file for one it cannot play.
            std::error_code absent;
            if (!std::filesystem::exists(folder / name, absent)) refusal = "The file is missing";
        }
        // Only a video is repacked.
        const bool video = !playable.empty() && playable.filename() != name.filename();
        QMetaObject::invokeMethod(this, [this, job, folder, name, playable, refusal, video] {
            if (!refusal.empty() && folder == folder_ && OnVideoRefused) OnVideoRefused(name, refusal);
            if (video && folder == folder_ && OnVideoServed) OnVideoServed(name);
            if (!job) return;
            if (playable.empty()) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            Reply(job, kPlainData, new QFile(playable));
        });
    });
}

}  // namespace reelpost::inline platform
