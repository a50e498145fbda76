#include "unicode/text/resource_string.h"

#include "platform/base/memory_stream.h"
#include "unicode/text/encodings.h"

namespace reelpost::unicode {

namespace {

constexpr int kStringsPerBlock = 16;
constexpr size_t kMaxLength = 4096;

std::u16string LoadNumbered(const NumberedString& string) {
    const Resource* block = string.module.Find("STRING" + std::to_string(string.identifier / kStringsPerBlock + 1));
    if (block == nullptr) return {};
    ViewStream in(block->bytes);
    try {
        for (int i = 0; i < string.identifier % kStringsPerBlock; ++i) in.Seek(2 * in.ReadValue<uint16_t>(), soCurrent);
        return DecodeUtf16(in.ReadBytes(2 * in.ReadValue<uint16_t>())).substr(0, kMaxLength);
    } catch (const EReadError&) {
        return {};
    }
}

}  // namespace

std::u16string LoadWideResString(const TResStringRec* record) {
    if (record == nullptr) return {};
    if (const auto* numbered = std::get_if<NumberedString>(record)) return LoadNumbered(*numbered);
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    const auto bytes = std::get<std::string_view>(*record);
    return bytes.size() > kMark.size() && bytes.starts_with(kMark) ? DecodeUtf8(bytes.substr(kMark.size()))
                                                                   : AnsiToWide(bytes);
}

}  // namespace reelpost::unicode
