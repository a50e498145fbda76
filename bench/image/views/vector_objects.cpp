// How fast the vector view repaints many objects, against a QGraphicsScene holding the same shapes, and how hit
// testing grows with the objects.

#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <fstream>
#include <random>
#include <string_view>

#include "image/views/vector_view.h"
#include "platform/graphics/qt_bridge.h"
#include "platform/gui/application.h"
#include "support/comparison.h"

namespace reelpost::image {
namespace {

constexpr QSize kScreen{800, 600};
constexpr int kRepaints = 10;

/// Boxes, ellipses, lines and triangles in turn, spread over the image.
struct Shapes {
    explicit Shapes(int count) {
        std::minstd_rand random(11);
        for (int i = 0; i < count; ++i) {
            const int x = int(random() % 760), y = int(random() % 560);
            records.push_back({TVectObjectKind(i % 4),
                               {x, y, x + 8 + int(random() % 30), y + 8 + int(random() % 30)},
                               RGB(random() % 256, random() % 256, random() % 256)});
        }
    }
    struct Record {
        TVectObjectKind kind;
        TRect rect;
        TColor color;
    };
    std::vector<Record> records;
};

void Fill(TImageVectorView& view, const Shapes& shapes) {
    for (const Shapes::Record& s : shapes.records) {
        TVectObject o;
        o.SetRect(s.rect);
        o.PenColor = s.color;
        o.BrushColor = s.color;
        o.BrushStyle = bsSolid;
        switch (s.kind % 4) {
            case 0: o.Kind = vokBox; break;
            case 1: o.Kind = vokEllipse; break;
            case 2: o.Kind = vokLine; break;
            default:
                o.Kind = vokPolyline;
                o.PolyPoints = {{0, 10}, {5, 0}, {10, 10}};
                o.PolyBase = {0, 0, 10, 10};
                o.PolyClosed = true;
                break;
        }
        view.AddObject(o);
    }
}

void Fill(QGraphicsScene& scene, const Shapes& shapes) {
    for (const Shapes::Record& s : shapes.records) {
        const QColor color = ToQColor(s.color);
        const QRectF r(s.rect.Left, s.rect.Top, s.rect.Right - s.rect.Left + 1, s.rect.Bottom - s.rect.Top + 1);
        switch (s.kind % 4) {
            case 0: scene.addRect(r, QPen(color), QBrush(color)); break;
            case 1: scene.addEllipse(r, QPen(color), QBrush(color)); break;
            case 2: scene.addLine(QLineF(r.topLeft(), r.bottomRight()), QPen(color)); break;
            default:
                scene.addPolygon(QPolygonF({r.bottomLeft(), QPointF(r.center().x(), r.top()), r.bottomRight()}),
                                 QPen(color), QBrush(color));
                break;
        }
    }
}

/// The view of the repaint comparison, filled and shown.
void Prepare(TImageVectorView& view, const Shapes& shapes) {
    view.SetBorderStyle(bsNone);
    view.resize(kScreen);
    view.GetRasterBitmap()->Reallocate(kScreen.width(), kScreen.height(), ra24RGB);
    view.GetRasterBitmap()->FillWithValue(double(clWhite));
    Fill(view, shapes);
    view.Update();
    view.show();
}

/// Writes the pixels that the repaint comparison shows, so that two builds can be compared byte for byte.
int WriteRendering(const char* path) {
    TImageVectorView view;
    Prepare(view, Shapes(10000));
    QApplication::processEvents();
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::ofstream out(path, std::ios::binary);
    for (int y = 0; y < shown.height(); ++y)
        out.write(reinterpret_cast<const char*>(shown.constScanLine(y)), std::streamsize(shown.width()) * 4);
    return out ? 0 : 1;
}

/// How the scene's view is set up: as it comes, or with every setting that speeds a full repaint without changing
/// its pixels (no painter state saved per item, no index to walk when every item is in sight).
enum class PeerSetup { Default, Tuned };

double RepaintAgainstGraphicsScene(PeerSetup setup) {
    const Shapes shapes(10000);
    TImageVectorView view;
    Prepare(view, shapes);
    QGraphicsScene scene(0, 0, kScreen.width(), kScreen.height());
    scene.setBackgroundBrush(Qt::white);
    if (setup == PeerSetup::Tuned) scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    Fill(scene, shapes);
    QGraphicsView peer(&scene);
    peer.setRenderHint(QPainter::Antialiasing);
    if (setup == PeerSetup::Tuned)
        peer.setOptimizationFlags(QGraphicsView::DontSavePainterState | QGraphicsView::DontAdjustForAntialiasing);
    peer.setFrameShape(QFrame::NoFrame);
    peer.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    peer.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    peer.resize(kScreen);
    peer.show();
    QApplication::processEvents();
    return bench::TimeRatio(
        [&] {
            for (int i = 0; i < kRepaints; ++i) {
                view.Update();
                view.Repaint();
            }
        },
        [&] {
            for (int i = 0; i < kRepaints; ++i) peer.viewport()->repaint();
        });
}

double HitTestingGrowth() {
    TImageVectorView small, large;
    for (auto* view : {&small, &large}) {
        view->SetBorderStyle(bsNone);
        view->resize(kScreen);
        view->GetRasterBitmap()->Reallocate(kScreen.width(), kScreen.height(), ra24RGB);
        view->Update();
    }
    Fill(small, Shapes(10000));
    Fill(large, Shapes(100000));
    double distance = 0;
    const auto clicks = [&](TImageVectorView& view) {
        for (int i = 0; i < 20; ++i) view.FindObjectAt(17 * i, 13 * i, true, distance);
    };
    return bench::TimeRatio([&] { clicks(large); }, [&] { clicks(small); });
}

}  // namespace
}  // namespace reelpost::image

int main(int argc, char** argv) {
    using namespace reelpost;
    TApplication application(argc, argv);
    // --write-rendering FILE: the repaint comparison's pixels instead of the figures.
    if (argc == 3 && std::string_view(argv[1]) == "--write-rendering") return image::WriteRendering(argv[2]);
    return bench::RunComparisons(
        argc, argv,
        {
            {"repainting 10,000 vector objects of mixed kinds, against a QGraphicsScene of the same shapes", 1.0,
             [] { return image::RepaintAgainstGraphicsScene(image::PeerSetup::Default); }},
            {"repainting 10,000 vector objects of mixed kinds, against a QGraphicsScene of the same shapes without an "
             "index or saved painter states",
             1.0, [] { return image::RepaintAgainstGraphicsScene(image::PeerSetup::Tuned); }},
            {"hit testing among 100,000 objects, against among 10,000", 11, [] { return image::HitTestingGrowth(); }},
        });
}
