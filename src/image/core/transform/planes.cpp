#include "image/core/transform/planes.h"

namespace reelpost::image {

TRasterBitmap BlankLike(const TRasterBitmap& model, TSize size) {
    TRasterBitmap blank;
    static_cast<StorageSettings&>(blank) = model;
    blank.Reallocate(size.Width, size.Height, model.PixelFormat());
    blank.SetPalette(model.Palette());
    return blank;
}

void ReplacePlanes(TRasterBitmap& image,
                   const std::function<TRasterBitmap(const TRasterBitmap& plane, bool is_alpha)>& make) {
    if (image.HasNoImage()) return;
    TRasterBitmap result = make(image, false);
    result.Full = false;
    if (image.HasAlphaChannel()) {
        const TRasterBitmap alpha = make(*image.AlphaChannel(), true);
        result.GetAlphaChannel()->AssignNoAlpha(alpha);
        result.AlphaChannel()->RecalcFullFlag();
    }
    // A platform bitmap may be someone else's, who must see the result in it.
    image.Location() == raTBitmap ? image.Assign(result) : result.MoveContentTo(image);
}

}  // namespace reelpost::image
