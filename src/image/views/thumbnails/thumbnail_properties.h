#pragma once

#include "image/views/thumbnails/thumbnail_settings.h"

namespace reelpost::image {

/// The settings of a thumbnail view, one property each.
///
/// Changing one that shapes the boxes lays them out again and draws every thumbnail anew. The others are read when
/// they are next needed, so a change of how pictures are made shows on thumbnails that are made after it.
class ThumbnailProperties {
public:
    const ThumbnailSettings& Settings() const { return settings_; }

    // The boxes and their layout.

    int ThumbWidth() const { return settings_.ThumbWidth; }
    void SetThumbWidth(int width) { Change(&ThumbnailSettings::ThumbWidth, std::max(1, width)); }
    int ThumbHeight() const { return settings_.ThumbHeight; }
    void SetThumbHeight(int height) { Change(&ThumbnailSettings::ThumbHeight, std::max(1, height)); }
    int HorizBorder() const { return settings_.HorizBorder; }
    void SetHorizBorder(int border) { Change(&ThumbnailSettings::HorizBorder, border); }
    int VertBorder() const { return settings_.VertBorder; }
    void SetVertBorder(int border) { Change(&ThumbnailSettings::VertBorder, border); }
    int UpperGap() const { return settings_.UpperGap; }
    void SetUpperGap(int gap) { Change(&ThumbnailSettings::UpperGap, gap); }
    int BottomGap() const { return settings_.BottomGap; }
    void SetBottomGap(int gap) { Change(&ThumbnailSettings::BottomGap, gap); }
    int GridWidth() const { return settings_.GridWidth; }
    void SetGridWidth(int columns) { Change(&ThumbnailSettings::GridWidth, columns); }
    TRasterMDisplayMode DisplayMode() const { return settings_.DisplayMode; }
    TScrollStyle ScrollBars() const { return settings_.ScrollBars; }
    bool FlatScrollBars() const { return settings_.FlatScrollBars; }
    TRasterScrollBarParams& HorizScrollBarParams() { return settings_.HorizScrollBarParams; }
    TRasterScrollBarParams& VertScrollBarParams() { return settings_.VertScrollBarParams; }

    // What lies behind the boxes, and in them.

    TRasterBackgroundStyle BackgroundStyle() const { return settings_.BackgroundStyle; }
    void SetBackgroundStyle(TRasterBackgroundStyle style) { Change(&ThumbnailSettings::BackgroundStyle, style); }
    TRasterWallPaperStyle WallPaperStyle() const { return settings_.WallPaperStyle; }
    void SetWallPaperStyle(TRasterWallPaperStyle style) { Change(&ThumbnailSettings::WallPaperStyle, style); }
    TRasterMStyle Style() const { return settings_.Style; }
    void SetStyle(TRasterMStyle style) { Change(&ThumbnailSettings::Style, style); }
    /// Takes effect at the next paint.
    TColor ThumbnailsBackground() const { return settings_.ThumbnailsBackground; }
    void SetThumbnailsBackground(TColor color) { settings_.ThumbnailsBackground = color; }
    TRasterBackgroundStyle ThumbnailsBackgroundStyle() const { return settings_.ThumbnailsBackgroundStyle; }
    void SetThumbnailsBackgroundStyle(TRasterBackgroundStyle style) {
        Change(&ThumbnailSettings::ThumbnailsBackgroundStyle, style);
    }
    bool DrawImageBackground() const { return settings_.DrawImageBackground; }
    void SetDrawImageBackground(bool on) { Change(&ThumbnailSettings::DrawImageBackground, on); }
    bool FillThumbnail() const { return settings_.FillThumbnail; }
    void SetFillThumbnail(bool on) { settings_.FillThumbnail = on; }
    int ChessboardSize() const { return settings_.ChessboardSize; }
    TBrushStyle ChessboardBrushStyle() const { return settings_.ChessboardBrushStyle; }
    /// For the boxes' chessboard pattern.
    void SetChessboardStyle(int size, TBrushStyle style) {
        settings_.ChessboardSize = size;
        settings_.ChessboardBrushStyle = style;
    }
    TColor GradientEndColor() const { return settings_.GradientEndColor; }
    void SetGradientEndColor(TColor color) { settings_.GradientEndColor = color; }
    int ThumbnailsBorderWidth() const { return settings_.ThumbnailsBorderWidth; }
    void SetThumbnailsBorderWidth(int rings) { Change(&ThumbnailSettings::ThumbnailsBorderWidth, rings); }
    TColor ThumbnailsBorderColor() const { return settings_.ThumbnailsBorderColor; }
    void SetThumbnailsBorderColor(TColor color) { Change(&ThumbnailSettings::ThumbnailsBorderColor, color); }

    // How a picture is made from its image.

    TRasterStoreType StoreType() const { return settings_.StoreType; }
    /// Images that are already stored keep their size.
    void SetStoreType(TRasterStoreType type) { settings_.StoreType = type; }
    TResampleFilter ThumbnailResampleFilter() const { return settings_.ThumbnailResampleFilter; }
    void SetThumbnailResampleFilter(TResampleFilter filter) { settings_.ThumbnailResampleFilter = filter; }
    TResampleFilter ThumbnailDisplayFilter() const { return settings_.ThumbnailDisplayFilter; }
    void SetThumbnailDisplayFilter(TResampleFilter filter) { settings_.ThumbnailDisplayFilter = filter; }
    bool StretchSmallImages() const { return settings_.StretchSmallImages; }
    void SetStretchSmallImages(bool on) { settings_.StretchSmallImages = on; }
    bool EnableAdjustOrientation() const { return settings_.EnableAdjustOrientation; }
    void SetEnableAdjustOrientation(bool on) { settings_.EnableAdjustOrientation = on; }
    bool UseEmbeddedThumbnails() const { return settings_.UseEmbeddedThumbnails; }
    void SetUseEmbeddedThumbnails(bool on) { settings_.UseEmbeddedThumbnails = on; }
    bool EnableAlphaChannel() const { return settings_.EnableAlphaChannel; }
    void SetEnableAlphaChannel(bool on) { Change(&ThumbnailSettings::EnableAlphaChannel, on); }
    bool ThumbnailsInternalBorder() const { return settings_.ThumbnailsInternalBorder; }
    void SetThumbnailsInternalBorder(bool on) { Change(&ThumbnailSettings::ThumbnailsInternalBorder, on); }
    TColor ThumbnailsInternalBorderColor() const { return settings_.ThumbnailsInternalBorderColor; }
    void SetThumbnailsInternalBorderColor(TColor color) {
        Change(&ThumbnailSettings::ThumbnailsInternalBorderColor, color);
    }
    int ThumbnailCornerDivisor() const { return settings_.ThumbnailCornerDivisor; }
    void SetThumbnailCornerDivisor(int divisor) { settings_.ThumbnailCornerDivisor = divisor; }
    TRasterVSoftShadow& SoftShadow() { return settings_.SoftShadow; }
    bool UseThumbnailCache() const { return settings_.UseThumbnailCache; }
    void SetUseThumbnailCache(bool on) { settings_.UseThumbnailCache = on; }

    // The selection.

    bool VisibleSelection() const { return settings_.VisibleSelection; }
    void SetVisibleSelection(bool on) { Change(&ThumbnailSettings::VisibleSelection, on); }
    bool RoundSelection() const { return settings_.RoundSelection; }
    void SetRoundSelection(bool on) { settings_.RoundSelection = on; }
    TRasterSStyle SelectionStyle() const { return settings_.SelectionStyle; }
    void SetSelectionStyle(TRasterSStyle style) { Change(&ThumbnailSettings::SelectionStyle, style); }
    int SelectionWidth() const { return settings_.SelectionWidth; }
    void SetSelectionWidth(int width) { Change(&ThumbnailSettings::SelectionWidth, width); }
    int UnfocusedSelectionWidth() const { return settings_.UnfocusedSelectionWidth; }
    void SetUnfocusedSelectionWidth(int width) { settings_.UnfocusedSelectionWidth = width; }
    TColor SelectionColor() const { return settings_.SelectionColor; }
    void SetSelectionColor(TColor color) { Change(&ThumbnailSettings::SelectionColor, color); }
    TColor HighlightColor() const { return settings_.HighlightColor; }
    void SetHighlightColor(TColor color) { settings_.HighlightColor = color; }
    TColor HighlightTextColor() const { return settings_.HighlightTextColor; }
    void SetHighlightTextColor(TColor color) { settings_.HighlightTextColor = color; }
    bool EnableMultiSelect() const { return settings_.EnableMultiSelect; }
    FlagSet<TMultiSelectionOption> MultiSelectionOptions() const { return settings_.MultiSelectionOptions; }
    void SetMultiSelectionOptions(FlagSet<TMultiSelectionOption> options) { settings_.MultiSelectionOptions = options; }
    FlagSet<TMouseInteraction> MouseInteract() const { return settings_.MouseInteract; }
    FlagSet<TKeyInteraction> KeyInteract() const { return settings_.KeyInteract; }

    // Loading on demand.

    int ThreadPoolSize() const { return settings_.ThreadPoolSize; }
    void SetThreadPoolSize(int loads) { settings_.ThreadPoolSize = loads; }
    int LookAheadCount() const { return settings_.LookAheadCount; }
    void SetLookAheadCount(int count) { settings_.LookAheadCount = count; }
    int KeepLoadedMargin() const { return settings_.KeepLoadedMargin; }
    void SetKeepLoadedMargin(int margin) { settings_.KeepLoadedMargin = margin; }
    int ImageCacheSize() const { return settings_.ImageCacheSize; }
    bool RemoveCorrupted() const { return settings_.RemoveCorrupted; }
    void SetRemoveCorrupted(bool on) { Change(&ThumbnailSettings::RemoveCorrupted, on); }
    bool ShowShellIconOnError() const { return settings_.ShowShellIconOnError; }
    void SetShowShellIconOnError(bool on) { settings_.ShowShellIconOnError = on; }

    // Playing.

    bool PlayLoop() const { return settings_.PlayLoop; }
    void SetPlayLoop(bool on) { settings_.PlayLoop = on; }
    /// While playing, how each image takes the place of the one before.
    TRasterTransitionType TransitionEffect() const { return settings_.TransitionEffect; }
    void SetTransitionEffect(TRasterTransitionType effect) { settings_.TransitionEffect = effect; }
    int TransitionDuration() const { return settings_.TransitionDuration; }
    void SetTransitionDuration(int milliseconds) { settings_.TransitionDuration = milliseconds; }

protected:
    ThumbnailProperties() = default;
    ~ThumbnailProperties() = default;

    /// Lays the boxes out again and draws every thumbnail anew.
    virtual void Update() = 0;

    ThumbnailSettings settings_;

private:
    template <typename T, typename Holder>
    void Change(T Holder::*setting, T value) {
        if (settings_.*setting == value) return;
        settings_.*setting = value;
        Update();
    }
};

}  // namespace reelpost::image
