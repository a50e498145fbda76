#include "made_by_others.h"

#include <unistd.h>

#include <fstream>

#include "support/command.h"

namespace reelpost::image {

namespace {

Bytes MadeFromRaw(const TRasterBitmap& image, const std::vector<std::string>& options, const std::string& format,
                  bool with_alpha) {
    std::string samples;
    std::vector<TRGB> row(image.Width());
    const TRasterBitmap* alpha = with_alpha ? image.AlphaChannel() : nullptr;
    for (int y = 0; y < image.Height(); ++y) {
        image.ReadRowAsRGB(0, y, row);
        for (int x = 0; x < image.Width(); ++x) {
            samples += {char(row[x].R), char(row[x].G), char(row[x].B)};
            if (alpha) samples += char(alpha->GetPixelByte(x, y));
        }
    }
    std::vector<std::string> command{
        "convert-im6", "-size", std::to_string(image.Width()) + "x" + std::to_string(image.Height()),
        "-depth",      "8",     alpha ? "rgba:-" : "rgb:-"};
    command.insert(command.end(), options.begin(), options.end());
    command.push_back(format + ":-");
    return Joined({AsBytes(test::OutputOf(command, samples))});
}

}  // namespace

Bytes MadeByMagick(const TRasterBitmap& image, const std::vector<std::string>& options, const std::string& format) {
    return MadeFromRaw(image, options, format, false);
}

Bytes MadeByMagickWithAlpha(const TRasterBitmap& image, const std::vector<std::string>& options,
                            const std::string& format) {
    return MadeFromRaw(image, options, format, true);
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
