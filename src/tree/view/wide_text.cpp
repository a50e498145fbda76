#include "tree/view/wide_text.h"

#include "platform/base/text.h"

namespace reelpost::tree {

namespace {

std::vector<std::u16string_view> LinesOf(std::u16string_view text, TTextFlags flags) {
    text = text.substr(0, text.find(u'\0'));
    if (flags.Has(dtSingleLine)) return {text};
    std::vector<std::u16string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find_first_of(u"\r\n\u2028");
        lines.push_back(text.substr(0, end));
        if (end == text.npos) break;
        text.remove_prefix(end + (text[end] != u'\n' && text.substr(end + 1).starts_with(u'\n') ? 2 : 1));
    }
    return lines;
}

}  // namespace

void DrawWideText(TCanvas& canvas, std::u16string_view text, const TRect& rect, TTextFlags flags) {
    const TTextFlags line_flags = flags & TTextFlags{dtCenter, dtRight, dtNoClip, dtRtlReading};
    const auto draw = [&](std::u16string_view line, const TRect& area, TTextFlags more) {
        canvas.DrawText(line, area, line_flags + more + TTextFlags{dtSingleLine, dtNoPrefix});
    };
    const auto lines = LinesOf(text, flags);
    if (flags.Has(dtSingleLine)) return draw(lines.front(), rect, flags & TTextFlags{dtVCenter});

    TRect area{rect.Left, rect.Top, rect.Right, rect.Top + canvas.TextMetrics().Height};
    for (std::u16string_view line : lines) {
        draw(line, area, {});
        area = area.Moved(0, area.Height());
        if (area.Top >= rect.Bottom) break;
    }
}

TRect MeasureWideText(const TCanvas& canvas, std::u16string_view text, TRect rect, TTextFlags flags, bool fit_width) {
    const auto lines = LinesOf(text, flags);
    rect.Bottom = rect.Top + std::ssize(lines) * canvas.TextMetrics().Height;
    if (!fit_width) return rect;
    rect.Right = rect.Left;
    for (std::u16string_view line : lines) rect.Right = std::max(rect.Right, rect.Left + canvas.TextWidth(line));
    return rect;
}

std::u16string ShortenWideText(const TCanvas& canvas, std::u16string_view text, int width, int ellipsis_width) {
    if (text.empty() || width <= 0) return {};
    if (ellipsis_width == 0) ellipsis_width = canvas.TextWidth(kEllipsis);
    if (ellipsis_width >= width) return {};

    size_t fits = 0;
    for (size_t too_long = text.size(); too_long - fits > 1;) {
        const size_t length = (fits + too_long) / 2;
        (canvas.TextWidth(text.substr(0, length)) + ellipsis_width <= width ? fits : too_long) = length;
    }
    if (fits > 0 && IsHighSurrogate(text[fits - 1])) --fits;
    return std::u16string(text.substr(0, fits)).append(kEllipsis);
}

}  // namespace reelpost::tree
