#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <functional>
#include <memory>

#include "platform/flash/movie_server.h"

namespace reelpost::inline platform {

/// Ruffle in a web view that can reach nothing but a `MovieServer`. The page loads once and plays movie after movie.
/// Call `PrepareWebEngine` before making one.
class MovieView : public QWidget {
public:
    explicit MovieView(QWidget* parent);
    ~MovieView() override;

    /// `options` are Ruffle's.
    void Play(const Path& movie, QJsonObject options);
    void Clear();
    /// Starts loading the page now, so that the first movie need not wait for it.
    void LoadPage();

    /// The page's process has died. The next `Play` starts another.
    std::function<void()> OnStopped;
    /// As `MovieServer::OnVideoRefused`.
    std::function<void(const Path& name, const std::string& reason)> OnVideoRefused;
    /// As `MovieServer::OnVideoServed`.
    std::function<void(const Path& name)> OnVideoServed;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class PageState { kAbsent, kLoading, kReady };

    void SetUpPage();
    void Run(const QString& script);
    void PageLoaded(bool ok);
    void PageLost();
    void SetFullScreen(bool full_screen);

    // In the order in which they must outlive each other.
    MovieServer server_;
    QWebEngineProfile profile_;
    std::unique_ptr<QDialog> full_screen_window_;
    std::unique_ptr<QWebEngineView> view_;

    PageState state_ = PageState::kAbsent;
    /// What to run once the page is ready.
    QString pending_script_;
};

}  // namespace reelpost::inline platform
