#include <QCheckBox>
#include <QComboBox>

#include "image/views/image_view.h"
#include "pages.h"

namespace reelpost::gallery {

using namespace image;

namespace {

/// Rings of colour around a light centre, with fine lines that show the zoom's filter.
TRasterBitmap Rings(int width, int height) {
    TRasterBitmap bitmap(width, height, ra24RGB);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double dx = x - width / 2.0, dy = y - height / 2.0;
            const int ring = int(std::sqrt(dx * dx + dy * dy)) / 12;
            const bool line = x % 16 == 0 || y % 16 == 0;
            bitmap.SetPixelRGB(x, y,
                               line ? MakeRGB(30, 30, 30)
                                    : MakeRGB(uint8_t(90 + ring * 23), uint8_t(200 - ring * 11),
                                              uint8_t(120 + (x * 255 / width) / 2)));
        }
    }
    return bitmap;
}

}  // namespace

void FillImageViewPage(QWidget& page) {
    auto* form = new QFormLayout(&page);
    auto* view = new TImageView;
    view->setFixedSize(420, 320);
    view->SetBackgroundStyle(rabsChessboard);
    view->SetBackground(RGB(200, 200, 210));
    view->GetRasterBitmap()->Assign(Rings(640, 480));
    view->Update();
    // A lens layer, and a translucent one that the mouse can move and size.
    view->AddLayer();
    view->GetRasterBitmap()->Assign(Rings(120, 90));
    TRasterLayer& lens = view->CurrentLayerObject();
    lens.PosX = 380;
    lens.PosY = 60;
    lens.Magnify = true;
    lens.MagnifyShape = 1;
    lens.MagnifyRate = 3;
    view->AddLayer();
    TRasterBitmap& note = *view->GetRasterBitmap();
    note.Reallocate(160, 60, ra24RGB);
    note.FillWithValue(RGB(250, 220, 60));
    TRasterLayer& card = view->CurrentLayerObject();
    card.PosX = 60;
    card.PosY = 320;
    card.Transparency = 170;
    view->SetZoomFilter(rfTriangle);
    view->SetZoom(75);
    view->SetMouseInteract({miMoveLayers, miResizeLayers});
    view->SetCurrentLayer(0);
    // Plus and minus zoom by a quarter, 0 shows the whole image and 1 its pixels as they are.
    view->OnSpecialKey = [view](TComponent*, Qt::Key key, TShiftState, bool& handled) {
        handled = true;
        switch (key) {
            case Qt::Key_Plus:
            case Qt::Key_Equal: view->SetZoom(view->ZoomX() * 1.25); break;
            case Qt::Key_Minus: view->SetZoom(view->ZoomX() / 1.25); break;
            case Qt::Key_0: view->ZoomToFit(); break;
            case Qt::Key_1: view->SetZoom(100); break;
            default: handled = false;
        }
    };

    auto* navigator = new TImageView;
    navigator->setFixedSize(180, 140);
    navigator->SetBackground(RGB(60, 60, 70));
    view->SetNavigator(navigator);

    auto* mode = new QComboBox;
    static constexpr std::pair<const char*, TRasterMouseInteractItem> kModes[] = {
        {"Move and size layers", miMoveLayers},
        {"Zoom and scroll", miScroll},
        {"Rectangle", miSelect},
        {"Ellipse", miSelectCircle},
        {"Polygon", miSelectPolygon},
        {"Lasso", miSelectLasso},
        {"Magic wand", miSelectMagicWand},
    };
    for (const auto& [name, kind] : kModes) mode->addItem(name);
    QObject::connect(mode, &QComboBox::currentIndexChanged, view, [view](int index) {
        const TRasterMouseInteractItem kind = kModes[index].second;
        view->SetMouseInteract(kind == miMoveLayers ? TRasterMouseInteract{miMoveLayers, miResizeLayers}
                               : kind == miScroll   ? TRasterMouseInteract{miZoom, miScroll}
                                                    : TRasterMouseInteract{kind});
    });
    // The wand fills its region into the mask, so that Shift with the fill value 0 takes a region out again.
    view->MagicWandMode = 1;
    auto* take_out = new QCheckBox("Fill value 0: the wand with Shift takes out");
    QObject::connect(take_out, &QCheckBox::toggled, view, [view](bool on) { view->SelectionFillValue = on ? 0 : 1; });
    AddRow(*form, "Image view", {view, navigator});
    AddRow(*form, "Mouse", {mode, take_out});
}

}  // namespace reelpost::gallery
