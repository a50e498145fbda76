// How fast the image view pans a large photograph, against Qt painting the same part of it, and what it keeps.

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <random>

#include "image/views/image_view.h"
#include "platform/gui/application.h"
#include "support/comparison.h"

namespace reelpost::image {
namespace {

constexpr int kWidth = 6000, kHeight = 4000;
constexpr QSize kScreen{800, 600};
constexpr int kSteps = 40;

/// Gradients with some grain, as in a photograph.
TRGB PhotographPixel(int x, int y, std::minstd_rand& random) {
    const int grain = random() % 8;
    return MakeRGB(uint8_t((x * 255 / kWidth) ^ grain), uint8_t((y * 255 / kHeight) ^ grain), uint8_t((x + y) / 40));
}

void FillPhotograph(TRasterBitmap& image) {
    image.Reallocate(kWidth, kHeight, ra24RGB);
    std::minstd_rand random(7);
    for (int y = 0; y < kHeight; ++y) {
        TRGB* row = image.Row<TRGB>(y);
        for (int x = 0; x < kWidth; ++x) row[x] = PhotographPixel(x, y, random);
    }
}

QImage PhotographImage() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    std::minstd_rand random(7);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const TRGB c = PhotographPixel(x, y, random);
            row[x] = qRgb(c.R, c.G, c.B);
        }
    }
    return image;
}

/// The peer: a widget that paints a part of the photograph with `QPainter::drawImage`, nearest pixel.
class Painted : public QWidget {
public:
    explicit Painted(const QImage& photograph) : photograph_(photograph) { setAttribute(Qt::WA_OpaquePaintEvent); }
    QRect source, target;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(target, photograph_, source);
    }

private:
    const QImage& photograph_;
};

struct Scene {
    Scene() : painted(photograph) {
        view.SetBorderStyle(bsNone);
        view.resize(kScreen);
        FillPhotograph(*view.GetRasterBitmap());
        view.Update();
        view.show();
        painted.resize(view.viewport()->size());
        painted.show();
        QApplication::processEvents();
    }

    /// One repaint for each step of a pan to the right.
    void PanView() {
        for (int i = 0; i < kSteps; ++i) view.SetViewXY(view.ViewX() + 7, view.ViewY() + 3);
    }
    void PanPainted() {
        for (int i = 0; i < kSteps; ++i) {
            painted.source.translate(7, 3);
            painted.repaint();
        }
    }

    QImage photograph = PhotographImage();
    TImageView view;
    Painted painted;
};

double PanAtFullSize(Scene& scene) {
    scene.view.SetZoom(100);
    scene.view.SetViewXY(1000, 1000);
    const QSize room = scene.view.viewport()->size();
    return bench::TimeRatio(
        [&] {
            scene.view.SetViewXY(1000, 1000);
            scene.PanView();
        },
        [&] {
            scene.painted.target = {{0, 0}, room};
            scene.painted.source = {{1000, 1000}, room};
            scene.PanPainted();
        });
}

double RepaintAtFitSize(Scene& scene) {
    scene.view.ZoomToFit();
    const TPoint offset = scene.view.Offset();
    const TSize extent = scene.view.Extent();
    return bench::TimeRatio(
        [&] {
            for (int i = 0; i < kSteps; ++i) {
                scene.view.Update();
                scene.view.Repaint();
            }
        },
        [&] {
            scene.painted.target = {offset.X, offset.Y, extent.Width, extent.Height};
            scene.painted.source = {0, 0, kWidth, kHeight};
            for (int i = 0; i < kSteps; ++i) scene.painted.repaint();
        });
}

double ScrollAgainstWholeComposition(Scene& scene) {
    scene.view.SetZoom(100);
    TRasterBitmap flat;
    return bench::TimeRatio([&] { scene.view.SetViewXY(scene.view.ViewX() + 1, scene.view.ViewY()); },
                            [&] { scene.view.RenderLayersTo(flat); });
}

double MemoryAgainstImageAndScreen() {
    const double used = bench::PeakMemoryOf([] {
        TImageView view;
        view.SetBorderStyle(bsNone);
        view.resize(kScreen);
        FillPhotograph(*view.GetRasterBitmap());
        view.Update();
        view.show();
        QApplication::processEvents();
        for (int i = 0; i < kSteps; ++i) view.SetViewXY(view.ViewX() + 7, view.ViewY() + 3);
        view.ZoomToFit();
    });
    return used / (double(kWidth) * kHeight * 3 + double(kScreen.width()) * kScreen.height() * 3);
}

}  // namespace
}  // namespace reelpost::image

int main(int argc, char** argv) {
    using namespace reelpost;
    TApplication application(argc, argv);
    std::optional<image::Scene> scene;
    const auto shown = [&]() -> image::Scene& { return scene ? *scene : scene.emplace(); };
    return bench::RunComparisons(argc, argv,
                                 {
                                     {"panning a 24-megapixel photograph at 100 percent, against QPainter::drawImage",
                                      1.2, [&] { return image::PanAtFullSize(shown()); }},
                                     {"repainting it at fit size, against QPainter::drawImage of the same pixels", 1.2,
                                      [&] { return image::RepaintAtFitSize(shown()); }},
                                     {"a repaint after a one-pixel scroll, against composing the whole image", 0.1,
                                      [&] { return image::ScrollAgainstWholeComposition(shown()); }},
                                     // Once the display has been set up by the others.
                                     {"memory of a 24-megapixel view, against its image and one screen", 1.1,
                                      [] { return image::MemoryAgainstImageAndScreen(); }},
                                 });
}
