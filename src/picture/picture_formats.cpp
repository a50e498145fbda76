#include "picture/picture_formats.h"

#include "picture/gif_picture.h"
#include "platform/graphics/picture.h"

namespace reelpost::picture {

void RegisterGifPictureFormat() {
    TPicture::RegisterFileFormat({"gif", "GIF Image", "TGIFPicture",
                                  []() -> std::unique_ptr<TGraphic> { return std::make_unique<TGIFPicture>(); }});
}

void RegisterPictureFormats() {
    RegisterGifPictureFormat();
    // RegisterPngPictureFormat();
}

}  // namespace reelpost::picture
