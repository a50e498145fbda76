#pragma once

#include <variant>

#include "platform/base/resource_table.h"

namespace reelpost::unicode {

/// A string kept in a resource table. Strings lie in blocks of 16: string N is in the resource "STRING<N / 16 + 1>",
/// where each is a 16-bit length and that many UTF-16 units.
struct NumberedString {
    const ResourceTable& module;
    uint16_t identifier;
};

/// A numbered string, or the bytes themselves: UTF-8 after a byte-order mark, else in the default code page.
using TResStringRec = std::variant<NumberedString, std::string_view>;

/// Empty when there is no record or no such string.
std::u16string LoadWideResString(const TResStringRec* record);

}  // namespace reelpost::unicode
