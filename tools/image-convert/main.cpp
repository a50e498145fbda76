// Loads an image by its content and saves it in the format that the new name's extension stands for. The input may
// also be an http, https or ftp URL, or a frame of a media file as FILE::N.

#include <cstdio>

#include "image/core/support/url_scheme.h"
#include "image/io/image_io.h"
#include "platform/base/atomic_file.h"
#include "platform/base/number_text.h"
#include "platform/base/text.h"

namespace reelpost::image {
namespace {

/// The frame that a name of the form FILE::N stands for.
std::optional<std::pair<std::string, int>> MediaFrame(const std::string& input) {
    const size_t mark = input.rfind("::");
    if (mark == input.npos) return std::nullopt;
    const std::optional<int> frame = TryStrToInt(input.substr(mark + 2));
    if (!frame) return std::nullopt;
    return std::pair{input.substr(0, mark), *frame};
}

void Load(TImageIO& io, const std::string& input) {
    if (GetURLScheme(ToUtf16(input)) != usNone) return io.LoadFromURL(ToUtf16(input));
    if (const auto frame = MediaFrame(input)) {
        io.OpenMediaFile(ToUtf16(frame->first));
        if (!io.AbortFlag()) io.LoadFromMediaFile(frame->second);
        return;
    }
    io.LoadFromFileAuto(ToUtf16(input));
}

void Convert(const std::string& input, const std::string& output, int frame) {
    // What an earlier run left when it was killed while writing.
    if (!output.empty()) RemoveStaleTemporaries(std::filesystem::absolute(output).parent_path());
    TImageIO io;
    TIOParamsVals& params = io.FormatParams();
    params.SetImageIndex(frame);
    params.BMPUseAlpha = true;
    Load(io, input);
    if (io.AbortFlag() || input.empty()) throw Exception("Cannot load \"" + input + '"');

    // The depth that was read would otherwise be the depth to write, which not every format or composed frame fits.
    params.BitsPerSample = 8;
    params.SamplesPerPixel = 3;
    io.SaveToFile(ToUtf16(output));
    if (io.AbortFlag() || output.empty()) throw Exception("Cannot save \"" + output + '"');
}

}  // namespace
}  // namespace reelpost::image

int main(int argc, char** argv) {
    const bool has_frame = argc > 2 && std::string_view(argv[1]) == "--frame";
    if (argc != 3 + 2 * has_frame) {
        std::fputs(
            "usage: image-convert [--frame N] IN OUT\n  IN may be a file, an http, https or ftp URL, or FILE::N for "
            "frame N of a video\n",
            stderr);
        return 2;
    }
    try {
        reelpost::image::Convert(argv[argc - 2], argv[argc - 1], has_frame ? std::atoi(argv[2]) : 0);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "image-convert: %s\n", error.what());
        return 1;
    }
}
