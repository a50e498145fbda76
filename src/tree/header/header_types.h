#pragma once

#include <functional>

#include "platform/graphics/canvas.h"
#include "platform/gui/input.h"
#include "tree/model/column_index.h"

class QCursor;

namespace reelpost::tree {

class TLazyTreeColumn;
class TTreeHeader;

enum TTreeDropMarkMode { dmmNone, dmmLeft, dmmRight };

/// Which columns are fitted to the nodes in view only, and not to all.
enum TSmartAutoFitType { smaAllColumns, smaNoColumn, smaUseColumnOption };

enum THeaderPaintElement { hpeBackground, hpeDropMark, hpeHeaderGlyph, hpeSortGlyph, hpeText };
using THeaderPaintElements = FlagSet<THeaderPaintElement, uint8_t>;

struct THeaderPaintInfo {
    TCanvas* TargetCanvas = nullptr;
    /// Null for the header's background.
    TLazyTreeColumn* Column = nullptr;
    TRect PaintRectangle;
    TRect TextRectangle;
    bool IsHover = false;
    bool IsPressed = false;
    bool IsEnabled = false;
    bool ShowImage = false;
    bool ShowSortGlyph = false;
    bool ShowRightBorder = false;
    TTreeDropMarkMode DropMark = dmmNone;
    TPoint ImagePos;
    TPoint SortGlyphPos;
};

// Points count from the header's top left corner, but for a drop position, which is on the screen.
template <typename... Arguments>
using HeaderEvent = std::function<void(TTreeHeader& sender, Arguments...)>;

using TTreeHeaderClickEvent = HeaderEvent<TColumnIndex, TMouseButton, TShiftState, TPoint>;
using TTreeHeaderMouseEvent = HeaderEvent<TMouseButton, TShiftState, TPoint>;
using TTreeHeaderMouseMoveEvent = HeaderEvent<TShiftState, TPoint>;
using TTreeHeaderDraggingEvent = HeaderEvent<TColumnIndex, bool& /*allowed*/>;
using TTreeHeaderDraggedEvent = HeaderEvent<TColumnIndex, int /*old_position*/>;
using TTreeHeaderDraggedOutEvent = HeaderEvent<TColumnIndex, TPoint /*drop_position*/>;
using TTreeHeaderPaintEvent =
    HeaderEvent<TCanvas&, TLazyTreeColumn&, const TRect&, bool /*hover*/, bool /*pressed*/, TTreeDropMarkMode>;
using TTreeHeaderPaintQueryElementsEvent = HeaderEvent<THeaderPaintInfo&, THeaderPaintElements& /*taken*/>;
using TTreeAdvancedHeaderPaintEvent = HeaderEvent<THeaderPaintInfo&, THeaderPaintElements>;
using TTreeGetHeaderCursorEvent = HeaderEvent<QCursor&>;
using TTreeHeaderNotifyEvent = HeaderEvent<TColumnIndex>;
using TTreeCanSplitterResizeColumnEvent = HeaderEvent<TPoint, TColumnIndex, bool& /*allowed*/>;
using TTreeBeforeAutoFitColumnsEvent = HeaderEvent<TSmartAutoFitType&>;
using TTreeAfterAutoFitColumnsEvent = HeaderEvent<>;
using TTreeBeforeGetMaxColumnWidthEvent = HeaderEvent<TColumnIndex, bool& /*only_nodes_in_view*/>;
using TTreeAfterGetMaxColumnWidthEvent = HeaderEvent<TColumnIndex>;

}  // namespace reelpost::tree
