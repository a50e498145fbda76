#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace reelpost::inline platform {

/// A logical font in its 8-bit form: a request for a font, what the enumeration of installed fonts tells of one, or
/// the font that a stored object draws with.
struct TLogFont {
    /// Negative for the height of the em square, positive for that of a line, 0 for a default size.
    int32_t Height = 0;
    int32_t Width = 0;
    /// In tenths of a degree.
    int32_t Escapement = 0;
    int32_t Orientation = 0;
    /// 400 is normal, 700 bold.
    int32_t Weight = 0;
    uint8_t Italic = 0;
    uint8_t Underline = 0;
    uint8_t StrikeOut = 0;
    uint8_t CharSet = 0;
    uint8_t OutPrecision = 0;
    uint8_t ClipPrecision = 0;
    /// 3 draws without antialiasing, 4 with it.
    uint8_t Quality = 0;
    uint8_t PitchAndFamily = 0;
    /// In UTF-8; empty when the record stands for no font. A stored record holds at most 31 bytes of it.
    std::string FaceName;
    /// The face's 32-byte field as a stored record held it, the bytes after the name's end included; all zero in a
    /// record that no file gave. The store writes it back unchanged for as long as it still holds the name.
    std::array<char, 32> StoredFace{};

    bool operator==(const TLogFont&) const = default;
};

}  // namespace reelpost::inline platform
