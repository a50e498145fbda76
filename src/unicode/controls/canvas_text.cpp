#include "unicode/controls/canvas_text.h"

#include "platform/graphics/qt_bridge.h"
#include "unicode/controls/hot_keys.h"

namespace reelpost::unicode {

void WideCanvasTextOut(TCanvas& canvas, int x, int y, std::u16string_view text, bool right_to_left) {
    canvas.TextOut(right_to_left ? x + canvas.TextWidth(text) + 1 : x, y, text);
}

void DrawCaption(TCanvas& canvas, std::u16string_view caption, const TRect& rect, TTextFlags flags, bool enabled) {
    const std::u16string text = flags.Has(dtNoPrefix) ? std::u16string(caption) : ToWide(QtCaption(caption));
    const CanvasState before = canvas.State();
    canvas.Brush.Style = bsClear;
    if (!enabled) {
        canvas.Font.Color = clBtnHighlight;
        canvas.DrawText(text, rect.Moved(1, 1), flags);
        canvas.Font.Color = clBtnShadow;
    }
    canvas.DrawText(text, rect, flags);
    canvas.State() = before;
}

}  // namespace reelpost::unicode
