#pragma once

#include <QTimer>
#include <QWidget>
#include <string>

namespace reelpost::inline platform {

class MovieView;

/// The values of `ScaleMode`.
enum TFlashScaleMode { fsmShowAll, fsmNoBorder, fsmExactFit, fsmNoScale };

/// Plays an SWF file. The movie can read the files in and below its own folder, and nothing else.
/// The web engine behind it starts with the first movie and stays. Where it cannot start (see `IsFlashAvailable`),
/// or when its process dies, the control says so in place of the movie, and tries again at the next reload.
class TShockwaveFlash : public QWidget {
public:
    explicit TShockwaveFlash(QWidget* parent = nullptr);

    /// Makes the next control to be created start the web engine and load the player's page as soon as its window
    /// has first been painted, rather than with its first movie: the window shows without waiting for the engine, and
    /// the engine starts before anything is played. A window that is never painted starts it with its first movie.
    static void StartNextEngineEarly() { start_next_engine_early_ = true; }

    /// The path of the file to play; a blank one shows nothing. Setting another loads it.
    const std::u16string& Movie() const { return movie_; }
    void SetMovie(std::u16string movie);

    /// Reads the movie afresh and plays it from its start, keeping the old picture up until the new one is there.
    /// Returns at once; calls in quick succession cost one load.
    void Reload();

    // These take effect at the next load.
    int ScaleMode = fsmShowAll;
    /// Whether the right mouse button opens the player's menu.
    bool Menu = true;
    bool AllowFullScreen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Load();
    bool StartEngine();
    void ShowNotice(const QString& notice);

    std::u16string movie_;
    QTimer load_timer_;
    MovieView* view_ = nullptr;
    QString notice_;
    /// The window whose first painting starts the engine, until it has been painted.
    QWidget* early_window_ = nullptr;

    static inline bool start_next_engine_early_ = false;
};

}  // namespace reelpost::inline platform
