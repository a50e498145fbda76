// The vector-object and layers-and-objects streams, and single objects: bad data throws a stream, image or zlib error,
// and a block that loads writes one that loads the same objects again.

#include <QApplication>

#include "image/views/vector_view.h"
#include "platform/base/exception.h"
#include "platform/base/memory_stream.h"

using namespace reelpost;
using namespace reelpost::image;

namespace {

QApplication& Application() {
    static int argc = 1;
    static char name[] = "vector_streams_fuzzer";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(argc, argv);
    return application;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Application();
    if (size < 1) return 0;
    // The first byte chooses the stream, the rest is its content.
    const bool layers_too = data[0] & 1;
    TImageVectorView view;
    view.SetOffScreen(true);
    if ((data[0] & 2) && size >= 2) {
        // A single object of the version that the second byte names; one read whole writes one that reads whole.
        TMemoryStream stream(Bytes(data + 2, data + size));
        int handle;
        try {
            handle = view.ReadObject(stream, char(data[1]));
        } catch (const Exception&) {
            return 0;
        }
        if (handle < 0) return 0;
        TMemoryStream saved;
        view.WriteObjects(saved, handle);
        saved.SetPosition(0);
        TImageVectorView again;
        if (again.ReadObject(saved, 'P') < 0 || saved.Position() != saved.Size()) __builtin_trap();
        return 0;
    }
    TMemoryStream stream(Bytes(data + 1, data + size));
    bool loaded = false;
    try {
        loaded = layers_too ? view.LoadFromStreamAll(stream) : view.LoadFromStreamIEV(stream);
    } catch (const Exception&) {
        // Whatever was read, the sharing and the default object's bitmap are back.
        if (!view.ShareBitmaps || !view.GetSharedBitmap(view.GetObjectRecord(-1)->BitmapIndex)) __builtin_trap();
        return 0;
    }
    if (!loaded) return 0;
    TMemoryStream saved;
    view.SaveToStreamIEV(saved);
    saved.SetPosition(0);
    TImageVectorView again;
    if (!again.LoadFromStreamIEV(saved) || again.ObjectsCount() != view.ObjectsCount()) __builtin_trap();
    return 0;
}
