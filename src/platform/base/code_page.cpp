#include "platform/base/code_page.h"

#include <unicode/ucnv.h>

#include "platform/base/exception.h"
#include "platform/base/text.h"

namespace reelpost::inline platform {

namespace {

// Bytes 0x80 to 0x9F; the five unassigned ones stand for the control characters of the same value.
constexpr std::u16string_view kWindows1252Block = u"€\x81‚ƒ„…†‡ˆ‰Š‹Œ\x8DŽ\x8F\x90‘’“”•–—˜™š›œ\x9DžŸ";
static_assert(kWindows1252Block.size() == 32);

char16_t FromWindows1252(uint8_t byte) { return byte >= 0x80 && byte < 0xA0 ? kWindows1252Block[byte - 0x80] : byte; }

char ToWindows1252(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
    const size_t index = kWindows1252Block.find(unit);
    return index == std::u16string_view::npos ? '?' : static_cast<char>(0x80 + index);
}

icu::LocalUConverterPointer OpenConverter(int code_page) {
    for (const char* prefix : {"windows-", "cp"}) {
        UErrorCode status = U_ZERO_ERROR;
        icu::LocalUConverterPointer converter(ucnv_open((prefix + std::to_string(code_page)).c_str(), &status));
        if (U_FAILURE(status)) continue;
        ucnv_setSubstString(converter.getAlias(), u"?", 1, &status);
        return converter;
    }
    throw EConvertError("Unknown code page " + std::to_string(code_page));
}

/// Runs an ICU conversion twice: to learn the length, then to fill the result.
template <typename Result, typename Source, typename Function>
Result Convert(Source source, int code_page, Function convert) {
    const auto converter = OpenConverter(code_page);
    UErrorCode status = U_ZERO_ERROR;
    Result result(convert(converter.getAlias(), nullptr, 0, source.data(), source.size(), &status), 0);
    status = U_ZERO_ERROR;
    convert(converter.getAlias(), result.data(), result.size(), source.data(), source.size(), &status);
    if (U_FAILURE(status)) throw EConvertError(std::string("Cannot convert text: ") + u_errorName(status));
    return result;
}

}  // namespace

std::u16string DecodeCodePage(std::string_view bytes, int code_page) {
    if (code_page == kUtf8CodePage) return ToUtf16(bytes);
    if (code_page != kWindows1252) return Convert<std::u16string>(bytes, code_page, ucnv_toUChars);
    std::u16string text;
    for (char byte : bytes) text += FromWindows1252(byte);
    return text;
}

std::string EncodeCodePage(std::u16string_view text, int code_page) {
    if (code_page == kUtf8CodePage) return ToUtf8(text);
    if (code_page != kWindows1252) return Convert<std::string>(text, code_page, ucnv_fromUChars);
    std::string bytes;
    for (char16_t unit : text) bytes += ToWindows1252(unit);
    return bytes;
}

}  // namespace reelpost::inline platform
