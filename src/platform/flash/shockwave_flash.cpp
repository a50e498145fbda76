#include "platform/flash/shockwave_flash.h"

#include <QPainter>

#include "platform/base/text.h"
#include "platform/flash/movie_view.h"
#include "platform/flash/web_engine.h"

namespace reelpost::inline platform {

namespace {

/// Longer than the time between two steps of dragging a window's edge.
constexpr int kLoadDelayMilliseconds = 50;

const char* ScaleName(int scale_mode) {
    switch (scale_mode) {
        case fsmNoBorder: return "noBorder";
        case fsmExactFit: return "exactFit";
        case fsmNoScale: return "noScale";
        default: return "showAll";
    }
}

}  // namespace

TShockwaveFlash::TShockwaveFlash(QWidget* parent) : QWidget(parent) {
    load_timer_.setSingleShot(true);
    load_timer_.setInterval(kLoadDelayMilliseconds);
    connect(&load_timer_, &QTimer::timeout, this, &TShockwaveFlash::Load);
    if (std::exchange(start_next_engine_early_, false)) {
        early_window_ = window();
        early_window_->installEventFilter(this);
    }
}

bool TShockwaveFlash::eventFilter(QObject* watched, QEvent* event) {
    if (watched == early_window_ && event->type() == QEvent::Paint) {
        early_window_->removeEventFilter(this);
        early_window_ = nullptr;
        // Once this painting is done; a movie asked for meanwhile has started the engine already.
        QTimer::singleShot(0, this, [this] {
            if (!view_ && StartEngine()) view_->LoadPage();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void TShockwaveFlash::SetMovie(std::u16string movie) {
    if (movie == movie_) return;
    movie_ = std::move(movie);
    Reload();
}

void TShockwaveFlash::Reload() { load_timer_.start(); }

void TShockwaveFlash::Load() {
    if (Trim(movie_).empty()) {
        if (view_) view_->Clear();
        return ShowNotice({});
    }
    if (!view_ && !StartEngine()) return ShowNotice("The player cannot start on this computer.");
    ShowNotice({});
    view_->Play(ToUtf8(movie_), {{"scale", ScaleName(ScaleMode)},
                                 {"menu", Menu},
                                 {"contextMenu", Menu ? "on" : "off"},
                                 {"allowFullscreen", AllowFullScreen}});
}

bool TShockwaveFlash::StartEngine() {
    if (!IsFlashAvailable()) return false;
    PrepareWebEngine();
    view_ = new MovieView(this);
    view_->resize(size());
    view_->OnStopped = [this] { ShowNotice("The player has stopped. It starts again with the next preview."); };
    return true;
}

void TShockwaveFlash::ShowNotice(const QString& notice) {
    if (view_) view_->setVisible(notice.isEmpty());
    if (std::exchange(notice_, notice) != notice) update();
}

void TShockwaveFlash::paintEvent(QPaintEvent*) {
    if (notice_.isEmpty()) return;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, notice_);
}

void TShockwaveFlash::resizeEvent(QResizeEvent*) {
    if (view_) view_->resize(size());
}

}  // namespace reelpost::inline platform
