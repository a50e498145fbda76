#pragma once

#include <QImage>
#include <QPointer>
#include <memory>
#include <vector>

#include "image/core/settings.h"
#include "image/core/support/view_params.h"
#include "image/io/direct_show.h"
#include "image/io/image_io.h"
#include "image/io/layers_host.h"
#include "image/proc/image_proc.h"
#include "image/views/background.h"
#include "image/views/raster_layer.h"
#include "image/views/raster_view.h"
#include "image/views/thumbnails/thumbnail_settings.h"
#include "image/views/view_transitions.h"

namespace reelpost::image {

/// From this zoom up, the pixel grid shows.
constexpr double PixelGridMinZoom = 400;

/// The first is `raNone` elsewhere, a name that the pixel formats already use.
enum TRasterGrip {
    raNoGrip,
    raTopLeft,
    raTopRight,
    raBottomRight,
    raBottomLeft,
    raLeftSide,
    raRightSide,
    raTopSide,
    raBottomSide,
    raRotationCenter,
};

/// The cursors of the view, numbered as applications know them.
enum TImageViewCursor {
    crZoomOut = 1778,
    crZoomIn = 1779,
    crCross = 1780,
    crEraser = 1781,
    crHand = 1782,
    crPen = 1783,
    crCross1 = 1784,
    crSelectCross = 1785,
    crMoveDiagonal2 = 1786,
    crMoveVertical = 1787,
    crMoveDiagonal1 = 1788,
    crMoveHorizontal = 1789,
    crMove = 1790,
    crSelectCrossAdd = 1791,
    crSelectCrossSubtract = 1792,
    crCross2 = 1793,
    crCross2Add = 1794,
    crRotateBottomLeft = 1811,
    crRotateTopRight = 1812,
    crRotateBottomRight = 1813,
    crRotateTopLeft = 1814,
};

enum TRasterLayerEvent { ralSelected, ralMoved, ralResized, ralMoving, ralResizing, ralRotating, ralRotated };

enum TRasterSelectionOption {
    rasoAnimated,
    rasoSizeable,
    rasoMoveable,
    rasoFilled,
    rasoCutBorders,
    rasoMarkOuter,
    rasoCanScroll,
    rasoSelectTranspLayers,
};
using TRasterSelectionOptions = FlagSet<TRasterSelectionOption>;

enum TRasterMouseInteractItem {
    miZoom,
    miScroll,
    miSelect,
    miSelectPolygon,
    miSelectCircle,
    miSelectZoom,
    miSelectMagicWand,
    miSelectLasso,
    miMoveLayers,
    miResizeLayers,
    miRotateLayers,
};
using TRasterMouseInteract = FlagSet<TRasterMouseInteractItem, uint16_t>;

/// Whether the coordinates handed to the selection operations are the window's or the image's.
enum TRasterSelectionBase { rasbClientArea, rasbBitmap };

/// A zoomable, scrollable view of a stack of image layers over a background.
///
/// Everything is composed into a back buffer, which a paint copies to the window; it is composed again only after
/// something marked it dirty. Descendants hook in through the virtual operations: `RenderLayers` to draw more into
/// the buffer, `PaintOverBackBuffer` to draw over it in the window, and the mouse handlers of the control.
class TImageView : public TRasterView, public ProcessingHost, public LayersHost, public DShowMessageReceiver {
    // ==== Image, update and painting (image_view.cpp) ====
public:
    static constexpr std::string_view LibraryVersion = "3.0.0";
    using TNotifyEvent = std::function<void(TComponent* sender)>;

    explicit TImageView(QWidget* parent = nullptr);
    ~TImageView() override;

    /// From another view its image, background and resolution; from a `TBitmap` its pixels, as 1 or 24 bits.
    void Assign(const TPersistent& source) override;
    void FillWithBackground();
    /// A 1 x 1 image of the background colour.
    void ResetImage();
    void SetBackground(TColor color) override;

    /// The current layer's image.
    TRasterBitmap* GetRasterBitmap() override { return current_image_; }
    TBitmap* GetTBitmap() override;
    TRasterBitmap* GetAlphaChannel() override { return current_image_->GetAlphaChannel(); }
    bool HasAlphaChannel() const override { return current_image_->HasAlphaChannel(); }
    void RemoveAlphaChannel(bool merge) override { current_image_->RemoveAlphaChannel(merge, Background()); }

    void Update() override;
    void LockUpdate() override { ++update_locks_; }
    int UnlockUpdate() override;
    int UnlockUpdateNoRefresh() override { return update_locks_ = std::max(update_locks_ - 1, 0); }
    /// While held, `Update` does nothing; the last unlock runs it.
    void LockPaint() { ++paint_locks_; }
    void UnlockPaint();
    void DoImageChange() override;

    /// Both sizes below 2.
    virtual bool IsEmpty() const { return image_width_ < 2 && image_height_ < 2; }
    int ImageWidth() const { return image_width_; }
    int ImageHeight() const { return image_height_; }

    /// Whether the image is kept in a `TBitmap` that `GetTBitmap` hands out.
    bool LegacyBitmap() const { return legacy_bitmap_; }
    virtual void SetLegacyBitmap(bool on);
    /// The view is drawn without a window: its sizes are the control's.
    bool OffScreen() const { return off_screen_; }
    void SetOffScreen(bool on);

    virtual int GetViewWidth() const;
    virtual int GetViewHeight() const;
    virtual bool HasParentWindow() const;

    bool EnableAlphaChannel() const { return enable_alpha_channel_; }
    void SetEnableAlphaChannel(bool on);
    bool Center() const { return center_; }
    void SetCenter(bool on);
    TResampleFilter ZoomFilter() const { return zoom_filter_; }
    void SetZoomFilter(TResampleFilter filter);
    /// Draws without the filter while scrolling or zooming, then once more with it.
    bool DelayZoomFilter = false;
    bool DrawVersion() const { return draw_version_; }
    void SetDrawVersion(bool on);
    /// Kept for form descriptions.
    bool DoubleBuffer = true;

    /// The composed back buffer.
    TBitmap& GetBackBuffer() { return back_buffer_.GetPlatformBitmap(); }
    /// Composes the buffer anew and repaints `rect` of the window.
    void InvalidateRectangle(const TRect& rect);

    TNotifyEvent OnImageChange, OnPaint, OnDrawBackBuffer;
    /// Fired after the image was copied to the window, to draw over it there.
    std::function<void(TComponent* sender, TCanvas& canvas, const TRect& rect)> OnDrawCanvas;
    TProgressEvent GetOnProgress() const { return on_progress_; }
    virtual void SetOnProgress(TProgressEvent event);
    TNotifyEvent GetOnFinishWork() const { return on_finish_work_; }
    virtual void SetOnFinishWork(TNotifyEvent event);
    void SetOnSaveUndo(std::function<void(TComponent*, TRasterUndoSource)> event);
    const std::function<void(TComponent*, TRasterUndoSource)>& GetOnSaveUndo() const { return on_save_undo_; }

    /// Created on first use, attached to the view and with its events.
    TImageIO& GetIO();

    /// A graph of the I/O component has a new frame, or an event.
    TNotifyEvent OnDShowNewFrame, OnDShowEvent;
    void DShowMessage(uint32_t message, TRasterDirectShow* source) override;

private:
    /// The graph whose video the window shows, while it runs or pauses.
    TRasterDirectShow* RunningVideo() const;
    /// Lays the video over where the current layer was drawn.
    void PlaceVideo();

public:
    TImageProc& GetProc();

    // Transitions. Resizing the view, or resetting its image, ends one.

    /// Remembers what the view shows, as the first picture of the next transition.
    void PrepareTransition();
    /// Runs from the remembered picture to what the view shows now; a pan and zoom runs over the current image,
    /// between the engine's two rectangles.
    void RunTransition(TRasterTransitionType type, int duration);
    TRasterTransitionEffects& Transitions() { return transitions_->Engine(); }
    std::function<void(TComponent*)> GetOnTransitionStop() const { return transitions_->Engine().OnTransitionStop; }
    void SetOnTransitionStop(std::function<void(TComponent*)> event) {
        transitions_->Engine().OnTransitionStop = std::move(event);
    }
    TRasterTransitionStepEvent GetOnTransitionStep() const { return transitions_->Engine().OnTransitionStep; }
    void SetOnTransitionStep(TRasterTransitionStepEvent event) {
        transitions_->Engine().OnTransitionStep = std::move(event);
    }

protected:
    void Paint(TCanvas& canvas) override;
    void Resize() override;
    void FocusGained() override { Invalidate(); }
    void FocusLost() override { Invalidate(); }
    /// Draws over the copied back buffer, in the window.
    virtual void PaintOverBackBuffer(TCanvas& canvas);
    void TimerFired(int id) override;

    /// The visible area and the lookup tables, for the present zoom and origin.
    void ComputeMapping();
    void MarkDirty() {
        back_buffer_dirty_ = true;
        full_repaint_ = true;
    }

private:
    void ComposeBackBuffer(const TRect* area);
    /// Whether a scroll may move the composed pixels, in the buffer and in the window, instead of composing them
    /// again: the view shows one opaque layer at 100 percent over the whole window, and draws nothing that stays in
    /// place. Descendants draw more, and always compose.
    bool ScrollKeepsBackBuffer() const;
    /// Moves what the buffer and the window show by (dx, dy) and composes only what comes into view; false, with
    /// nothing shown, when the kept pixels are no longer what composing would give.
    bool ScrollBackBuffer(int dx, int dy);
    void CopyBackBuffer(TCanvas& canvas, const TRect& area);
    void UpdateOnce();
    void FitSelectionMaskToImage();
    void DrawVersionText(TCanvas& canvas);
    /// Runs the timer while a delayed redraw waits.
    void FollowDelayCounters();

    // The image of layer 0, and of the current layer.
    TRasterBitmap* current_image_ = nullptr;
    int image_width_ = 0, image_height_ = 0;
    TSize last_image_size_;
    bool legacy_bitmap_ = true;
    bool off_screen_ = false;
    bool enable_alpha_channel_ = true;
    bool center_ = true;
    TResampleFilter zoom_filter_ = rfNone, saved_zoom_filter_ = rfNone;
    bool draw_version_ = false;
    int update_locks_ = 0, paint_locks_ = 0;
    bool updating_ = false, update_reentered_ = false;
    bool back_buffer_dirty_ = true, full_repaint_ = true;
    /// Whether the window shows the composed pixels and nothing over them, since the last scroll that painted it all.
    bool window_shows_buffer_ = false;
    TRasterBitmap back_buffer_;
    /// Rows of the back buffer as the window takes them, on their way there.
    static constexpr int kScreenBandPixels = 1 << 16;
    QImage screen_band_;
    std::unique_ptr<TImageIO> io_;
    std::unique_ptr<TImageProc> proc_;
    std::unique_ptr<ViewTransitions> transitions_;
    TBitmap transition_source_;
    TProgressEvent on_progress_;
    TNotifyEvent on_finish_work_;
    std::function<void(TComponent*, TRasterUndoSource)> on_save_undo_;

    // ==== Zoom, scrolling and coordinate mapping (image_view_geometry.cpp) ====
public:
    double ZoomX() const { return zoom_x_; }
    double ZoomY() const { return zoom_y_; }
    /// Keeps the image point at the view's centre in place. 0 or less is ignored.
    void SetZoom(double zoom);
    void SetZoomX(double zoom);
    void SetZoomY(double zoom);
    /// Keeps the image point under (x, y) there, or brings it to the centre.
    void ZoomAt(int x, int y, double zoom, bool center_it);
    void ZoomToFit();
    /// Fits what is selected into the view, and lets the selection go.
    void ZoomToSelection(bool keep_aspect, bool fire_event);
    double GetFitZoom() const;

    int ViewX() const { return view_x_; }
    int ViewY() const { return view_y_; }
    void SetViewXY(int x, int y);
    void SetViewX(int x) { SetViewXY(x, view_y_); }
    void SetViewY(int y) { SetViewXY(view_x_, y); }
    TPoint GetMaxViewXY() const;
    bool IsScrollable() const;
    /// Where the zoomed image starts in the view when it is smaller and centred.
    TPoint Offset() const { return {offset_x_, offset_y_}; }
    /// The part of the view that the image covers.
    TSize Extent() const { return {extent_x_, extent_y_}; }

    int BitmapToScreenX(int x) const;
    int BitmapToScreenY(int y) const;
    int ScreenToBitmapX(int x) const;
    int ScreenToBitmapY(int y) const;

    TScrollStyle ScrollBars() const { return scroll_bars_; }
    virtual void SetScrollBars(TScrollStyle bars);
    bool FlatScrollBars() const { return flat_scroll_bars_; }
    void SetFlatScrollBars(bool flat);
    /// A bar that is not needed stays, with its arrows disabled.
    bool KeepDisabledBars = false;
    TRasterScrollBarParams HorizontalScrollBarParams, VerticalScrollBarParams;
    TRasterMouseWheelParams MouseWheelParams;

    /// Zoom to fit on every update; stretch small images, shrink large ones.
    bool AutoFit = false, AutoStretch = false, AutoShrink = false;

    /// Change 0 is the view origin, 1 the zoom.
    std::function<void(TComponent* sender, int change)> OnViewChange;
    std::function<void(TComponent*sender, double&zoom)> OnZoomIn, OnZoomOut;

protected:
    virtual void DoViewChange(int change);
    virtual void ComputeExtent();
    virtual void ComputeVisibleArea();
    virtual void BuildCoordinateTables();
    virtual void SetZoomInternal(double zoom) { ZoomAxes(zoom, true, true); }
    virtual void SetZoomXInternal(double zoom) { ZoomAxes(zoom, true, false); }
    virtual void SetZoomYInternal(double zoom) { ZoomAxes(zoom, false, true); }
    void Scrolled(TScrollBarKind kind, TScrollCode code, int position) override;
    bool MouseWheel(TScrollBarKind kind, TShiftState shift, int delta, TPoint point) override;

    /// The image pixels on view, and the view pixels that they fill.
    struct VisibleArea {
        int first = 0, source = 0, dest = 0;
    };
    VisibleArea VisibleX() const { return visible_x_; }
    VisibleArea VisibleY() const { return visible_y_; }

private:
    /// Per axis: from zoomed coordinates to image pixels and back.
    struct AxisTables {
        std::vector<int> to_image, to_dest;
        double zoom = 0;
        int dest = -1, image = -1;
        /// Where the cursors of the view origin point.
        int dest_cursor = 0, source_cursor = 0;
    };

    void ZoomAxes(double zoom, bool x, bool y);
    void ZoomChange(double old_zoom, const std::function<void()>& change);
    void StartDelays(double old_zoom);
    void SetZoomFactors(double zoom_x, double zoom_y);
    void UpdateScrollBars();
    void UpdateScrollBar(TScrollBarKind kind);
    /// The bars take their new positions at once, and show them when the events waiting now are handled.
    void RedrawBarsLater();
    void AutoZoom();
    TSize FitMargins() const;
    int SnappedOrigin(int origin, const AxisTables& tables) const;
    void ComputeVisibleAxis(int origin, int image, int zoomed, int extent, double zoom, const AxisTables& tables,
                            VisibleArea& area) const;
    void BuildAxisTables(AxisTables& tables, int origin, double zoom, int zoomed, int image, const VisibleArea& area);
    int ScreenToBitmap(int v, int offset, double zoom, const VisibleArea& area, const AxisTables& tables) const;
    int BitmapToScreen(int v, int offset, int origin, double zoom, const VisibleArea& area,
                       const AxisTables& tables) const;
    int ScrollStep(TScrollCode code, const TRasterScrollBarParams& params, double zoom, int view_size) const;

    double zoom_x_ = 100, zoom_y_ = 100;
    int view_x_ = 0, view_y_ = 0;
    int offset_x_ = 0, offset_y_ = 0;
    int zoomed_width_ = 0, zoomed_height_ = 0;
    int extent_x_ = 0, extent_y_ = 0;
    TSize last_view_size_;
    VisibleArea visible_x_, visible_y_;
    AxisTables tables_x_, tables_y_;
    double scroll_scale_x_ = 1, scroll_scale_y_ = 1;
    bool horizontal_shown_ = false, vertical_shown_ = false, bars_redraw_pending_ = false;
    TScrollStyle scroll_bars_ = ssBoth;
    bool flat_scroll_bars_ = false;
    // Timer ticks left before the filtered and the selection redraws.
    int delayed_filter_ = 0, delayed_selection_ = 0;

    // ==== The navigator (image_view_navigator.cpp) ====
public:
    /// Shows the whole image in `navigator`, with a rectangle for what this view shows, which the user can move.
    void SetNavigator(TImageView* navigator);
    TImageView* Navigator() const { return navigator_; }
    void CallBitmapChangeListeners() override;

private:
    void FollowNavigator();
    void NavigatorMoved();

    QPointer<TImageView> navigator_;
    bool in_navigator_ = false;

    // ==== Layers (image_view_layers.cpp) ====
public:
    int LayersCount() const { return layers_.size(); }
    TRasterLayer& GetLayer(int index) const { return *layers_.at(index); }
    TRasterLayer& CurrentLayerObject() const { return *layers_[current_layer_]; }
    int CurrentLayer() const override { return current_layer_; }
    /// Appends a layer of the current image's size and format, filled with the background, and makes it current.
    int AddLayer();
    /// Also deletes the mask above it. The same layer stays current, unless it was the one deleted.
    void DeleteLayer(int index);
    void ClearLayers();
    /// The nearest selectable layer from `index` down.
    virtual void SetCurrentLayer(int index);
    /// The image of the current layer, which the caller keeps alive. Null gives the layer a new image of its own.
    void SetExternalBitmap(TRasterBitmap* bitmap);
    void SyncLayers();

    /// The topmost layer under a window point, or -1.
    int FindLayerAt(int x, int y, bool selectable_only) const;
    bool IsPointInLayer(int x, int y, int index) const;
    std::array<TRect, 9> GetLayerGripRects(int index) const;
    /// 1 to 9, 0 for none.
    int GetLayerGripAt(int x, int y) const;

    /// Each of these works on one layer, or on all with -1, and leaves the current layer as it was.
    void ApplyLayersResize(int index);
    void ApplyLayersRotation(int index);
    void CropLayersToOpaque(int index);

    /// Every layer takes the size of the largest.
    bool LayersSync = false;
    bool DrawAllLayerBoxes = false;
    /// 0 none, 1 translucent, 2 dotted, 3 lightened: how the view marks what lies outside the base layer.
    uint8_t LayersOutsideMode = 0;
    int LayersOutsideLevel = 60;
    int MinimumLayerSize = 2;
    uint8_t LayerRotationQuality = 0;

    std::function<void(TComponent* sender, int layer, TRasterLayerEvent event)> OnLayerNotify;

    /// What the mouse does. Some kinds exclude others, which a new set loses.
    TRasterMouseInteract MouseInteract() const { return mouse_interact_; }
    virtual void SetMouseInteract(TRasterMouseInteract value);
    TRasterSelectionOptions SelectionOptions{rasoAnimated, rasoSizeable, rasoMoveable, rasoCanScroll};

    // What processing reaches.
    int LayerCount() const override { return LayersCount(); }
    TRasterBitmap& LayerImage(int index) override { return GetLayer(index).Bitmap(); }
    TLayerId LayerId(int index) const override { return GetLayer(index).Id(); }
    void SaveLayer(int index, TStream& stream, bool with_image) override {
        GetLayer(index).SaveToStream(stream, with_image);
    }
    void RestoreLayer(int index, TStream& stream) override { GetLayer(index).LoadFromStream(stream); }

protected:
    virtual void DoLayerNotify(int layer, TRasterLayerEvent event);
    void FreeMaskCaches();

private:
    void MakeCurrent(int index);
    std::unique_ptr<TRasterBitmap> NewLegacyLayerImage() const;
    void ForEachLayer(int index, const std::function<void(int)>& work);

    std::vector<std::unique_ptr<TRasterLayer>> layers_;
    int current_layer_ = 0;
    TRasterMouseInteract mouse_interact_;

    // ==== The layers file (image_view_layers_file.cpp) ====
public:
    /// Throws when the file cannot be opened.
    bool LoadLayersFromFile(const std::u16string& file_name);
    /// False for another signature, or a version of 0 or less. A file that ends early or holds an image that cannot
    /// be read throws `EReadError`, and leaves the layers as they were.
    bool LoadLayersFromStream(TStream& stream) override;

    // ==== Layers of documents (image_view_layers_document.cpp) ====
public:
    void PlaceDocumentLayers(std::vector<TPSDLayer> layers, bool replace, int width, int height) override;
    DocumentLayers CopyDocumentLayers() override;

    // ==== Composition (image_view_composition.cpp) ====
public:
    /// Composes every layer into `dest`, which has the view's size, at the present zoom and origin.
    virtual void RenderLayers(TRasterBitmap& dest, bool draw_boxes, bool draw_background, const TRect* clip);
    /// Every layer at 100 percent into `dest`, which grows to hold them; without the background and the boxes.
    void RenderLayersTo(TRasterBitmap& dest);
    void PaintBackgroundTo(TCanvas& canvas);

    TRasterBackgroundStyle BackgroundStyle() const { return background_style_; }
    void SetBackgroundStyle(TRasterBackgroundStyle style);
    const TPicture& WallPaper() const { return wall_paper_; }
    void SetWallPaper(const TPersistent& picture);
    TRasterWallPaperStyle WallPaperStyle() const { return wall_paper_style_; }
    void SetWallPaperStyle(TRasterWallPaperStyle style);
    void SetChessboardStyle(int size, TBrushStyle style);
    TColor GradientEndColor = clBlue;
    /// A grid over the pixels from `PixelGridMinZoom` up, and a frame around the highlighted pixel.
    bool PixelGrid = false;
    TPoint HighlightedPixel{0, 0};

    TColor LayerGripPenColor = clBlack, LayerGripBrushColor = 0xBAFFFF;
    TBrushStyle LayerGripBrushStyle = bsSolid;
    int LayerGripSize = 5;
    /// 0 rectangle, 1 ellipse.
    uint8_t LayerGripShape = 1;

    /// Answers whether it drew the background itself.
    std::function<bool(TComponent* sender, TCanvas& canvas, const TRect& rect)> OnDrawBackground;
    std::function<void(TComponent* sender, TBitmap& bitmap, int layer)> OnDrawLayerBox;
    std::function<void(TComponent* sender, TBitmap& bitmap, int layer, int grip, const TRect& rect)> OnDrawLayerGrip;

protected:
    /// Where layer 0 was drawn, for the marking of what lies outside it.
    void MarkOutsideBaseLayer(TRasterBitmap& dest) const;

private:
    struct LayerDrawing;
    bool DrawLayer(TRasterBitmap& dest, int index, bool first, bool draw_boxes, bool draw_background,
                   const TRect* clip);
    void PaintBackgroundInto(TRasterBitmap& dest, const TRect* clip, bool first_layer_check);
    void DrawLayerBoxes(TRasterBitmap& dest, int index);
    void DrawPixelGrid(TRasterBitmap& dest);
    void FillMagnifier(TRasterBitmap& dest, TRasterLayer& layer);
    std::unique_ptr<TRasterBitmap> MaskedAlpha(const TRasterLayer& layer, TRasterLayer& mask) const;
    BackgroundDetails Details() const;

    TRasterBackgroundStyle background_style_ = rabsSolid;
    TPicture wall_paper_;
    TRasterWallPaperStyle wall_paper_style_ = rawoNormal;
    int chessboard_size_ = 16;
    TBrushStyle chessboard_brush_style_ = bsSolid;
    /// While the full-size rendering runs, nothing is marked for the screen alone.
    bool flattening_ = false;
    StretchTables draw_tables_;

    // ==== Mouse, keys and cursors (image_view_mouse.cpp) ====
public:
    /// One of the view's cursors, 1778 to 1814.
    int Cursor() const { return default_cursor_; }
    void SetCursor(int id);
    void SetTempCursor(int id);
    void RestoreCursor() { SetTempCursor(default_cursor_); }
    /// Shown while a layer is moved, sized or turned.
    void SetInteractionHint(std::u16string text, int x, int y, std::u16string templ);
    bool EnableInteractionHints = true;
    /// View pixels scrolled for each pixel that the mouse drags.
    double MouseScrollRate = 1.0;
    bool ZoomSelectKeepsAspect = true;
    /// The first move, size or turn of a drag saves undo.
    bool LayerUndo = false;
    /// Scrolls while the pointer lies beyond the image; answers whether it did.
    bool AutoScrollAtEdge();
    /// Ends a polygon being drawn, as a double click does.
    void EndPolygonSelection(TShiftState shift);
    int GetSelectionGripAt(int x, int y, TShiftState shift) const;
    /// 0 over a selected pixel that can be moved, -1 otherwise.
    int IsInsideSelection(int x, int y, TShiftState shift) const;

    std::function<void(TComponent* sender, TRasterGrip grip)> OnMouseInResizingGrip;
    /// May claim a key, such as an arrow, that would otherwise move the focus.
    std::function<void(TComponent* sender, Qt::Key key, TShiftState shift, bool& handled)> OnSpecialKey;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, TPoint point) override;
    void MouseMove(TShiftState shift, TPoint point) override;
    void MouseUp(TMouseButton button, TShiftState shift, TPoint point) override;
    bool KeyDown(const KeyStroke& key) override;
    bool KeyUp(const KeyStroke& key) override;
    virtual void MoveMouseAnchors(int dx, int dy);
    void SelectRectTo(TPoint point, TShiftState shift);
    void SelectCircleTo(TPoint point, TShiftState shift);
    int ResizeSelectionByGrip(int grip, TPoint point, bool keep_aspect);
    void ResizeLayerByGrip(TPoint point, bool keep_aspect);

private:
    struct Press {
        TPoint in_image, clamped, raw, origin;
        TRect layer_box;
        int polygon_count = 0;
        /// The selection's box at the press, for keeping its shape.
        TRect selection_box;
    };
    TPoint ClampToLayerBox(TPoint point) const;
    int MovingSelectionAt(TPoint point, TShiftState shift) const;
    void UpdateHoverCursor(TShiftState shift, TPoint point);
    void ZoomByClick(TMouseButton button, TPoint point);
    void FinishSelectionDrag(TShiftState shift);
    void SaveLayerUndoOnce(TRasterUndoSource source);
    void PaintInteractionHint(TCanvas& canvas);

    int default_cursor_ = crSelectCross, current_cursor_ = crSelectCross;
    Press press_;
    TPoint last_move_, last_raw_, last_mouse_;
    bool button_down_ = false, moved_ = false;
    /// A bit for each button whose press was ignored, and whose release will be.
    unsigned ignored_presses_ = 0;
    int moving_selection_ = -1, selection_grip_ = 0, layer_grip_ = 0;
    int moving_layer_ = -1, rotating_layer_ = -1, center_drag_layer_ = -1;
    bool layer_undo_saved_ = false, auto_scrolling_ = false;
    /// The mouse handlers work in window coordinates, while the events that they fire see the user's choice.
    class MouseScope {
    public:
        explicit MouseScope(TImageView& view);
        MouseScope(const MouseScope&) = delete;
        ~MouseScope();

    private:
        TImageView& view_;
        TRasterSelectionBase user_;
        bool outer_;
    };
    void FireWithUserBase(const TNotifyEvent& event);

    TRasterSelectionBase saved_selection_base_ = rasbClientArea;
    bool in_mouse_handler_ = false;
    struct Hint {
        std::u16string text, templ;
        TPoint at;
    };
    Hint hint_;

    // ==== Selection (image_view_selection.cpp) ====
public:
    const TRasterMask& SelectionMask() const override { return selection_mask_; }
    bool HasActiveSelection() const override { return selected_; }
    std::span<const TPoint> SelectionPolygon() const override { return selection_points_; }
    void SaveSelection(TStream& stream) override { SaveSelectionToStream(stream); }
    void RestoreSelection(TStream& stream) override { LoadSelectionFromStream(stream, 1); }

    /// Op 0 replaces the selection, op 1 adds to it. The corners are where the fill ends, so (10, 10, 50, 30) selects
    /// 40 x 20 pixels.
    virtual void SelectRect(int x1, int y1, int x2, int y2, int op);
    /// Appends a point to the polygon being drawn; `EndSelect` fills it into the mask.
    virtual void AddSelectionPoint(int x, int y);
    virtual void EndSelect();
    /// By the pixels like the one at (x, y), as `MagicWandMode` says.
    void SelectMagicWand(int x, int y, int op);
    void MoveSelection(int dx, int dy);
    void Deselect();
    bool Selected() const { return selected_; }
    /// A polygon or lasso selection is being drawn.
    bool PolygonInProgress() const { return polygon_in_progress_; }

    /// The selection's bounding box in image pixels, all edges inclusive.
    int SelX1() const;
    int SelY1() const;
    int SelX2() const;
    int SelY2() const;
    /// The polygons, each ended by a point of `kPolygonSeparator` in both coordinates.
    std::span<const TPoint> GetSelectionPolygon() const { return selection_points_; }
    int GetSelectionPolygonCount() const { return int(selection_points_.size()); }

    /// -1 is free, 0 a fixed size, above 0 the height as a multiple of the width.
    double SelectionAspectRatio() const { return aspect_ratio_; }
    void SetSelectionAspectRatio(double ratio);
    int SelectionFixedWidth = 100, SelectionFixedHeight = 100;
    /// Shift adds a selection to those there are.
    bool MultipleSelections = true;
    TRasterSelectionBase SelectionBase = rasbClientArea;
    /// As if Alt were held: squares, circles and lines along the axes.
    bool ForceAspect = false;
    bool MagicWandMaxFilter = false;
    int MagicWandTolerance = 15;
    /// 0 an outline, 1 the connected region into the mask, 2 every pixel of the colour.
    uint8_t MagicWandMode = 0;
    TColor SelectionColor1 = clBlack, SelectionColor2 = clWhite;
    TColor SelectionGripPenColor = clBlack, SelectionGripBrushColor = 0xBAFFFF;
    TBrushStyle SelectionGripBrushStyle = bsSolid;
    int SelectionGripSize = 5;
    bool SideGrips = true;
    bool SelectionDrawing = true;
    /// Below 0, the outline moves at most once every -100 / factor times the time that drawing it takes.
    int TimerIntervalFactor = -20;
    /// The outline waits while a zoom or scroll redraws without the filter.
    bool SkipOutlineWhileDelayed = true;
    /// Bits a pixel of the selection mask, 1 or 8. Another depth drops the selection.
    int SelectionMaskDepth() const { return selection_mask_.BitsPerPixel(); }
    void SetSelectionMaskDepth(int bits);
    /// What selecting writes into the mask: 0 takes pixels out of it; in eight bits, below 255 selects partly.
    int SelectionFillValue = 1;

    void SaveSelectionToStream(TStream& stream) const;
    /// Mode 2 moves the selection with the shift between the saved and the current layer; mode 1 keeps it inside a
    /// smaller image.
    bool LoadSelectionFromStream(TStream& stream, int mode);
    void PushSelection();
    bool PopSelection(bool drop, int mode);

    TNotifyEvent OnSelectionChanging, OnSelectionChange, OnBeforeSelectionChange, OnMouseInSel;
    /// After each line of a polygon being drawn: the polygon, the point that the line reached, and where it is.
    std::function<void(TComponent* sender, int polygon, int point, TCanvas& canvas, int x, int y)> OnDrawPolygon;

protected:
    void SelectRectInternal(int x1, int y1, int x2, int y2, int op, bool proportional, bool clip);
    void MoveSelectionBy(int dx, int dy, bool cut_borders);
    /// An ellipse around `center`, with radii in image pixels, as a polygon added to the list.
    void AddEllipse(TPoint center, int radius_x, int radius_y);
    bool IsRectangleSelection() const;
    void DrawSelection(TCanvas& canvas);
    /// The mask's effects in the back buffer: inverted or dimmed.
    void DrawSelectionEffects(TRasterBitmap& dest);
    TPoint ToLayer(int x, int y) const;

private:
    void AppendSelectionPoint(TPoint point);
    /// The fill value as the mask's depth can hold it.
    int MaskFillValue() const;
    void AppendSeparator();
    void ClearSelectionPoints();
    bool SelectionInProgress() const { return polygon_in_progress_ || rectangle_in_progress_ || circle_in_progress_; }

    TRasterMask selection_mask_;
    std::vector<TPoint> selection_points_;
    TRect selection_box_;
    bool selected_ = false;
    bool polygon_in_progress_ = false, lasso_in_progress_ = false, rectangle_in_progress_ = false,
         circle_in_progress_ = false, moving_rectangle_ = false;
    int selection_phase_ = 0;
    /// The timer that animates the outline and runs the delayed redraws, and its shortest interval.
    static constexpr int kSelectionTimer = 1, kSelectionTimerInterval = 210;
    bool timer_running_ = false;
    int timer_interval_ = kSelectionTimerInterval;
    double aspect_ratio_ = -1;
    std::vector<Bytes> selection_stack_;
};

}  // namespace reelpost::image
