#pragma once

#include <gmock/gmock.h>

#include <QTest>
#include <QWidget>

#include "image/views/vector_view.h"

namespace reelpost::image {

/// A vector view over a white image, at 100 percent and with the image at its top left, shown in a window.
struct DrawnView {
    explicit DrawnView(TSize client = {200, 150}, TSize image = {200, 150}) {
        view = new TImageVectorView;
        view->setParent(&window);
        view->SetBorderStyle(bsNone);
        view->setGeometry(0, 0, client.Width, client.Height);
        window.resize(client.Width, client.Height);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        TRasterBitmap white(image.Width, image.Height, ra24RGB);
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x) white.SetPixelRGB(x, y, {255, 255, 255});
        view->GetRasterBitmap()->Assign(white);
        view->SetCenter(false);
        view->Update();
    }

    int Add(TVectObject record) {
        const int handle = view->AddObject(record);
        view->Update();
        return handle;
    }

    /// The composed pixel, after a repaint.
    TRGB At(int x, int y) {
        view->Update();
        view->Repaint();
        TRasterBitmap pixels;
        pixels.WrapPlatformBitmap(&view->GetBackBuffer(), false);
        return pixels.GetPixelRGB(x, y);
    }

    QWidget window;
    TImageVectorView* view;
};

constexpr TRGB Rgb(TColor color) { return {.B = GetBValue(color), .G = GetGValue(color), .R = GetRValue(color)}; }

}  // namespace reelpost::image
