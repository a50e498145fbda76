#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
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

    /// Starts the web engine and loads the player's page now, unless that is done, rather than with the first movie.
    void StartEngineAhead();

    /// The path of the file to play; a blank one shows nothing. Setting another loads it.
    const std::u16string& Movie() const { return movie_; }
    void SetMovie(std::u16string movie);

    /// Reads the movie afresh and plays it from its start, keeping the old picture up until the new one is there.
    /// Returns at once; calls in quick succession cost one load.
    void Reload();

    /// A line over the top of the movie, until the next load, or until the movie plays another video once the line
    /// has been there long enough to be read.
    void ShowRemark(const QString& remark);
    /// The remark that the next load shows, in place of none.
    void ShowRemarkOnLoad(const QString& remark) { remark_on_load_ = remark; }

    /// Fired when the movie asks for a video that cannot be played here: its path within the movie's folder, and why.
    /// The movie only learns that the file is missing.
    std::function<void(const std::u16string& file, const std::string& reason)> OnVideoRefused;

    // These take effect at the next load.
    int ScaleMode = fsmShowAll;
    /// Whether the right mouse button opens the player's menu.
    bool Menu = true;
    bool AllowFullScreen = false;
    /// Variables for the movie to read, in the form of a URL's query ("a=1&b=2").
    std::u16string FlashVars;
    /// How long a remark stays at least, once the movie plays another video.
    std::chrono::milliseconds RemarkReadingTime{6000};

protected:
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
    QLabel remark_{this};
    QElapsedTimer remark_shown_;
    QString remark_on_load_;
};

}  // namespace reelpost::inline platform
