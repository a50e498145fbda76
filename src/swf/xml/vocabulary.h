#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace reelpost::swf {

// Names are compared without regard to case.

using Words = std::span<const std::string_view>;

/// -1 when the text is not among the words.
int IndexOfText(std::string_view text, Words words);
/// Throws `ESWFError` for an index outside the words.
std::string_view PickString(int index, Words words);

/// The words of a set's bits, joined by ", ". Reading ignores blanks and unknown words.
std::string SetToText(uint32_t bits, Words words);
uint32_t TextToSet(std::string_view text, Words words);

/// Empty for an unknown type.
std::string FillStyleName(uint8_t type, bool with_prefix = false);
/// Solid for an unknown name.
uint8_t FillStyleTypeByName(std::string_view name);

std::string_view FilterName(uint8_t id);
/// DropShadow for an unknown name.
uint8_t FilterIdByName(std::string_view name);

}  // namespace reelpost::swf
