#include "unicode/controls/hot_keys.h"

#include <QLocale>

#include "platform/base/text.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::unicode {

int HotKeyPosition(std::u16string_view caption) {
    int position = 0;
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] == u'&' && caption[++i] != u'&') position = i + 1;
    }
    return position;
}

std::u16string HotKeyOfCaption(std::u16string_view caption) {
    const int position = HotKeyPosition(caption);
    return position > 0 ? std::u16string(1, caption[position - 1]) : u"";
}

bool IsWideAccel(char16_t key, std::u16string_view caption) { return SameText({&key, 1}, HotKeyOfCaption(caption)); }

bool IsFarEast() {
    const QLocale::Language language = QLocale().language();
    return language == QLocale::Japanese || language == QLocale::Chinese || language == QLocale::Korean;
}

std::u16string StripHotKeys(std::u16string_view caption, bool far_east) {
    std::u16string plain;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (far_east && caption.substr(i).starts_with(u"(&") && i + 3 < caption.size() && caption[i + 3] == u')') {
            i += 3;
        } else if (caption[i] != u'&' || ++i < caption.size()) {
            plain += caption[i];
        }
    }
    return plain;
}

bool SameCaptionIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return Collate(StripHotKeys(a), StripHotKeys(b)) == 0;
}

bool SameCaptionExactly(std::u16string_view a, std::u16string_view b) {
    return Collate(StripHotKeys(a), StripHotKeys(b), LetterCase::kRespect) == 0;
}

QString QtCaption(std::u16string_view caption) {
    const auto literal = [](std::u16string_view part) {
        return ToQString(StripHotKeys(part, false)).replace("&", "&&");
    };
    const int position = HotKeyPosition(caption);
    return position == 0 ? literal(caption)
                         : literal(caption.substr(0, position - 2)) + "&" + literal(caption.substr(position - 1));
}

std::u16string ShortCutToWideText(const QKeySequence& short_cut) {
    constexpr std::pair<Qt::Key, std::u16string_view> kNames[] = {
        {Qt::Key_Backspace, u"BkSp"}, {Qt::Key_Return, u"Enter"}, {Qt::Key_PageDown, u"PgDn"}};
    if (short_cut.isEmpty()) return {};
    const QKeyCombination stroke = short_cut[0];
    std::u16string text;
    if (stroke.keyboardModifiers() & Qt::ShiftModifier) text += u"Shift+";
    if (stroke.keyboardModifiers() & Qt::ControlModifier) text += u"Ctrl+";
    if (stroke.keyboardModifiers() & Qt::AltModifier) text += u"Alt+";
    for (const auto& [key, name] : kNames) {
        if (key == stroke.key()) return text.append(name);
    }
    return text + ToWide(QKeySequence(stroke.key()).toString());
}

}  // namespace reelpost::unicode
