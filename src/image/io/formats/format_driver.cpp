#include "image/io/formats/format_driver.h"

#include "image/io/file_formats.h"

namespace reelpost::image {
namespace {

constexpr const FormatDriver* kDrivers[] = {&kJpegDriver,          &kGIFDriver,   &kTIFFDriver, &kPNGDriver,
                                            &kBMPDriver,           &kPXMDriver,   &kWBMPDriver, &kPCXDriver,
                                            &kDCXDriver,           &kTGADriver,   &kICODriver,  &kCURDriver,
                                            &kHeaderlessRAWDriver, &kJP2Driver,   &kJ2KDriver,  &kCameraRAWDriver,
                                            &kPSDDriver,           &kDICOMDriver, &kPSDriver,   &kPDFDriver};

}  // namespace

const FormatDriver* FindDriver(TIOFileType id) {
    for (const FormatDriver* driver : kDrivers)
        if (driver->id == id) return driver;
    return nullptr;
}

const FormatDriver* FindDriverForSaving(std::u16string_view extension) {
    for (const FormatDriver* driver : kDrivers)
        if (ListsExtension(driver->save_extensions, extension)) return driver;
    return nullptr;
}

void ApplyMask(TRasterBitmap& bitmap, const std::optional<TRasterMask>& mask) {
    if (!mask) return;
    TRasterBitmap& alpha = *bitmap.GetAlphaChannel();
    alpha.CopyFromMask(&*mask);
    alpha.ChangePixelFormat(ra8g);
}

}  // namespace reelpost::image
