#include "tree/transfer/clipboard_text.h"

#include "platform/base/byte_reader.h"
#include "platform/base/text.h"

namespace reelpost::tree {

namespace {

constexpr std::string_view kDescriptionStart = "Version:";
constexpr size_t kDescriptionSize = 97;
constexpr std::string_view kBeforeFragment =
    R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN">)"
    R"(<html><head><META http-equiv=Content-Type content="text/html; charset=utf-8"></head><body><!--StartFragment-->)";
constexpr std::string_view kAfterFragment = "<!--EndFragment--></body></html>";

std::string OffsetLine(std::string_view label, size_t offset) {
    constexpr size_t kDigits = 8;
    const std::string number = std::to_string(offset);
    return std::string(label).append(kDigits - std::min(kDigits, number.size()), '0') + number + "\r\n";
}

}  // namespace

std::string WideToUtf8(std::u16string_view text) {
    std::u16string paired;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            paired += text.substr(i++, 2);
        } else if (!IsHighSurrogate(text[i]) && !IsLowSurrogate(text[i])) {
            paired += text[i];
        }
    }
    return ToUtf8(paired);
}

Bytes TextBlock(std::string_view text) {
    Bytes block(text.begin(), text.end());
    block.push_back(0);
    return block;
}

Bytes TextBlock(std::u16string_view text) {
    Bytes block(2 * (text.size() + 1));
    for (size_t i = 0; i < text.size(); ++i) Store<uint16_t>(&block[2 * i], text[i]);
    return block;
}

std::string_view TextOfBlock(ByteSpan block) { return AsText(block).substr(0, AsText(block).find('\0')); }

std::u16string WideTextOfBlock(ByteSpan block) {
    std::u16string text;
    for (ByteReader units(block); units.Remaining() >= 2;) {
        const auto unit = units.Read<char16_t>();
        if (unit == 0) break;
        text += unit;
    }
    return text;
}

void WrapHtmlFragment(std::string& html) {
    const size_t start = kDescriptionSize + kBeforeFragment.size(), end = start + html.size();
    const std::string description = std::string(kDescriptionStart) + "1.0\r\n" +
                                    OffsetLine("StartHTML:", kDescriptionSize) +
                                    OffsetLine("EndHTML:", end + kAfterFragment.size()) +
                                    OffsetLine("StartFragment:", start) + OffsetLine("EndFragment:", end);
    html.insert(0, description + std::string(kBeforeFragment)).append(kAfterFragment);
}

std::string_view WithoutHtmlDescription(std::string_view wrapped) {
    if (!wrapped.starts_with(kDescriptionStart)) return wrapped;
    return wrapped.substr(std::min(wrapped.find('<'), wrapped.size()));
}

}  // namespace reelpost::tree
