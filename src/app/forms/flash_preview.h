#pragma once

#include "platform/flash/shockwave_flash.h"

namespace reelpost::app {

/// The Flash control as the previews use it: blank at first, unscaled and without the player's menu.
class TMyShockwaveFlash : public TShockwaveFlash {
public:
    explicit TMyShockwaveFlash(QWidget* parent = nullptr) : TShockwaveFlash(parent) {
        ScaleMode = fsmNoScale;
        Menu = false;
        SetMovie(u" ");
    }

    /// Loads the movie afresh, even when its path is the same.
    void CreateWnd() { Reload(); }
};

}  // namespace reelpost::app
