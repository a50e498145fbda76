#pragma once

#include <array>

#include "platform/base/color.h"
#include "platform/base/flag_set.h"

namespace reelpost::inline platform {

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

/// How a pen's colour combines with what is already there.
enum TPenMode { pmCopy, pmNotCopy, pmNot, pmXor, pmNotXor, pmMask, pmMerge };

struct TPen {
    TColor Color = clBlack;
    /// A pen wider than one pixel is always solid, and has round ends.
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;

    bool operator==(const TPen&) const = default;
};

enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross,
    bsPattern
};

/// Eight rows of eight pixels, the most significant bit leftmost.
using BrushPattern = std::array<uint8_t, 8>;

struct TBrush {
    TColor Color = clWhite;
    /// Hatches draw their lines in `Color` and leave the rest alone.
    TBrushStyle Style = bsSolid;
    /// For `bsPattern`: a 0 bit takes the canvas's font colour, a 1 bit takes `Color`.
    BrushPattern Pattern{};

    bool operator==(const TBrush&) const = default;
};

/// How a blit combines its source with what is already there.
enum TCopyMode { cmSrcCopy, cmNotSrcCopy, cmDstInvert, cmSrcInvert, cmSrcAnd, cmSrcPaint };

/// Without flags, text starts at the top left, breaks at line ends, is clipped, and "&" underlines what follows.
enum TTextFlag {
    dtCenter,
    dtRight,
    dtVCenter,
    dtBottom,
    dtWordBreak,
    dtSingleLine,
    dtExpandTabs,
    dtNoClip,
    dtNoPrefix,
    dtEndEllipsis,
    dtRtlReading,
    /// Wrapped text shows whole lines only; with `dtEndEllipsis` the last one tells that more follows.
    dtEditControl
};
using TTextFlags = FlagSet<TTextFlag>;

struct TTextMetrics {
    int Height = 0;
    int Ascent = 0;
    int Descent = 0;
    int AveCharWidth = 0;
};

}  // namespace reelpost::inline platform
