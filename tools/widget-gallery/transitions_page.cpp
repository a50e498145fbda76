#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "image/proc/extra_transitions.h"
#include "image/proc/offscreen_transition_host.h"
#include "image/views/image_view.h"
#include "pages.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::gallery {

using namespace image;

namespace {

constexpr TSize kStill{120, 90};

/// Two pictures that no transition can hide: stripes and rings.
TBitmap Picture(int width, int height, bool second) {
    TBitmap bitmap(width, height, pf24bit);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const double dx = x - width / 2.0, dy = y - height / 2.0;
            const bool ring = int(std::sqrt(dx * dx + dy * dy) / 8) % 2 == 0;
            const bool stripe = (x / 10) % 2 == 0;
            const TRGB color = second ? (ring ? MakeRGB(250, 200, 40) : MakeRGB(200, 60, 30))
                                      : (stripe ? MakeRGB(40, 90, 200) : MakeRGB(120, 190, 240));
            std::memcpy(row + 3 * x, &color, 3);
        }
    }
    return bitmap;
}

/// The frame halfway through, drawn after the first one as in a run.
QImage MiddleFrame(TRasterTransitionType type, TRasterBitmap& pan_zoom) {
    OffscreenTransitionHost host(RGB(30, 30, 30));
    TRasterTransitionEffects engine(host);
    engine.PanZoomImage = &pan_zoom;
    engine.PanZoomFrom = {0, 0, pan_zoom.Width(), pan_zoom.Height()};
    engine.PanZoomTo = {pan_zoom.Width() / 2, pan_zoom.Height() / 2, pan_zoom.Width(), pan_zoom.Height()};
    engine.Start(type, 1024, Picture(kStill.Width, kStill.Height, false), Picture(kStill.Width, kStill.Height, true));
    host.Tick();
    host.Now = 512;
    host.Tick();
    host.Tick();
    return ToQImage(host.Shown);
}

QString NameOf(int value) {
    return value == rattPanZoom ? QString("Pan and Zoom")
                                : QString::fromUtf8(Effects[value - 1].Name.data(), Effects[value - 1].Name.size());
}

}  // namespace

void FillTransitionsPage(QWidget& page) {
    auto* form = new QFormLayout(&page);

    // One picture after another, through the chosen transition.
    auto* view = new TImageView;
    view->setFixedSize(320, 240);
    view->SetBorderStyle(bsNone);
    view->SetBackground(RGB(30, 30, 30));
    view->GetRasterBitmap()->CopyFromPlatformBitmap(Picture(320, 240, false));
    view->Update();
    auto* effect = new QComboBox;
    for (int value = rattCrossDissolve; value <= rattPanZoom; ++value)
        effect->addItem(QString("%1  %2").arg(value).arg(NameOf(value)));
    auto* run = new QPushButton("Run");
    QObject::connect(run, &QPushButton::clicked, view, [view, effect, second = false]() mutable {
        const auto type = static_cast<TRasterTransitionType>(effect->currentIndex() + 1);
        view->PrepareTransition();
        second = !second;
        view->GetRasterBitmap()->CopyFromPlatformBitmap(Picture(320, 240, second));
        view->Transitions().PanZoomFrom = {0, 0, 320, 240};
        view->Transitions().PanZoomTo = {160, 120, 320, 240};
        view->Update();
        view->RunTransition(type, 1500);
    });
    AddRow(*form, "Image view", {view, effect, run});

    // Every transition halfway.
    auto* strip = new QWidget;
    auto* grid = new QGridLayout(strip);
    grid->setSpacing(6);
    TRasterBitmap pan_zoom;
    pan_zoom.CopyFromPlatformBitmap(Picture(kStill.Width, kStill.Height, true));
    constexpr int kColumns = 8;
    for (int value = rattCrossDissolve; value <= rattPanZoom; ++value) {
        auto* still = new QLabel;
        still->setPixmap(QPixmap::fromImage(MiddleFrame(static_cast<TRasterTransitionType>(value), pan_zoom)));
        auto* caption = new QLabel(QString("%1 %2").arg(value).arg(NameOf(value)));
        caption->setWordWrap(true);
        caption->setFixedWidth(kStill.Width);
        auto* cell = new QVBoxLayout;
        cell->addWidget(still);
        cell->addWidget(caption);
        cell->addStretch();
        grid->addLayout(cell, (value - 1) / kColumns, (value - 1) % kColumns);
    }
    auto* scroll = new QScrollArea;
    scroll->setWidget(strip);
    scroll->setMinimumSize(8 * (kStill.Width + 12) + 30, 420);
    form->addRow("Halfway", scroll);
}

}  // namespace reelpost::gallery
