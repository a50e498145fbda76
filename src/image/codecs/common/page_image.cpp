#include "image/codecs/common/page_image.h"

#include "image/codecs/tiff/fax.h"
#include "platform/base/memory_stream.h"

namespace reelpost::image {

const TRasterBitmap& PageImage(const TRasterBitmap& bitmap, std::optional<TRasterBitmap>& copy) {
    if (bitmap.PixelFormat() == ra1g || bitmap.PixelFormat() == ra24RGB) return bitmap;
    copy.emplace(bitmap);
    copy->ChangePixelFormat(ra24RGB);
    return *copy;
}

Bytes FaxCodedRows(const TRasterBitmap& image, bool group4, TProgressRecord& progress) {
    TMemoryStream coded;
    const auto encoder =
        MakeFaxEncoder(coded, group4 ? FaxCoding::Group4 : FaxCoding::Group3TwoDimensional, image.Width());
    const size_t row_bytes = (size_t(image.Width()) + 7) / 8;
    for (int y = 0; y < image.Height() && !progress.Aborted(); ++y) encoder->WriteRow({image.RowPointer(y), row_bytes});
    encoder->Finish();
    Bytes bytes = coded.Take();
    bytes.resize((bytes.size() + 3) / 4 * 4);
    return bytes;
}

std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

TJPEGColorSpace PageJpegColorSpace(TJPEGColorSpace wanted, bool grey_allowed) {
    if (wanted == jcRGB || wanted == jcYCbCr || (grey_allowed && wanted == jcGray)) return wanted;
    return jcYCbCr;
}

}  // namespace reelpost::image
