#include "tree/transfer/drag_image.h"

#include <QPainter>
#include <QWidget>
#include <cmath>

#include "platform/graphics/qt_bridge.h"

namespace reelpost::tree {

namespace {

class ImageWindow : public QWidget {
public:
    ImageWindow(QWidget& owner, QImage image)
        : QWidget(&owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint |
                              Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
          image_(std::move(image)) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        resize(image_.deviceIndependentSize().toSize());
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }

private:
    QImage image_;
};

void ForEachPixel(QImage& image, auto change) {
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) row[x] = change(row[x], x, y);
    }
}

void Brighten(QImage& image, int bias) {
    const auto add = [bias](int channel) { return std::clamp(channel + bias, 0, 255); };
    ForEachPixel(image, [&](QRgb pixel, int, int) {
        return qRgba(add(qRed(pixel)), add(qGreen(pixel)), add(qBlue(pixel)), qAlpha(pixel));
    });
}

}  // namespace

TTreeDragImage::TTreeDragImage(QWidget& owner) : owner_(owner) {}

TTreeDragImage::~TTreeDragImage() = default;

QImage TTreeDragImage::KeyedImage(const TBitmap& picture) const {
    QImage image = ToQImage(picture).convertToFormat(QImage::Format_ARGB32);
    image.setDevicePixelRatio(picture.Scale());
    if (ColorKey == clNone) return image;
    ForEachPixel(image, [key = ToQColor(ColorKey).rgb()](QRgb pixel, int, int) { return pixel == key ? 0 : pixel; });
    return image;
}

void TTreeDragImage::BuildAlphaChannel(QImage& image) const {
    constexpr double kFalloff = 8;
    const int center_x = image.width() / 2, center_y = image.height() / 2;
    const double extent = std::max(image.width(), image.height());
    ForEachPixel(image, [&](QRgb pixel, int x, int y) {
        const double weight = std::exp(-kFalloff * std::hypot(x - center_x, y - center_y) / extent);
        return qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), Round(qAlpha(pixel) * weight));
    });
}

void TTreeDragImage::PrepareImage(const TBitmap& picture, TPoint position, const IDataObject* data, TPoint hot_spot) {
    EndImageDrag();
    QImage image = KeyedImage(picture);
    if (data != nullptr) {
        system_picture_ = QPixmap::fromImage(image);
        return;
    }
    const bool fades = Fade || ColorKey != clNone;
    Brighten(image, PreBlendBias);
    // The window system does the blending, so the bias that follows it can only be given to the picture's share.
    if (Transparency > 0) Brighten(image, PostBlendBias * 255 / Transparency);
    if (fades) BuildAlphaChannel(image);
    window_ = std::make_unique<ImageWindow>(owner_, std::move(image));
    window_->setAttribute(Qt::WA_TranslucentBackground, fades);
    window_->setWindowOpacity(Transparency / 255.0);
    position_ = position;
    last_point_ = hot_spot;
}

bool TTreeDragImage::IsVisible() const { return window_ && window_->isVisible(); }

void TTreeDragImage::ShowImage() {
    if (!window_) return;
    window_->move(ToQPoint(position_));
    window_->show();
}

void TTreeDragImage::HideImage() {
    if (window_) window_->hide();
}

TPoint TTreeDragImage::AllowedMove(TPoint point) const {
    const TPoint way = point - last_point_;
    return {MoveRestriction == dmrVerticalOnly ? 0 : way.X, MoveRestriction == dmrHorizontalOnly ? 0 : way.Y};
}

bool TTreeDragImage::MoveImageTo(TPoint point, bool force_repaint) {
    const TPoint way = AllowedMove(point);
    if (way == TPoint{} && !force_repaint) return false;
    position_ = position_ + way;
    last_point_ = point;
    if (!IsVisible()) return true;
    window_->move(ToQPoint(position_));
    if (force_repaint) window_->update();
    return true;
}

TRect TTreeDragImage::VisibleBounds() const {
    return IsVisible() ? TRect::At(position_, {window_->width(), window_->height()}) : TRect{};
}

void TTreeDragImage::EndImageDrag() {
    window_.reset();
    system_picture_ = {};
}

}  // namespace reelpost::tree
