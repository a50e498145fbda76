// Converts a picture by the extensions of its file names: picture-convert [--frame N] IN OUT
// With --frame, an animated GIF gives frame N as the animation shows it.

#include <algorithm>
#include <cstdio>
#include <string>
#include <typeinfo>

#include "picture/gif_painter.h"
#include "picture/picture_formats.h"
#include "platform/base/number_text.h"
#include "platform/base/text.h"
#include "platform/graphics/picture.h"

using namespace reelpost;

namespace {

/// ".bmp, .gif and .png", as registered.
std::string KnownExtensions() {
    std::vector<std::string> extensions;
    for (const PictureFormat& format : TPicture::FileFormats()) extensions.push_back("." + LowerCase(format.extension));
    std::ranges::sort(extensions);
    std::string text;
    for (size_t i = 0; i < extensions.size(); ++i)
        text += (i == 0 ? "" : i + 1 == extensions.size() ? " and " : ", ") + extensions[i];
    return text;
}

/// The picture class that the file's extension names; the error says which extensions there are.
const PictureFormat& FormatFor(const Path& path) {
    const std::string extension = path.has_extension() ? path.extension().string().substr(1) : "";
    static const std::vector<PictureFormat> formats = TPicture::FileFormats();
    for (const PictureFormat& format : formats)
        if (SameText(format.extension, extension)) return format;
    const std::string what = extension.empty() ? "\"" + path.string() + "\" has no picture file extension"
                                               : "Unknown picture file extension (." + extension + ")";
    throw EInvalidGraphic(what + ". picture-convert reads and writes " + KnownExtensions() +
                          " files; image-convert takes the other formats.");
}

int Convert(int argc, char** argv) {
    int frame = -1;
    int first = 1;
    if (argc == 5 && std::string(argv[1]) == "--frame") {
        const std::optional<int> number = TryStrToInt(argv[2]);
        if (!number) throw Exception("--frame takes a whole number, not \"" + std::string(argv[2]) + "\"");
        frame = *number;
        first = 3;
    } else if (argc != 3) {
        picture::RegisterPictureFormats();
        std::fprintf(stderr, "usage: picture-convert [--frame N] IN OUT\nIN and OUT are %s files.\n",
                     KnownExtensions().c_str());
        return 2;
    }
    picture::RegisterPictureFormats();
    FormatFor(argv[first]);
    TPicture input;
    input.LoadFromFile(argv[first]);
    const TGraphic* source = input.Graphic();
    if (source->Empty()) throw Exception("The picture is empty");
    TBitmap composed;
    if (auto* gif = dynamic_cast<picture::TGIFPicture*>(input.Graphic()); gif && frame >= 0) {
        if (frame >= gif->Images().Count()) throw Exception("The picture has no frame " + std::to_string(frame));
        // Where no frame paints, the GIF's background colour shows.
        const auto& colors = gif->GlobalColorMap().Colors();
        const int background = gif->Header().BackgroundIndex;
        composed = picture::ComposeFrame(*gif, frame, background < std::ssize(colors) ? colors[background] : clBlack);
        source = &composed;
    }
    const Path output = argv[first + 1];
    const std::unique_ptr<TGraphic> made = FormatFor(output).create();
    // Picture classes convert to and from bitmaps, not into one another.
    if (typeid(*source) != typeid(*made) && dynamic_cast<const TBitmap*>(source) == nullptr) {
        composed.Assign(*source);
        source = &composed;
    }
    // A picture of the output's class saves itself, without a copy of all its pixels.
    if (typeid(*source) == typeid(*made)) {
        source->SaveToFile(output);
        return 0;
    }
    made->Assign(*source);
    made->SaveToFile(output);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Convert(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "picture-convert: %s\n", error.what());
        return 1;
    }
}
