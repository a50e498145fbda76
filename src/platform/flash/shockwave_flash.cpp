#include "platform/flash/shockwave_flash.h"

#include <QPainter>
#include <QShortcut>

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
    // The page keeps every key, Tab too. Ctrl+Tab takes the keyboard on to the next control, as it does from other
    // controls that keep Tab.
    for (const auto& [keys, forward] : {std::pair{Qt::CTRL | Qt::Key_Tab, true},
                                        {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, false},
                                        {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, false}}) {
        auto* shortcut = new QShortcut(QKeySequence(keys), this, [this, forward] { focusNextPrevChild(forward); });
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    }
    remark_.setWordWrap(true);
    // The player's own controls may lie under it, and stay within reach.
    remark_.setAttribute(Qt::WA_TransparentForMouseEvents);
    remark_.setMargin(6);
    remark_.setAutoFillBackground(true);
    QPalette colors = remark_.palette();
    colors.setColor(QPalette::Window, Qt::black);
    colors.setColor(QPalette::WindowText, Qt::white);
    remark_.setPalette(colors);
    remark_.hide();
}

void TShockwaveFlash::ShowRemark(const QString& remark) {
    if (remark != remark_.text() || !remark_.isVisible()) remark_shown_.start();
    remark_.setText(remark);
    remark_.setGeometry(0, 0, width(), remark_.heightForWidth(width()));
    remark_.setVisible(!remark.isEmpty());
    remark_.raise();
}

void TShockwaveFlash::StartEngineAhead() {
    if (!view_ && StartEngine()) view_->LoadPage();
}

void TShockwaveFlash::SetMovie(std::u16string movie) {
    if (movie == movie_) return;
    movie_ = std::move(movie);
    Reload();
}

void TShockwaveFlash::Reload() { load_timer_.start(); }

void TShockwaveFlash::Load() {
    ShowRemark(std::exchange(remark_on_load_, {}));
    if (Trim(movie_).empty()) {
        if (view_) view_->Clear();
        return ShowNotice({});
    }
    if (!view_ && !StartEngine()) return ShowNotice("The player cannot start on this computer.");
    ShowNotice({});
    view_->Play(ToUtf8(movie_), {{"scale", ScaleName(ScaleMode)},
                                 {"menu", Menu},
                                 {"contextMenu", Menu ? "on" : "off"},
                                 {"allowFullscreen", AllowFullScreen},
                                 {"parameters", QString::fromStdU16String(FlashVars)}});
}

bool TShockwaveFlash::StartEngine() {
    if (!IsFlashAvailable()) return false;
    PrepareWebEngine();
    view_ = new MovieView(this);
    view_->resize(size());
    view_->OnStopped = [this] { ShowNotice("The player has stopped. It starts again with the next preview."); };
    view_->OnVideoRefused = [this](const Path& name, const std::string& reason) {
        if (OnVideoRefused) OnVideoRefused(name.u16string(), reason);
    };
    // A remark tells of a video or of the list; once the user has gone on to another video it no longer holds.
    view_->OnVideoServed = [this](const Path&) {
        if (!remark_.isVisible()) return;
        const QString shown = remark_.text();
        const qint64 left = std::max<qint64>(0, RemarkReadingTime.count() - remark_shown_.elapsed());
        QTimer::singleShot(left, this, [this, shown] {
            if (remark_.isVisible() && remark_.text() == shown) ShowRemark({});
        });
    };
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
    if (remark_.isVisible()) ShowRemark(remark_.text());
}

}  // namespace reelpost::inline platform
