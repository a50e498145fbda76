#include "image/io/source_text.h"

#include "image/core/settings.h"
#include "image/core/support/base64.h"
#include "platform/base/memory_stream.h"
#include "platform/base/rounding.h"
#include "platform/base/text.h"

namespace reelpost::image {
namespace {

constexpr char kLineEnd[] = "\r\n";

/// The last line is left open.
std::string ByteList(ByteSpan data, const std::string& indent, const std::string& prefix) {
    constexpr size_t kFullLine = 70;
    std::string text, line;
    for (size_t i = 0; i + 1 < data.size(); ++i) {
        line += prefix + BytesToHex(data.subspan(i, 1)) + ',';
        if (line.size() <= kFullLine) continue;
        text += indent + line + kLineEnd;
        line.clear();
    }
    return text + indent + line + prefix + BytesToHex(data.last(1));
}

}  // namespace

std::string ByteArrayText(std::u16string_view file_name, ByteSpan data) {
    std::string name = ToUtf8(file_name.substr(file_name.rfind(u'/') + 1));
    if (const size_t dot = name.find('.'); dot != name.npos) name[dot] = '_';
    const std::string size_name = name + "_Size";

    std::string text = std::string("const") + kLineEnd;
    text += "  " + size_name + " = " + std::to_string(data.size()) + ';' + kLineEnd;
    text += "  " + name + " : array [0.." + size_name + "-1] of byte = (" + kLineEnd;
    return text + ByteList(data, "    ", "$") + ");" + kLineEnd;
}

std::string HexText(ByteSpan data) {
    return R"(\\ Size=)" + std::to_string(data.size()) + kLineEnd + ByteList(data, "", "0x") + kLineEnd;
}

std::string Base64Text(ByteSpan data) {
    ViewStream source(data);
    TMemoryStream text;
    WriteStreamAsBase64Lines(source, text, 76);
    return std::string(AsText(text.Data()));
}

std::string CharacterPicture(const TRasterBitmap& image) {
    constexpr std::string_view kRamp = "W@#*+:., ";
    std::string text;
    for (int y = 0; y < image.Height(); ++y) {
        for (const TRGB& pixel : std::span(image.Row<TRGB>(y), image.Width())) {
            const int gray =
                (pixel.R * RedToGrayWeight + pixel.G * GreenToGrayWeight + pixel.B * BlueToGrayWeight) / 100;
            text += kRamp[std::min<size_t>(Round(gray / 255.0 * kRamp.size()), kRamp.size() - 1)];
        }
        text += kLineEnd;
    }
    return text;
}

}  // namespace reelpost::image
