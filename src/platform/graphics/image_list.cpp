#include "platform/graphics/image_list.h"

#include <QRgb>

#include "platform/graphics/canvas.h"

namespace reelpost::inline platform {

namespace {

template <typename Map>
TBitmap Mapped(TBitmap image, Map map) {
    std::vector<uint32_t> row(image.Width());
    for (int y = 0; y < image.Height(); ++y) {
        image.ReadArgb(0, y, row);
        std::ranges::transform(row, row.begin(), map);
        image.WriteArgb(0, y, row);
    }
    return image;
}

}  // namespace

int TImageList::Add(const TBitmap& strip) {
    if (Width() <= 0 || Height() <= 0 || strip.LogicalSize().Width < Width())
        throw EInvalidOperation("Invalid image size");
    const int first = Count();
    for (int left = 0; left + Width() <= strip.LogicalSize().Width; left += Width()) {
        TBitmap& image = images_.emplace_back(Round(Width() * strip.Scale()), Round(Height() * strip.Scale()));
        image.SetHasAlpha(true);
        image.SetScale(strip.Scale());
        image.Canvas().Draw(-left, 0, strip);
    }
    Changed();
    return first;
}

void TImageList::SetSize(int width, int height) {
    size_ = {width, height};
    images_.clear();
    overlays_.clear();
    Changed();
}

void TImageList::Changed() {
    for (const auto& client : std::vector(clients_)) client.second();
}

void TImageList::Overlay(int index, int overlay) {
    if (overlay < 0 || overlay >= kOverlayCount) throw EInvalidOperation("Invalid ImageList Index");
    overlays_[overlay] = index;
    Changed();
}

int TImageList::OverlayImage(int overlay) const {
    const auto found = overlays_.find(overlay);
    return found == overlays_.end() ? -1 : found->second;
}

const TBitmap& TImageList::Image(int index) const {
    if (index < 0 || index >= Count()) throw EInvalidOperation("Invalid ImageList Index");
    return images_[index];
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index, ImageBlend blend) const {
    if (index < 0 || index >= Count()) return;
    if (blend.Percent == 0) return canvas.Draw(x, y, images_[index]);
    const TColor color = ColorToRGB(blend.Color);
    const auto mix = [&](int own, int other) { return own + (other - own) * blend.Percent / 100; };
    const auto tint = [&](uint32_t p) {
        return qRgba(mix(qRed(p), GetRValue(color)), mix(qGreen(p), GetGValue(color)), mix(qBlue(p), GetBValue(color)),
                     qAlpha(p));
    };
    canvas.Draw(x, y, Mapped(images_[index], tint));
}

void TImageList::DrawDisabled(TCanvas& canvas, int x, int y, int index) const {
    if (index < 0 || index >= Count()) return;
    const auto fade = [](uint32_t p) { return qRgba(qGray(p), qGray(p), qGray(p), qAlpha(p) / 2); };
    canvas.Draw(x, y, Mapped(images_[index], fade));
}

void TImageList::RegisterChanges(TComponent& client, std::function<void()> on_change) {
    UnregisterChanges(client);
    clients_.emplace_back(&client, std::move(on_change));
    FreeNotification(client);
}

void TImageList::UnregisterChanges(TComponent& client) {
    std::erase_if(clients_, [&](const auto& entry) { return entry.first == &client; });
}

void TImageList::Notification(TComponent& component, TOperation operation) {
    if (operation == opRemove) UnregisterChanges(component);
}

}  // namespace reelpost::inline platform
