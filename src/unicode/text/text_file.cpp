#include "unicode/text/text_file.h"

#include "platform/base/atomic_file.h"
#include "platform/base/memory_stream.h"
#include "unicode/text/encodings.h"
#include "unicode/text/file_names.h"

namespace reelpost::unicode {

TextEncoding DetectTextEncoding(TStream& stream) {
    constexpr std::pair<std::string_view, TextEncoding> kMarks[] = {
        {"\xFF\xFE", TextEncoding::kUtf16LittleEndian},
        {"\xFE\xFF", TextEncoding::kUtf16BigEndian},
        {"\xEF\xBB\xBF", TextEncoding::kUtf8},
    };
    const int64_t start = stream.Position();
    char buffer[3];
    const std::string_view head(buffer, stream.Read(buffer, sizeof buffer));
    for (const auto& [mark, encoding] : kMarks) {
        if (!head.starts_with(mark)) continue;
        stream.SetPosition(start + mark.size());
        return encoding;
    }
    stream.SetPosition(start);
    return TextEncoding::kAnsi;
}

std::u16string ReadText(TStream& stream, TextEncoding encoding) {
    const Bytes bytes = stream.ReadToEnd();
    switch (encoding) {
        case TextEncoding::kUtf16LittleEndian: return DecodeUtf16(bytes, std::endian::little);
        case TextEncoding::kUtf16BigEndian: return DecodeUtf16(bytes, std::endian::big);
        case TextEncoding::kUtf8: return DecodeUtf8Leniently(AsText(bytes));
        case TextEncoding::kAnsi: break;
    }
    return AnsiToWide(AsText(bytes));
}

void ReplaceFile(std::u16string_view file_name, const std::function<void(TStream&)>& write) {
    TMemoryStream content;
    write(content);
    WriteFileAtomically(ToPath(WideExpandFileName(file_name)), content.Data());
}

}  // namespace reelpost::unicode
