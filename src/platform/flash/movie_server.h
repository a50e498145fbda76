#pragma once

#include <QThreadPool>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include "platform/flash/playable_files.h"

namespace reelpost::inline platform {

/// Answers the requests of the control's page: with the files built into the program, and with those in or below
/// the movie's folder. No port is opened; the requests never leave the web engine.
class MovieServer : public QWebEngineUrlSchemeHandler {
public:
    MovieServer();
    ~MovieServer() override;

    static QUrl HostPage();

    /// Opens the folder of `movie` to the page in place of any earlier one, and answers the movie's URL.
    QUrl Offer(const Path& movie);
    void Withdraw() { folder_.clear(); }

    void requestStarted(QWebEngineUrlRequestJob* job) override;

    /// Fired when the movie asks for a video that cannot be played here: its name within the movie's folder, and why.
    /// The movie only learns that it is missing.
    std::function<void(const Path& name, const std::string& reason)> OnVideoRefused;
    /// Fired when the movie is given a video that it can play: its name within the movie's folder.
    std::function<void(const Path& name)> OnVideoServed;

private:
    void ServeMovieFile(QWebEngineUrlRequestJob* job, const Path& name);

    Path folder_;
    std::stop_source stop_;
    /// Used only by the worker's one thread.
    PlayableFiles playable_;
    QThreadPool worker_;
};

}  // namespace reelpost::inline platform
