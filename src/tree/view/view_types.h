#pragma once

#include <array>
#include <vector>

#include "platform/graphics/alignment.h"
#include "platform/graphics/edge.h"
#include "platform/graphics/image_list.h"
#include "tree/tree_events.h"

namespace reelpost::tree {

enum TTreeButtonStyle { bsRectangle, bsTriangle };
enum TTreeButtonFillMode { fmTreeColor, fmWindowColor, fmShaded, fmTransparent };
enum TTreeLineStyle { lsCustomStyle, lsDotted, lsSolid };
enum TTreeLineMode { lmNormal, lmBands };
/// How a node's `Align` is read.
enum TTreeNodeAlignment { naFromBottom, naFromTop, naProportional };
enum TTreeDrawSelectionMode { smDottedRectangle, smBlendedRectangle };
enum TDropMode { dmNowhere, dmAbove, dmOnNode, dmBelow };
enum TTreeImageKind { ikNormal, ikSelected, ikState, ikOverlay };
enum TItemEraseAction { eaColor, eaDefault, eaNone };
/// Whether `OnBeforeCellPaint` is to paint, or only to say how much of the cell it leaves to the content.
enum TTreeCellPaintMode { cpmPaint, cpmGetContentMargin };
enum TTreeContentMarginKind { cmkAllSides, cmkTopLeft, cmkBottomRight };
enum TBorderStyle { bsNone, bsSingle };
enum TBevelKind { bkNone, bkTile, bkSoft, bkFlat };

/// What surrounds the header and the client area, inside the control's frame.
struct TTreeBevel {
    TBevelKind Kind = bkNone;
    TBevelCut Inner = bvRaised;
    TBevelCut Outer = bvLowered;
    TEdgeFlags Edges = kAllSides;
    int Width = 1;
    /// A band in the border colour, within the bevel.
    int BorderWidth = 0;

    bool operator==(const TTreeBevel&) const = default;
};

/// The settings that a tree repaints itself for; `TBaseLazyTree` describes them.
struct TreeLook {
    TAlignment Alignment = taLeftJustify;
    TTreeNodeAlignment NodeAlignment = naProportional;
    int Indent = 18;
    int Margin = 4;
    int TextMargin = 4;
    uint32_t BottomSpace = 0;
    TTreeButtonStyle ButtonStyle = bsRectangle;
    TTreeButtonFillMode ButtonFillMode = fmTreeColor;
    TTreeLineStyle LineStyle = lsDotted;
    TTreeLineMode LineMode = lmNormal;
    int SelectionCurveRadius = 0;
    TPoint BackgroundOffset;
    TBorderStyle BorderStyle = bsSingle;
    bool Ctl3D = true;
    TTreeBevel Bevel;
};

enum TTreeScrollUpdateOption { soRepaintHeader, soRepaintScrollBars, soScrollClientArea, soUpdateFrame };
using TTreeScrollUpdateOptions = FlagSet<TTreeScrollUpdateOption, uint8_t>;
constexpr TTreeScrollUpdateOptions kFullScrollUpdate{soRepaintHeader, soRepaintScrollBars, soScrollClientArea,
                                                     soUpdateFrame};

enum TTreePaintPass {
    ppBackground,
    ppColumnColor,
    ppFocusRect,
    ppSelection,
    ppDropMark,
    ppGridLines,
    ppMainColumnOnly,
    /// Leaves out the rows that are neither selected nor below a selected node.
    ppSelectedOnly
};
using TTreePaintPasses = FlagSet<TTreePaintPass, uint8_t>;
constexpr TTreePaintPasses kWindowPasses{ppBackground, ppColumnColor, ppFocusRect,
                                         ppSelection,  ppDropMark,    ppGridLines};

/// The lines that a row shows in one level of its indentation; the last two occur only in bands.
enum TTreeLineType : uint8_t {
    ltNone,
    ltBottomRight,
    ltTopDown,
    ltTopDownRight,
    ltRight,
    ltTopRight,
    ltLeft,
    ltLeftBottom
};
using TLineImage = std::vector<TTreeLineType>;

struct TTreeImageSlot {
    int ImageIndex = -1;
    int X = 0;
    int Y = 0;
    bool Ghosted = false;
    TImageList* ImageList = nullptr;

    bool HasImage() const { return ImageIndex >= 0 && ImageList != nullptr; }
};
enum TTreeImageSlotIndex { iiNormal, iiState, iiCheck, iiOverlay };

/// One cell on its way through painting. X counts from the content's left edge, Y from the row's top.
struct TTreePaintRecord {
    TCanvas* Canvas = nullptr;
    TTreePaintPasses PaintPasses;
    PLazyNode Node = nullptr;
    TColumnIndex Column = kNoColumn;
    uint32_t Position = 0;
    TRect CellRect;
    /// What the margin, the indentation and the images leave of the cell.
    TRect ContentRect;
    int NodeWidth = 0;
    /// Already mirrored in a right-to-left cell.
    TAlignment Alignment = taLeftJustify;
    TBiDiMode BidiMode = bdLeftToRight;
    /// Keeps dotted lines in step from row to row.
    TPoint BrushOrigin;
    std::array<TTreeImageSlot, iiOverlay + 1> Images;

    bool RightToLeft() const { return BidiMode != bdLeftToRight; }
};

enum TTreeHitPart {
    hpAbove,
    hpBelow,
    hpNowhere,
    hpOnItem,
    hpOnButton,
    hpOnCheckBox,
    hpOnIndent,
    hpOnLabel,
    hpLeftOfLabel,
    hpRightOfLabel,
    hpOnNormalImage,
    hpOnStateImage,
    hpToLeft,
    hpToRight
};
using TTreeHitParts = FlagSet<TTreeHitPart, uint16_t>;

struct TTreeHitInfo {
    PLazyNode HitNode = nullptr;
    TTreeHitParts HitParts;
    TColumnIndex HitColumn = kNoColumn;
};

/// A cell's text as it is shown, for whatever lies over it.
struct CellTextInfo {
    TFont Font;
    TRect Rect;
    std::u16string Text;
};

enum TTreeTooltipLineBreakStyle { hlbDefault, hlbForceSingleLine, hlbForceMultiLine };

/// What the mouse, a drag and the editor are doing, as far as painting must show it.
struct InteractionState {
    PLazyNode HotNode = nullptr;
    PLazyNode DropTargetNode = nullptr;
    TDropMode LastDropMode = dmNowhere;
    TColumnIndex EditColumn = kNoColumn;
    /// In tree coordinates, with its corners in any order.
    TRect RubberBand;
};

using TTreePaintEvent = TreeEvent<TCanvas&>;
using TTreeBeforeItemPaintEvent = TreeEvent<TCanvas&, PLazyNode, const TRect&, bool& /*custom_draw*/>;
using TTreeBeforeItemEraseEvent = TreeEvent<TCanvas&, PLazyNode, const TRect&, TColor&, TItemEraseAction&>;
using TTreeAfterItemEraseEvent = TreeEvent<TCanvas&, PLazyNode, const TRect&>;
using TTreeAfterItemPaintEvent = TreeEvent<TCanvas&, PLazyNode, const TRect&>;
using TTreeBeforeCellPaintEvent =
    TreeEvent<TCanvas&, PLazyNode, TColumnIndex, TTreeCellPaintMode, const TRect& /*cell*/, TRect& /*content*/>;
using TTreeAfterCellPaintEvent = TreeEvent<TCanvas&, PLazyNode, TColumnIndex, const TRect& /*cell*/>;
using TTreeBackgroundPaintEvent = TreeEvent<TCanvas&, const TRect&, bool& /*handled*/>;
using TTreeGetCellIsEmptyEvent = TreeEvent<PLazyNode, TColumnIndex, bool& /*is_empty*/>;
/// A 0 bit is a pixel of the line.
using TTreeGetLineStyleEvent = TreeEvent<BrushPattern&>;
using TTreeGetImageEvent = TreeEvent<PLazyNode, TTreeImageKind, TColumnIndex, bool& /*ghosted*/, int& /*index*/>;
using TTreeGetImageExEvent =
    TreeEvent<PLazyNode, TTreeImageKind, TColumnIndex, bool& /*ghosted*/, int& /*index*/, TImageList*&>;
using TTreeGetImageTextEvent = TreeEvent<PLazyNode, TTreeImageKind, TColumnIndex, std::u16string&>;
using TTreeScrollEvent = TreeEvent<int /*delta_x*/, int /*delta_y*/>;

}  // namespace reelpost::tree
