#include "platform/flash/movie_view.h"

#include <QApplication>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QStackedLayout>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include "platform/flash/web_engine.h"

namespace reelpost::inline platform {

namespace {

// Ruffle reports every late video frame. QT_LOGGING_RULES=reelpost.flash.debug=true shows what it says.
Q_LOGGING_CATEGORY(PageLog, "reelpost.flash", QtWarningMsg)

class NetworkBlocker : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& request) override {
        const QString scheme = request.requestUrl().scheme();
        request.block(scheme != kFlashScheme && scheme != "data" && scheme != "blob");
    }
};

/// Shows only the built-in pages, which lie at the server's root.
class HostPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        return url.scheme() == kFlashScheme && url.path().lastIndexOf('/') == 0;
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) override {
        qCDebug(PageLog).noquote() << message;
    }
};

}  // namespace

MovieView::MovieView(QWidget* parent) : QWidget(parent), view_(std::make_unique<QWebEngineView>(this)) {
    profile_.installUrlSchemeHandler(kFlashScheme, &server_);
    server_.OnVideoRefused = [this](const Path& name, const std::string& reason) {
        if (OnVideoRefused) OnVideoRefused(name, reason);
    };
    server_.OnVideoServed = [this](const Path& name) {
        if (OnVideoServed) OnVideoServed(name);
    };
    profile_.setUrlRequestInterceptor(new NetworkBlocker(&profile_));
    SetUpPage();
    view_->setContextMenuPolicy(Qt::PreventContextMenu);
    view_->setAcceptDrops(false);
    (new QStackedLayout(this))->addWidget(view_.get());
    // A view without a page is white, whatever its background colour.
    view_->hide();
}

MovieView::~MovieView() { view_->page()->disconnect(this); }

void MovieView::SetUpPage() {
    auto* page = new HostPage(&profile_, view_.get());
    page->setBackgroundColor(palette().window().color());
    QWebEngineSettings& settings = *page->settings();
    settings.setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings.setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    settings.setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    // Stands in for any font that a movie names and the system lacks.
    settings.setFontFamily(QWebEngineSettings::StandardFont, QFontInfo(QFont("sans-serif")).family());

    connect(page, &QWebEnginePage::loadFinished, this, &MovieView::PageLoaded);
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &MovieView::PageLost);
    connect(page, &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest request) {
        request.accept();
        SetFullScreen(request.toggleOn());
    });
    view_->setPage(page);
}

void MovieView::Play(const Path& movie, QJsonObject options) {
    options["url"] = server_.Offer(movie).toString(QUrl::FullyEncoded);
    Run("play(" + QJsonDocument(options).toJson(QJsonDocument::Compact) + ")");
}

void MovieView::Clear() {
    server_.Withdraw();
    if (state_ == PageState::kReady) return Run("play(null)");
    pending_script_.clear();
}

void MovieView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) view_->page()->setBackgroundColor(palette().window().color());
    QWidget::changeEvent(event);
}

bool MovieView::eventFilter(QObject* watched, QEvent* event) {
    // The page takes every key that it is given, Escape too, and tells nobody; so Escape never gets to it.
    const bool is_key = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (is_key && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && widget != nullptr &&
        full_screen_window_ != nullptr && widget->window() == full_screen_window_.get()) {
        if (event->type() == QEvent::KeyPress) full_screen_window_->reject();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MovieView::LoadPage() {
    if (std::exchange(state_, PageState::kLoading) == PageState::kAbsent) view_->load(MovieServer::HostPage());
}

void MovieView::Run(const QString& script) {
    if (state_ == PageState::kReady) {
        view_->show();
        return view_->page()->runJavaScript(script);
    }
    pending_script_ = script;
    LoadPage();
}

void MovieView::PageLoaded(bool ok) {
    if (state_ != PageState::kLoading) return;
    if (!ok) return PageLost();
    state_ = PageState::kReady;
    // A page loaded ahead of its first movie stays hidden until the movie comes.
    if (!pending_script_.isEmpty()) Run(std::exchange(pending_script_, {}));
}

void MovieView::PageLost() {
    state_ = PageState::kAbsent;
    SetFullScreen(false);
    if (OnStopped) OnStopped();
}

void MovieView::SetFullScreen(bool full_screen) {
    if (!full_screen) {
        if (view_->parentWidget() == this) return;
        qApp->removeEventFilter(this);
        layout()->addWidget(view_.get());
        full_screen_window_->hide();
        return;
    }
    if (!full_screen_window_) {
        // A dialog, because Escape and the window manager's close both end in `rejected`.
        auto dialog = std::make_unique<QDialog>();
        dialog->setAttribute(Qt::WA_QuitOnClose, false);
        new QStackedLayout(dialog.get());
        connect(dialog.get(), &QDialog::rejected, this, [this] {
            view_->triggerPageAction(QWebEnginePage::ExitFullScreen);
            SetFullScreen(false);
        });
        full_screen_window_ = std::move(dialog);
    }
    qApp->installEventFilter(this);
    full_screen_window_->layout()->addWidget(view_.get());
    full_screen_window_->setGeometry(screen()->geometry());
    full_screen_window_->showFullScreen();
}

}  // namespace reelpost::inline platform
