// Loads an image by its content and saves it in the format that the new name's extension stands for. The input may
// also be an http, https or ftp URL, or a frame of a media file as FILE::N.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "image/codecs/common/read_target.h"
#include "image/codecs/jpeg/jpeg.h"
#include "image/core/support/url_scheme.h"
#include "image/io/detection.h"
#include "image/io/file_formats.h"
#include "image/io/formats/format_driver.h"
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

/// Why `file` cannot be read, in the user's terms; nothing when it can. What a reader would find there is not asked.
/// A video may also come from a pipe or a device.
std::optional<std::string> UnreadableFile(const std::string& file, bool is_video) {
    const int handle = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return "The file does not exist";
        return "The file cannot be read: " + SysErrorMessage(errno);
    }
    struct stat status;
    const bool read = ::fstat(handle, &status) == 0;
    ::close(handle);
    if (read && S_ISDIR(status.st_mode)) return "It is a folder, not a file";
    if (read && !S_ISREG(status.st_mode) && !is_video) return "It is not a regular file";
    return std::nullopt;
}

/// Why no picture can be saved under `output`, in the user's terms; nothing when the name can take one.
std::optional<std::string> UnwritableName(const std::string& output) {
    if (output.empty()) return "The name is empty";
    std::error_code error;
    if (std::filesystem::is_directory(output, error)) return "It is a folder, not a file";
    const std::u16string name = ToUtf16(output);
    const std::u16string_view extension = ExtensionOf(name);
    if (FindDriverForSaving(extension) != nullptr) return std::nullopt;
    if (const FileFormatPtr format = FindFileFormatByExtension(extension); format && format->Write) return std::nullopt;
    if (extension.empty()) return "It has no extension to tell the format to write";
    return "No picture format is written with the extension \"" + ToUtf8(extension) + "\"";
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

/// The size that the file declares, as the user reads it.
std::string SizeText(const TIOParamsVals& params) {
    return "(" + std::to_string(params.Width) + " x " + std::to_string(params.Height) + " pixels)";
}

std::string TooLarge(const TIOParamsVals& params) { return "The picture is too large " + SizeText(params); }

/// Why the reader refused the picture, where it knows; `damaged` says that it is damaged.
std::optional<std::string> Refusal(const TIOParamsVals& params, const char* damaged) {
    switch (params.ReadRefusal) {
        case rrUnknown: return std::nullopt;
        case rrDamaged: return damaged;
        case rrTooLarge: return TooLarge(params);
        case rrTooManyScans:
            // Either bound may be the one met: the number of scans, or the blocks that they pass over in all.
            return "The picture has too many scans for its size " + SizeText(params) + ": at most " +
                   std::to_string(kMostJpegScans) + " are read, and at most " + std::to_string(kMostJpegScanPasses) +
                   " passes over the blocks of a large picture";
        case rrTooManyTiles: return "The picture has too many tiles for the bytes of its file";
        case rrOutOfMemory: return "There is not enough memory for the picture " + SizeText(params);
        case rrUnsupported: return "Pictures of this kind are not read: " + params.ReadUnsupported;
        case rrTooManyCodeBlocks:
            return "The picture has too many code-blocks and precincts for its size " + SizeText(params);
        case rrTooLargeForFile: return "The file is too short for the picture it declares " + SizeText(params);
    }
    return std::nullopt;
}

/// Why a file that was there could not be loaded: as its reader found, or else as far as its header tells.
std::string FileFailure(const TImageIO& io, const std::string& input) {
    const std::u16string name = ToUtf16(input);
    if (DetectFileFormat(name, /*check_extension=*/true) == ioUnknown)
        return "The file is not a picture of any known format";
    if (const auto refusal = Refusal(io.FormatParams(), "The file is damaged")) return *refusal;
    TImageIO probe;
    probe.ParamsFromFile(name);
    const TIOParamsVals& params = probe.FormatParams();
    // No reader takes a picture beyond this size, whatever else it says.
    if (!probe.AbortFlag() && int64_t{params.Width} * params.Height > kMostReadPixels) return TooLarge(params);
    return "The file is damaged";
}

/// Why a load failed, for the user.
std::string LoadFailure(const TImageIO& io, const std::string& input) {
    if (GetURLScheme(ToUtf16(input)) != usNone) {
        if (!io.URLFailure().empty()) return io.URLFailure();
        return Refusal(io.FormatParams(), "The picture that the server sent is damaged")
            .value_or("The picture that the server sent is damaged");
    }
    if (const auto frame = MediaFrame(input)) {
        // The count is known once the video is open.
        const int count = io.FormatParams().MediaFrameCount;
        if (count <= 0) return "The file is not a video that can be read";
        if (frame->second < 0 || frame->second >= count)
            return "The video has no frame " + std::to_string(frame->second) + " (its frames are 0 to " +
                   std::to_string(count - 1) + ")";
        return "Frame " + std::to_string(frame->second) + " of the video is damaged";
    }
    return FileFailure(io, input);
}

void Convert(const std::string& input, const std::string& output, int frame) {
    // What an earlier run left when it was killed while writing.
    std::error_code no_current_folder;
    const Path absolute_output = std::filesystem::absolute(output, no_current_folder);
    if (!output.empty() && !no_current_folder) RemoveStaleTemporaries(absolute_output.parent_path());
    TImageIO io;
    TIOParamsVals& params = io.FormatParams();
    params.SetImageIndex(frame);
    params.BMPUseAlpha = true;
    if (input.empty()) throw Exception("Cannot load \"\"");
    if (GetURLScheme(ToUtf16(input)) == usNone) {
        const auto media = MediaFrame(input);
        if (const auto reason = UnreadableFile(media ? media->first : input, media.has_value()))
            throw Exception("Cannot load \"" + input + "\". " + *reason);
    }
    Load(io, input);
    if (io.AbortFlag()) throw Exception("Cannot load \"" + input + "\". " + LoadFailure(io, input));

    // The depth that was read would otherwise be the depth to write, which not every format or composed frame fits.
    params.BitsPerSample = 8;
    params.SamplesPerPixel = 3;
    if (const auto reason = UnwritableName(output)) throw Exception("Cannot save \"" + output + "\". " + *reason);
    io.SaveToFile(ToUtf16(output));
    if (io.AbortFlag()) throw Exception("Cannot save \"" + output + "\". The picture cannot be written in that format");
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
    const std::optional<int> frame = has_frame ? reelpost::TryStrToInt(argv[2]) : 0;
    if (!frame) {
        std::fprintf(stderr, "image-convert: the frame must be a whole number, not \"%s\"\n", argv[2]);
        return 2;
    }
    try {
        reelpost::image::Convert(argv[argc - 2], argv[argc - 1], *frame);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "image-convert: %s\n", error.what());
        return 1;
    }
}
