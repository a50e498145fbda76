#include "library_pictures.h"

#include "image/io/image_io.h"
#include "movie/flash_image.h"
#include "platform/base/file_stream.h"
#include "platform/base/text.h"

namespace reelpost::movie {

namespace {

/// 24-bit colours, rows from the bottom up as a bitmap file has them.
TBMPReader Colors(const image::TRasterBitmap& picture) {
    TBMPReader colors;
    colors.SetSize(picture.Width(), picture.Height(), 24);
    std::vector<image::TRGB> row(picture.Width());
    for (int y = 0; y < picture.Height(); ++y) {
        picture.ReadRowAsRGB(0, y, row);
        uint8_t* line = colors.ScanLine(colors.RowFromTop(y));
        for (const image::TRGB& color : row) *line++ = color.B, *line++ = color.G, *line++ = color.R;
    }
    return colors;
}

TBMPReader Alpha(const image::TRasterBitmap& channel) {
    TBMPReader alpha;
    alpha.SetSize(channel.Width(), channel.Height(), 8);
    for (int y = 0; y < channel.Height(); ++y) {
        uint8_t* line = alpha.ScanLine(alpha.RowFromTop(y));
        for (int x = 0; x < channel.Width(); ++x) line[x] = channel.GetPixelByte(x, y);
    }
    return alpha;
}

}  // namespace

void LoadLibraryPicture(TFlashImage& image, const std::string& file_name) {
    // By its content, from the file alone: a name that looks like a URL or a video fetches nothing.
    TFileStream file(file_name, fmOpenRead);
    image::TImageIO io;
    // The size that the header states is judged before the picture is decoded.
    io.ParamsFromStream(file);
    TBMPReader::CheckSize(io.FormatParams().Width, io.FormatParams().Height, 24);
    file.SetPosition(0);
    io.LoadFromStream(file);
    const image::TRasterBitmap* picture = io.TargetBitmap();
    if (io.AbortFlag() || picture == nullptr || picture->HasNoImage())
        throw EInvalidOperation("\"" + file_name + "\" holds no picture that can be read");
    image.LoadFromBitmap(Colors(*picture));
    if (const image::TRasterBitmap* alpha = picture->AlphaChannel()) image.SetAlphaFromBitmap(Alpha(*alpha));
}

}  // namespace reelpost::movie
