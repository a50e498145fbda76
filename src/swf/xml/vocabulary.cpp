#include "swf/xml/vocabulary.h"

#include "platform/base/text.h"
#include "swf/io/bit_math.h"

namespace reelpost::swf {

namespace {

constexpr std::pair<uint8_t, std::string_view> kFillStyles[] = {
    {0x00, "Solid"},      {0x10, "LinearGradient"}, {0x12, "RadialGradient"},      {0x13, "FocalGradient"},
    {0x40, "TileBitmap"}, {0x41, "ClipBitmap"},     {0x42, "NonSmoothTileBitmap"}, {0x43, "NonSmoothClipBitmap"},
};

constexpr std::string_view kFilters[] = {"DropShadow",   "Blur",        "Glow",        "Bevel",
                                         "GradientGlow", "Convolution", "ColorMatrix", "GradientBevel"};

}  // namespace

int IndexOfText(std::string_view text, Words words) {
    for (size_t i = 0; i < words.size(); ++i) {
        if (SameText(words[i], text)) return i;
    }
    return -1;
}

std::string_view PickString(int index, Words words) {
    if (index < 0 || index >= std::ssize(words)) throw ESWFError("The value " + std::to_string(index) + " has no name");
    return words[index];
}

std::string SetToText(uint32_t bits, Words words) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        if (bits >> i & 1) text.append(text.empty() ? "" : ", ").append(words[i]);
    }
    return text;
}

uint32_t TextToSet(std::string_view text, Words words) {
    const std::string compact = ReplaceAll(text, " ", "");
    uint32_t bits = 0;
    for (std::string_view word : Split(compact, ',')) {
        if (const int index = IndexOfText(word, words); index >= 0) bits |= 1u << index;
    }
    return bits;
}

std::string FillStyleName(uint8_t type, bool with_prefix) {
    for (const auto& [code, name] : kFillStyles) {
        if (code == (type & 0x7F)) return (with_prefix ? "SWFFill" : "") + std::string(name);
    }
    return {};
}

uint8_t FillStyleTypeByName(std::string_view name) {
    for (const auto& [code, known] : kFillStyles) {
        if (SameText(known, name)) return code;
    }
    return 0;
}

std::string_view FilterName(uint8_t id) { return PickString(id, kFilters); }

uint8_t FilterIdByName(std::string_view name) { return std::max(IndexOfText(name, kFilters), 0); }

}  // namespace reelpost::swf
