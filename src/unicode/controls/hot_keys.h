#pragma once

#include <QKeySequence>
#include <string>

namespace reelpost::unicode {

// A caption marks its hot key with "&", and "&&" is an ampersand. Of several marks the last one counts.

/// Counted from 1; 0 when there is none.
int HotKeyPosition(std::u16string_view caption);
std::u16string HotKeyOfCaption(std::u16string_view caption);
bool IsWideAccel(char16_t key, std::u16string_view caption);

/// Whether the user's language marks hot keys as "(&F)" after the caption.
bool IsFarEast();
/// With `far_east`, such a group goes as a whole.
std::u16string StripHotKeys(std::u16string_view caption, bool far_east = IsFarEast());
bool SameCaptionIgnoringCase(std::u16string_view a, std::u16string_view b);
bool SameCaptionExactly(std::u16string_view a, std::u16string_view b);

/// The caption with only the mark that counts, since Qt would take the first.
QString QtCaption(std::u16string_view caption);

/// Such as "Shift+Ctrl+Del".
std::u16string ShortCutToWideText(const QKeySequence& short_cut);

}  // namespace reelpost::unicode
