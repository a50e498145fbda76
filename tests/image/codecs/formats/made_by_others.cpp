#include "made_by_others.h"

#include "support/command.h"

namespace reelpost::image {

Bytes MadeByMagick(const TRasterBitmap& image, const std::vector<std::string>& options, const std::string& format) {
    std::string rgb;
    std::vector<TRGB> row(image.Width());
    for (int y = 0; y < image.Height(); ++y) {
        image.ReadRowAsRGB(0, y, row);
        for (TRGB color : row) rgb += {char(color.R), char(color.G), char(color.B)};
    }
    std::vector<std::string> command{
        "convert-im6", "-size", std::to_string(image.Width()) + "x" + std::to_string(image.Height()),
        "-depth",      "8",     "rgb:-"};
    command.insert(command.end(), options.begin(), options.end());
    command.push_back(format + ":-");
    return Joined({AsBytes(test::OutputOf(command, rgb))});
}

}  // namespace reelpost::image
