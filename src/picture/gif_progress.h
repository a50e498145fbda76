#pragma once

#include <exception>
#include <string>

#include "picture/gif_picture.h"

namespace reelpost::picture {

/// A long operation's reports: starting at 0, running, and always an ending one, with 100 after success and 0
/// while an exception is on its way.
class TGIFProgress {
public:
    TGIFProgress(TGIFPicture* image, TPersistent& sender, std::string message)
        : image_(image), sender_(sender), message_(std::move(message)), exceptions_(std::uncaught_exceptions()) {
        if (image_) image_->Progress(sender_, psStarting, 0, false, message_);
    }
    TGIFProgress(const TGIFProgress&) = delete;
    ~TGIFProgress() noexcept(false) {
        if (!image_) return;
        const bool failed = std::uncaught_exceptions() > exceptions_;
        try {
            image_->Progress(sender_, psEnding, failed ? 0 : 100, redraw_now, message_);
        } catch (...) {
            // An exception already on its way wins over one from the handler.
            if (!failed) throw;
        }
    }

    void Running(int percent) {
        if (image_) image_->Progress(sender_, psRunning, percent, false, message_);
    }

    bool redraw_now = false;

private:
    TGIFPicture* image_;
    TPersistent& sender_;
    std::string message_;
    int exceptions_;
};

}  // namespace reelpost::picture
