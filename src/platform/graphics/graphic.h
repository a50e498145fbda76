#pragma once

#include <functional>

#include "platform/base/file_stream.h"
#include "platform/base/geometry.h"
#include "platform/base/persistent.h"

namespace reelpost::inline platform {

class TCanvas;

struct EInvalidGraphic : Exception {
    using Exception::Exception;
};

/// Anything that a picture can hold and a canvas can draw.
class TGraphic : public TPersistent {
public:
    TGraphic() = default;
    // A copy takes the content; whoever watches the original keeps watching only that.
    TGraphic(const TGraphic&) {}
    TGraphic& operator=(const TGraphic&) { return *this; }

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const { return Width() == 0 || Height() == 0; }

    /// Draws the whole graphic, stretched to `rect`.
    virtual void Draw(TCanvas& canvas, const TRect& rect) const = 0;

    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) const = 0;
    /// The graphic as a picture stores it, which a class may prepare first.
    virtual void WriteData(TStream& stream) { SaveToStream(stream); }
    void LoadFromFile(const Path& path);
    void SaveToFile(const Path& path) const;

    /// Fired when the graphic is loaded, assigned or reshaped, not for each stroke drawn on it.
    std::function<void()> OnChange;

protected:
    void Changed() {
        if (OnChange) OnChange();
    }
};

}  // namespace reelpost::inline platform
