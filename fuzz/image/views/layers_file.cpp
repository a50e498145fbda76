// The layers file: a damaged one throws and leaves the view as it was; a sound one composes.

#include <QApplication>

#include "image/views/image_view.h"
#include "platform/base/exception.h"
#include "platform/base/memory_stream.h"

using namespace reelpost;
using namespace reelpost::image;

namespace {

QApplication& Application() {
    static int argc = 1;
    static char name[] = "layers_file_fuzzer";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(argc, argv);
    return application;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Application();
    TImageView view;
    view.SetOffScreen(true);
    view.GetRasterBitmap()->Reallocate(7, 5, ra24RGB);
    view.AddLayer();
    ViewStream stream({data, size});
    bool loaded = false;
    try {
        loaded = view.LoadLayersFromStream(stream);
    } catch (const EStreamError&) {
        if (view.LayersCount() != 2 || view.GetLayer(0).Bitmap().Size() != TSize{7, 5}) __builtin_trap();
        return 0;
    }
    if (!loaded) return 0;
    int64_t area = 0;
    for (int i = 0; i < view.LayersCount(); ++i)
        area += int64_t{view.GetLayer(i).GetWidth()} * view.GetLayer(i).GetHeight();
    if (area > (int64_t{1} << 22)) return 0;
    try {
        TRasterBitmap flat;
        view.RenderLayersTo(flat);
        view.SetZoom(37);
        view.Repaint();
    } catch (const EOutOfResources&) {
    }
    return 0;
}
