#pragma once

#include <map>

#include "platform/base/component.h"
#include "platform/graphics/bitmap.h"

namespace reelpost::inline platform {

/// Mixes a colour into an image as it is drawn, to show it selected or ghosted.
struct ImageBlend {
    TColor Color = clHighlight;
    int Percent = 0;
};

/// Equally sized images with transparency, drawn by index.
class TImageList : public TComponent {
public:
    explicit TImageList(int width = 16, int height = 16) : size_{width, height} {}

    int Width() const { return size_.Width; }
    int Height() const { return size_.Height; }
    int Count() const { return images_.size(); }
    /// Removes every image.
    void SetSize(int width, int height);

    /// Cuts a strip into images and answers the index of the first. The strip's alpha, transparent colour and
    /// scale carry over.
    int Add(const TBitmap& strip);
    /// 32 bits with alpha. Throws `EInvalidOperation` for an index outside the list.
    const TBitmap& Image(int index) const;

    /// An index outside the list draws nothing.
    void Draw(TCanvas& canvas, int x, int y, int index, ImageBlend blend = {}) const;
    void DrawDisabled(TCanvas& canvas, int x, int y, int index) const;

    /// Names the image that is drawn over others as overlay number `overlay`, from 0 to `kOverlayCount` - 1.
    void Overlay(int index, int overlay);
    /// -1 when that overlay has no image.
    int OverlayImage(int overlay) const;
    static constexpr int kOverlayCount = 15;

    /// Calls `on_change` after each change of the list, until `client` is unregistered or destroyed.
    void RegisterChanges(TComponent& client, std::function<void()> on_change);
    void UnregisterChanges(TComponent& client);

protected:
    void Notification(TComponent& component, TOperation operation) override;

private:
    void Changed();

    TSize size_;
    std::vector<TBitmap> images_;
    std::map<int, int> overlays_;
    std::vector<std::pair<TComponent*, std::function<void()>>> clients_;
};

}  // namespace reelpost::inline platform
