#pragma once

#include "image/core/filters/alpha_effects.h"
#include "image/core/support/view_params.h"
#include "image/proc/transition_type.h"
#include "image/views/background.h"
#include "platform/base/flag_set.h"

namespace reelpost::image {

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
/// Whether images are kept as given, or loaded and kept at the size of a thumbnail.
enum TRasterStoreType { ratNormal, ratThumb };
enum TRasterMDisplayMode { mdGrid, mdSingle };
/// A frame around the selected box, or a box filled with the highlight colour.
enum TRasterSStyle { rassAround, rassFramed };
enum TRasterMStyle { ramsFlat, ramsFramed };
/// Shift selects a rectangle of cells instead of a range; the selection follows the button's release.
enum TMultiSelectionOption { ramoRegion, ramoSelectOnMouseUp };
enum TMouseInteraction { mmiScroll, mmiSelect };
enum TKeyInteraction { mkiMoveSelected };

struct TRasterVSoftShadow : ShadowShape {
    bool Enabled = false;
};

/// How a thumbnail view gets and keeps its images. A background load works with a copy.
struct ThumbnailStorage {
    int ThumbWidth = 100, ThumbHeight = 100;
    TRasterStoreType StoreType = ratNormal;
    TResampleFilter ThumbnailResampleFilter = rfFastLinear;
    bool StretchSmallImages = true;
    bool EnableAdjustOrientation = false;
    /// Only for boxes of up to 200 by 200.
    bool UseEmbeddedThumbnails = true;

    TSize ThumbSize() const { return {ThumbWidth, ThumbHeight}; }
};

struct ThumbnailSettings : ThumbnailStorage {
    // The grid.
    TRasterMDisplayMode DisplayMode = mdGrid;
    /// The number of columns: 0 puts all in one row, and -1 as many as fit.
    int GridWidth = 0;
    /// Between boxes.
    int HorizBorder = 4, VertBorder = 4;
    TScrollStyle ScrollBars = ssBoth;
    /// Bars drawn without relief.
    bool FlatScrollBars = false;
    /// A line is a box and its border, unless these say otherwise.
    TRasterScrollBarParams HorizScrollBarParams, VertScrollBarParams;
    TRasterBackgroundStyle BackgroundStyle = rabsSolid;
    TRasterWallPaperStyle WallPaperStyle = rawoNormal;

    // A box.
    TRasterMStyle Style = ramsFramed;
    /// Kept free above and below the picture.
    int UpperGap = 0, BottomGap = 0;
    bool FillThumbnail = true;
    TColor ThumbnailsBackground = clBtnFace;
    TRasterBackgroundStyle ThumbnailsBackgroundStyle = rabsSolid;
    /// The box takes its image's own background colour.
    bool DrawImageBackground = false;
    int ChessboardSize = 16;
    TBrushStyle ChessboardBrushStyle = bsSolid;
    TColor GradientEndColor = clBlue;
    int ThumbnailsBorderWidth = 0;
    TColor ThumbnailsBorderColor = clBlack;

    // The picture in it.
    TResampleFilter ThumbnailDisplayFilter = rfNone;
    bool EnableAlphaChannel = true;
    bool ThumbnailsInternalBorder = false;
    TColor ThumbnailsInternalBorderColor = clBlack;
    /// Corners are rounded by this share of the box, unless it is 0.
    int ThumbnailCornerDivisor = 0;
    TRasterVSoftShadow SoftShadow;

    // The selection.
    bool VisibleSelection = true, RoundSelection = true;
    TRasterSStyle SelectionStyle = rassAround;
    int SelectionWidth = 2, UnfocusedSelectionWidth = 1;
    TColor SelectionColor = 0xFFA0A0;
    TColor HighlightColor = clHighlight, HighlightTextColor = clHighlightText;
    bool EnableMultiSelect = false;
    FlagSet<TMultiSelectionOption> MultiSelectionOptions;
    FlagSet<TMouseInteraction> MouseInteract{mmiSelect};
    FlagSet<TKeyInteraction> KeyInteract{mkiMoveSelected};

    // Loading on demand.
    /// Loads at a time; 0 loads while painting.
    int ThreadPoolSize = 5;
    int LookAheadCount = 0;
    /// Images this far from the visible ones stay loaded; -1 keeps all.
    int KeepLoadedMargin = 15;
    /// How many stay in memory; the others are in a temporary file.
    int ImageCacheSize = 10;
    bool UseThumbnailCache = true;
    bool RemoveCorrupted = false;
    /// Otherwise a question mark stands for an image that failed.
    bool ShowShellIconOnError = true;

    bool PlayLoop = true;
    /// While playing, how each image takes the place of the one before.
    TRasterTransitionType TransitionEffect = rattNone;
    int TransitionDuration = 1000;
};

}  // namespace reelpost::image
