#include "made_by_others.h"

#include <unistd.h>

#include <fstream>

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

Pixels JudgedByFFmpeg(const std::string& decoder, ByteSpan file) {
    // Its pipe readers do not find images this small.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("judged-" + std::to_string(getpid()) + "." + decoder);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    const test::CommandResult result =
        test::RunCommand({"ffmpeg", "-loglevel", "error", "-f", "image2", "-c:v", decoder, "-i", path.string(), "-f",
                          "rawvideo", "-pix_fmt", "rgba", "-"});
    std::filesystem::remove(path);
    return result.status == 0 ? Joined({AsBytes(result.output)}) : Pixels{};
}

}  // namespace reelpost::image
