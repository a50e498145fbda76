#include "picture/picture_formats.h"

#include <QGuiApplication>
#include <QScreen>

#include "picture/gif_picture.h"
#include "picture/png_picture.h"
#include "platform/graphics/picture.h"

namespace reelpost::picture {

void RegisterGifPictureFormat() {
    // Dithering to the web-safe colours helps only on a screen of 256 colours or fewer.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = application->primaryScreen()) GIFDefaults().AutoDitherActive = screen->depth() < 9;
    TPicture::RegisterFileFormat({"gif", "GIF Image", "TGIFPicture",
                                  []() -> std::unique_ptr<TGraphic> { return std::make_unique<TGIFPicture>(); }});
}

void RegisterPictureFormats() {
    RegisterGifPictureFormat();
    RegisterPngPictureFormat();
}

}  // namespace reelpost::picture
