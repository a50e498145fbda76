#include "app/widgets/icons.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "icon_resources.h"

namespace reelpost::app {

namespace {

/// One icon's picture, read once for each colour it is drawn in and drawn once for each size a pixmap is asked at.
/// Every copy of the icon shares it, and it goes with the last of them.
class IconSource {
public:
    explicit IconSource(QByteArray svg) : svg_(std::move(svg)) {}

    QSvgRenderer& Renderer(const QColor& color) {
        std::unique_ptr<QSvgRenderer>& renderer = renderers_[color.rgb()];
        if (!renderer) {
            renderer =
                std::make_unique<QSvgRenderer>(QByteArray(svg_).replace("currentColor", color.name().toLatin1()));
            renderer->setAspectRatioMode(Qt::KeepAspectRatio);
        }
        return *renderer;
    }

    void Paint(QPainter* painter, const QRect& rect, const QColor& color) { Renderer(color).render(painter, rect); }

    QPixmap Pixmap(const QSize& size, const QColor& color) {
        QPixmap& pixmap = pixmaps_[{size.width(), size.height(), color.rgb()}];
        if (pixmap.isNull()) {
            pixmap = QPixmap(size);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            Paint(&painter, pixmap.rect(), color);
        }
        return pixmap;
    }

private:
    QByteArray svg_;
    std::map<QRgb, std::unique_ptr<QSvgRenderer>> renderers_;
    std::map<std::tuple<int, int, QRgb>, QPixmap> pixmaps_;
};

class ThemedIconEngine : public QIconEngine {
public:
    explicit ThemedIconEngine(std::shared_ptr<IconSource> source) : source_(std::move(source)) {}

    QIconEngine* clone() const override { return new ThemedIconEngine(source_); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        source_->Paint(painter, rect, Color(mode));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        return source_->Pixmap(size, Color(mode));
    }

private:
    static QColor Color(QIcon::Mode mode) {
        return QGuiApplication::palette().color(
            mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active,
            mode == QIcon::Selected ? QPalette::HighlightedText : QPalette::ButtonText);
    }

    std::shared_ptr<IconSource> source_;
};

}  // namespace

QIcon Icon(std::string_view name) {
    // Icons are made and drawn on the window thread only.
    static std::map<std::string, std::weak_ptr<IconSource>, std::less<>> sources;
    auto found = sources.find(name);
    if (found == sources.end()) found = sources.emplace(std::string(name), std::weak_ptr<IconSource>()).first;
    std::shared_ptr<IconSource> source = found->second.lock();
    if (!source) {
        const auto svg = kIconResources.Get(name);
        source = std::make_shared<IconSource>(QByteArray(reinterpret_cast<const char*>(svg.data()), svg.size()));
        found->second = source;
    }
    return QIcon(new ThemedIconEngine(std::move(source)));
}

}  // namespace reelpost::app
