#include "picture/png_picture.h"
#include "platform/base/memory_stream.h"
#include "platform/graphics/canvas.h"

/// Loads; a picture that loads is also drawn in each of its ways, read pixel by pixel, copied and saved again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost;
    using namespace reelpost::picture;
    TPNGPicture picture;
    try {
        TMemoryStream in(Bytes(data, data + size));
        picture.LoadFromStream(in);
    } catch (const Exception&) {
        return 0;
    }
    if (int64_t{picture.Width()} * picture.Height() > 1 << 16) return 0;
    try {
        TBitmap target(7, 5, size % 2 ? pf24bit : pf8bit);
        picture.Draw(target.Canvas(), target.Bounds());
        picture.Draw(target.Canvas(), {6, 4, -1, 0});
        for (int y = -1; y <= picture.Height(); ++y) {
            for (int x = -1; x <= picture.Width(); ++x) picture.PixelAt(x, y);
        }
        TPNGPicture copy;
        copy.Assign(picture);
        copy.InterlaceKind = size % 3 == 0;
        copy.FilterSet = TFilters::FromBits(size % 32);
        TMemoryStream out;
        copy.SaveToStream(out);
        out.SetPosition(0);
        TPNGPicture again;
        again.LoadFromStream(out);
        TBitmap bitmap;
        bitmap.Assign(again);
    } catch (const Exception&) {
    }
    return 0;
}
