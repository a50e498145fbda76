#pragma once

#include <gmock/gmock.h>

#include <QScreen>
#include <QTest>
#include <QWidget>

#include "image/views/image_view.h"
#include "platform/base/memory_stream.h"

namespace reelpost::image {

/// Reaches the handlers that the control's events call.
struct ExposedView : TImageView {
    using TImageView::AddEllipse;
    using TImageView::MouseWheel;
    using TImageView::ResizeSelectionByGrip;
    using TImageView::Scrolled;
    using TImageView::VisibleX;
    using TImageView::VisibleY;
};

/// A view of a known client size, shown in a window of its own.
struct ShownView {
    explicit ShownView(int width, int height) {
        view = new ExposedView;
        view->setParent(&window);
        view->SetBorderStyle(bsNone);
        view->setGeometry(0, 0, width, height);
        window.resize(width, height);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    ExposedView* view;
};

/// The display's pixels where a widget lies, as they are, without painting anew.
inline QImage ShownPixels(QWidget& part) {
    QWidget& window = *part.window();
    const QRect area(part.mapTo(&window, QPoint()), part.size());
    return window.screen()->grabWindow(window.winId()).toImage().copy(area).convertToFormat(QImage::Format_RGB32);
}

/// Each pixel tells where it lies: red is the column, green the row.
inline TRasterBitmap Coordinates(int width, int height, uint8_t blue = 77) {
    TRasterBitmap image(width, height, ra24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.SetPixelRGB(x, y, MakeRGB(x, y, blue));
    return image;
}

inline TRasterBitmap Pattern(int width, int height, const std::function<TRGB(int, int)>& color) {
    TRasterBitmap image(width, height, ra24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.SetPixelRGB(x, y, color(x, y));
    return image;
}

/// What a layers file says of one layer.
struct LayerEntry {
    bool visible = true, visible_box = true;
    int transparency = 255, pos_x = 0, pos_y = 0;
    bool cropped = false, locked = false, magnify = false;
    double magnify_rate = 2.0;
    uint8_t magnify_shape = 0, magnify_source = 1, operation = 0;
    int width = 0, height = 0;
    uint8_t filter = 0;
    bool use_filter = false;
    std::string name;
    Bytes user_data;
    bool is_mask = false, selectable = true, draw_outer = false;
    /// Written as the layer's image.
    Bytes image;
};

/// A layers file as the format describes it, the images after the entries.
inline Bytes LayersFile(int version, int format, const std::vector<LayerEntry>& layers) {
    TMemoryStream out;
    const auto flag = [&](bool value) { out.WriteValue<uint8_t>(value ? 1 : 0); };
    out.WriteText("DIVIZOVORURUZ");
    out.WriteValue<int32_t>(version);
    out.WriteValue<int32_t>(format);
    out.WriteValue<int32_t>(layers.size());
    std::vector<int64_t> pointers;
    for (const LayerEntry& layer : layers) {
        flag(layer.visible);
        flag(layer.visible_box);
        out.WriteValue<int32_t>(layer.transparency);
        out.WriteValue<int32_t>(layer.pos_x);
        out.WriteValue<int32_t>(layer.pos_y);
        flag(layer.cropped);
        flag(layer.locked);
        flag(layer.magnify);
        out.WriteValue<double>(layer.magnify_rate);
        out.WriteValue<uint8_t>(layer.magnify_shape);
        if (version >= 3) out.WriteValue<uint8_t>(layer.magnify_source);
        out.WriteValue<uint8_t>(layer.operation);
        out.WriteValue<int32_t>(layer.width);
        out.WriteValue<int32_t>(layer.height);
        if (version >= 3) {
            out.WriteValue<uint8_t>(layer.filter);
            flag(layer.use_filter);
            out.WriteValue<int32_t>(layer.name.size());
            out.WriteText(layer.name);
            out.WriteValue<int32_t>(layer.user_data.size());
            out.WriteBytes(layer.user_data);
            flag(layer.is_mask);
        }
        if (version >= 4) flag(layer.selectable);
        if (version >= 6) flag(layer.draw_outer);
        pointers.push_back(out.Position());
        out.WriteValue<uint64_t>(0);
    }
    // The images in reverse order, to show that the reader follows the pointers.
    for (int i = int(layers.size()) - 1; i >= 0; --i) {
        const int64_t at = out.Position();
        out.WriteBytes(layers[i].image);
        out.SetPosition(pointers[i]);
        out.WriteValue<uint64_t>(at);
        out.SetPosition(out.Size());
    }
    return out.Take();
}

}  // namespace reelpost::image
