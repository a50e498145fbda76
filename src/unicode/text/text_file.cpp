#include "unicode/text/text_file.h"

#include <unistd.h>

#include <cerrno>

#include "platform/base/atomic_file.h"
#include "platform/base/memory_stream.h"
#include "platform/base/scope_exit.h"
#include "unicode/text/encodings.h"
#include "unicode/text/file_names.h"
#include "unicode/text/uni_file_stream.h"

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
    std::error_code absent;
    const Path path = std::filesystem::absolute(ToPath(file_name), absent);
    // Whoever holds the file would go on writing to the one that was replaced.
    errno = 0;
    const int held =
        std::filesystem::is_regular_file(path, absent) ? WideFileOpen(file_name, kOpenWrite) : kInvalidHandle;
    if (held == kInvalidHandle && errno == EBUSY)
        throw EFCreateError(FileErrorMessage("Cannot create file", path, EBUSY));
    const ScopeExit release([&] {
        if (held != kInvalidHandle) ::close(held);
    });
    WriteFileAtomically(path, content.Data());
}

}  // namespace reelpost::unicode
