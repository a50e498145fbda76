#pragma once

#include <QLocale>
#include <memory>
#include <optional>
#include <vector>

#include "image/io/vector_host.h"
#include "image/views/image_view.h"
#include "image/views/text_editors.h"
#include "image/views/vector_object.h"
#include "platform/graphics/picture.h"

namespace reelpost::image {

/// Undo of objects keeps its own snapshots, or shares the processing component's list.
enum TRasterVUndoMode { raumSeparated, raumShared };

/// What the left button does in a vector view, beside the image view's own interaction.
enum TVectMouseMode {
    vmiMeasureArea,
    vmiMeasureLength,
    vmiDrawLine,
    vmiDrawBox,
    vmiDrawEllipse,
    vmiDrawBitmap,
    vmiDrawText,
    vmiSelectObjects,
    vmiMeasureDrag,
    vmiDrawRuler,
    vmiDrawPolyline,
    vmiDrawAngle,
    vmiDrawMemo,
    vmiDrawLineLabel,
    vmiEditPolyline,
    vmiNoClickCreate,
    vmiDrawCustom,
};
using TVectMouseModes = FlagSet<TVectMouseMode, uint32_t>;

/// The image view with a layer of vector objects over the image, in bitmap coordinates.
///
/// Objects are named by handles, indexes into the record array that stay valid until all objects go. Handle -1 is
/// the default object, of which every drawn object is a copy; -2 the most recent record; -3 all objects where an
/// operation accepts it. Bitmaps of objects live in a table of shared entries with use counts.
class TImageVectorView : public TImageView, public VectorHost, public ObjectHost {
public:
    static constexpr int kDefaultObject = -1, kLastObject = -2, kAllObjects = -3;

    using TObjectEvent = std::function<void(TComponent* sender, int hobj)>;
    using TMoveResizeEvent = std::function<void(TComponent* sender, int hobj, int grip, int& dx, int& dy)>;
    using TMeasureHintEvent = std::function<void(TComponent* sender, std::u16string& text, double value)>;
    using TDragLenEndEvent = std::function<void(TComponent* sender, double value)>;
    using TDrawObjectEvent = std::function<void(TComponent* sender, int hobj, TBitmap& dest, const TRect& dest_rect,
                                                bool drawing_alpha, bool& handled)>;
    using TTextKeyEvent = std::function<void(TComponent* sender, int& key, TShiftState shift)>;

    explicit TImageVectorView(QWidget* parent = nullptr);
    ~TImageVectorView() override;

    /// From another vector view also its objects; the image part as the image view takes it.
    void Assign(const TPersistent& source) override;
    void Update() override;

    // ==== Records and the object list ====

    /// Null for -3, -4, and -2 without records.
    TVectObject* GetObjectRecord(int handle);
    const TVectObject* GetObjectRecord(int handle) const;
    /// Appends a deep copy, without the user data, and answers its handle. No event fires.
    int AddObject(const TVectObject& record);
    void RemoveAllObjects();
    /// Releases what the record owns, its bitmap reference included.
    void FreeObjectRecord(TVectObject& record);
    /// Appends a copy of every object to `target`; bitmaps get entries of their own there.
    void CopyObjectsTo(TImageVectorView& target) const;
    /// From (0, 0) to one past the largest right and bottom.
    TRect GetObjectsExtent() const override;
    int ObjectsCount() const { return int(object_list_.size()); }
    /// The handle drawn at `index` of the drawing order.
    int GetObjectAt(int index) const { return object_list_.at(index); }
    int RecordsCount() const { return int(records_.size()); }

    // ==== Per-object settings ====

    void SetObjectUserData(int handle, std::vector<uint8_t> data);
    void SetObjectUserDataLength(int handle, int length);
    /// The font, and its colour as the pen colour.
    void SetObjectFont(int handle, const TFont& font);
    TFontStyles GetObjectFontStyle(int handle) const;
    /// Null leaves no bitmap. An equal shared entry is reused when bitmaps are shared.
    void SetObjectBitmap(int handle, const TRasterBitmap* bitmap);
    void SetObjectBitmapIndex(int handle, int index);
    /// The application's icon, drawn at this size.
    void SetObjectBitmapFromIcon(int handle, int width, int height);

    // ==== Shared bitmaps ====

    void ReleaseSharedBitmap(int index);
    TRasterBitmap* GetSharedBitmap(int index) const;
    int SharedBitmapsCount() const { return int(shared_bitmaps_.size()); }
    int SharedBitmapUses(int index) const { return shared_bitmaps_.at(index).uses; }
    /// Drops empty entries and renumbers the rest in order.
    void PackSharedBitmaps();
    bool ShareBitmaps = true;

    // ==== Selection ====

    void AddToSelection(int handle);
    void SelectObject(int handle);
    bool IsSelected(int handle) const;
    void Unselect(int handle);
    void UnselectAll();
    void UnselectAllAndUpdate();
    int SelectedObjectsCount() const { return int(selection_.size()); }
    int SelectedObject(int index) const { return selection_.at(index); }

    // ==== Settings ====

    TRasterUnits MUnit() const { return unit_; }
    void SetMUnit(TRasterUnits unit);
    int FloatDigits() const { return float_digits_; }
    void SetFloatDigits(int digits);
    int FloatPrecision() const { return float_precision_; }
    void SetFloatPrecision(int precision);
    bool ZoomObjectsWidth() const { return zoom_objects_width_; }
    void SetZoomObjectsWidth(bool on);
    TResampleFilter BitmapResampleFilter() const { return bitmap_resample_filter_; }
    void SetBitmapResampleFilter(TResampleFilter filter);
    bool ObjAntialias() const { return obj_antialias_; }
    void SetObjAntialias(bool on);
    const TPicture& ObjGripImage() const { return grip_image_; }
    void SetObjGripImage(const TPersistent& picture);
    /// Half the grip picture's larger side, 0 without a picture.
    int GripImageRadius() const { return grip_image_radius_; }
    int ObjUndoLimit = 1;
    bool ObjAutoUndo = false;
    TRasterVUndoMode ObjUndoMode = raumSeparated;
    bool SelectOnMouseDown = true;
    bool SuppressObjectDrawing = false;

    TNotifyEvent OnSelectObject, OnVectorialChanged, OnBeforeVectorialChanged, OnActivateTextEdit, OnDeactivateTextEdit,
        OnTextEditCursorMoved;
    TObjectEvent OnUserSelectObject, OnUserDeselectObject, OnNewObject, OnObjectClick, OnObjectDblClick, OnObjectOver;
    TMoveResizeEvent OnObjectMoveResize;
    TMeasureHintEvent OnMeasureHint;
    TDragLenEndEvent OnDragLenEnd;
    TTextKeyEvent OnTextKeyDown;
    TDrawObjectEvent OnBeforeDrawObject, OnAfterDrawObject;

    // ==== Notifications, which descendants may extend ====

    virtual void DoVectorialChanged();
    /// Places the editor of the object being edited over it, with the object's look.
    virtual void UpdateTextEditor();
    /// The grip reaches the event without its high bit.
    virtual void DoObjectMoveResize(int hobj, int grip, int& dx, int& dy);
    virtual void DoObjectClick(int hobj);
    virtual void DoObjectDblClick(int hobj);
    virtual void DoObjectOver(int hobj);
    virtual void SetObjectDrawFlag(bool supersampled);
    /// Fires `OnBeforeVectorialChanged` once until the next `DoVectorialChanged`.
    virtual void DoVectorialChanging();
    virtual void DoNewObject(int hobj);
    virtual void DoUserSelectObject(int hobj);
    virtual void DoUserDeselectObject(int hobj);

    // ==== Drawing (vector_view_drawing.cpp) ====

    void RenderLayers(TRasterBitmap& dest, bool draw_boxes, bool draw_background, const TRect* clip) override;
    /// Draws every object over `bitmap`, and the grips too when `draw_boxes` says so.
    void DrawObjectsOnBitmap(TBitmap& bitmap, bool draw_boxes = true);
    /// One object, or all with `kAllObjects`, over `dest` in window coordinates.
    void DrawObjectsToBitmap(int handle, bool anti_alias, TBitmap& dest);
    /// True when the object lay within the area and was drawn. `k` scales a supersampled drawing; `layer` is the
    /// image that `dest` belongs to when it has an alpha channel to write.
    bool DrawObject(TVectObject& record, int handle, bool alpha_pass, int k, TRasterBitmap* layer, bool map_to_client,
                    bool clip, TBitmap& dest);
    /// Red dots at the points of the one selected polyline.
    void DrawPolylineEditPoints(TCanvas& canvas);
    /// Bitmap pixels of one unit, across and down.
    double UnitScaleX(TRasterUnits unit) const;
    double UnitScaleY(TRasterUnits unit) const;
    /// The length and its unit, as rulers and measures write them.
    std::u16string FormatMeasure(double value, TRasterUnits unit) const;
    /// Fixed, with `FloatDigits` after the point.
    std::u16string FormatNumber(double value) const;
    int DrawnObjectsCount() const { return drawn_count_; }
    bool UprightRulerLabels = true;
    /// Angles of 180 degrees and more show as what they lack of 360.
    bool AngleComplement = false;
    /// Set while objects are being created or changed by the mouse: bitmaps stretch without filter.
    bool DragInProgress = false;
    /// Set while a button is held: every object is drawn directly.
    bool FastMode = false;
    /// Another handle than -1 is being edited in place, and is drawn as a frame.
    int EditingHandle() const { return editing_handle_; }

    // ==== Grips and hit testing (vector_view_hit.cpp) ====

    /// 0 none; 1 (x1, y1); 2 (x2, y2); 3 move; 4 (x2, y1); 5 (x1, y2); 6 to 9 the middles of the x1, x2, y1 and y2
    /// sides; 10 to 12 the points of an angle.
    enum GripCode {
        kNoGrip,
        kGripStart,
        kGripEnd,
        kGripMove,
        kGripTopRight = 4,
        kGripBottomLeft,
        kGripSideX1,
        kGripSideX2,
        kGripSideY1,
        kGripSideY2,
        kGripAngle1,
        kGripAngle2,
        kGripAngle3
    };
    static constexpr int kNoObject = -3, kNoGripObject = -4;

    /// The nearest object at a bitmap point, topmost on ties, or -3.
    int FindObjectAt(int x, int y, bool selectable_only, double& distance);
    /// The same for a window point, among all visible objects.
    int FindObjectAtClient(int x, int y, double& distance);
    /// In bitmap pixels; 0 inside a filled shape, -1 for a kind without a shape.
    double ObjectDistance(const TVectObject& record, int x, int y) const;
    /// The place in the selection of the first object with a grip at the window point, and the grip; -4 and 0 for
    /// none.
    int SelectionGripAt(int x, int y, int& grip) const;
    /// With one selected polyline: its point, or its segment, at the window point, or -1.
    int PolylinePointAt(int x, int y) const;
    int PolylineSegmentAt(int x, int y) const;
    void DrawObjectGrips(TCanvas& canvas, const TVectObject& record);

    /// Radius in window pixels.
    int GripSize = 5;
    /// 0 square, 1 round.
    uint8_t GripShape = 1;
    TPen GripPen{.Color = clBlack, .Width = 1, .Style = psSolid, .Mode = pmCopy};
    TBrush GripBrush{.Color = 0xBAFFFF, .Style = bsSolid};
    bool ShowCenterGrip = false;
    /// An unfilled box is hit inside as well as on its outline.
    bool SelectBoxInterior = false;
    /// In window pixels; -1 finds the nearest object however far.
    int HitTolerance = -1;

    // ==== Mouse and keys (vector_view_mouse.cpp) ====

    TVectMouseModes VectMouseModes() const { return mouse_modes_; }
    void SetVectMouseModes(TVectMouseModes modes);
    /// A non-empty set of the image view's own leaves only the measuring modes and `vmiNoClickCreate`.
    void SetMouseInteract(TRasterMouseInteract value) override;
    /// Ends any creation, grip drag and in-place editing.
    void ResetInteraction();
    /// Moves the sides that `grip` names; with `keep`, corner grips keep the proportions of the saved rectangle.
    void ResizeObject(int handle, int grip, int dx, int dy, bool keep);
    /// Moves the rectangle and the placed angle points.
    void MoveObject(int handle, int dx, int dy);
    /// Appends a bitmap point unless it repeats the last one; the rectangle and the base grow to hold it.
    void AddPolylinePoint(int handle, int x, int y);
    /// After points moved: the rectangle to the points mapped into it, then the base to their own bounds.
    void UpdatePolylineBounds(TVectObject& record);

    /// An object made by a click is centred on it.
    bool CenterNewObjects = false;
    /// Selected objects may be moved past the image's edges.
    bool AllowMoveOutside = true;
    bool AllowRubberBand = true;
    /// A new text or memo opens in its editor.
    bool EditNewText = true;
    /// Polyline points may lie outside the image.
    bool AllowOutsideImage = false;
    /// 0 a double click ends a polyline, 2 the release after a drag ends it, 1 neither.
    uint8_t PolylineClosingMode = 0;

    // ==== In-place editing of texts and memos (vector_view_editing.cpp) ====

    /// Opens a text or a memo in its editor; an object that is not editable stays closed.
    void StartTextEdit(int handle);
    /// Stores what the editor holds into the object and closes it.
    void EndTextEdit();
    bool IsEditingText() const { return editing_handle_ >= 0; }
    TRasterEdit& TextEditor() { return *text_editor_; }
    TRasterTextControl& MemoEditor() { return *memo_editor_; }
    /// What the last drawn memo showed, a line feed after each display line.
    const std::string& LastMemoText() const { return last_memo_text_; }
    /// The character set of the editors' font: Greek or Russian by the system's language, else the default.
    uint8_t FontCharSet() const { return font_charset_; }
    /// The code page of the 8-bit texts of objects, which follows the character set.
    int TextCodePage() const;
    /// An object's 8-bit text as it shows.
    std::u16string AnsiText(std::string_view text) const;

    void SetDpiX(int dpi) override;
    void SetDpiY(int dpi) override;

    // ==== Undo and measurement (vector_view_measure.cpp) ====

    /// Called at each left-button press: with `ObjAutoUndo`, a snapshot of the objects as they were.
    void SaveUndoOnPress();
    /// Called at the release: the press's snapshot stays when the press changed something, or when it opened an
    /// object in its editor, whose typing is the change.
    void EndPressUndo();
    /// A snapshot in the view's own list, which keeps the newest `ObjUndoLimit`.
    void SaveObjUndo();
    void DropLastObjUndo();
    void ClearObjUndo() { obj_undo_.clear(); }
    /// Loads the newest snapshot of the view's own list and drops it; false when there is none.
    bool RestoreObjUndo();
    int ObjUndoCount() const { return int(obj_undo_.size()); }

    /// Units per bitmap pixel, across and down, times the measure scale.
    void ComputeUnitScale(double& ux, double& uy, TRasterUnits unit) const;
    void SetScale(double value);
    /// The length of the selection's outline, in `MUnit`.
    double SelectionPerimeter() const;
    /// The selection's area in square `MUnit`: each polygon counts whole, whichever way it was drawn.
    double SelectionArea() const;
    /// A measuring drag from the window point (ax, ay) to (x, y), both ends counted.
    double DragLength(int ax, int ay, int x, int y) const;
    /// While a selection polygon is drawn, its length reaches the pointer.
    bool MeasureToPointer = true;
    /// Shown only while a measuring drag is on: the measure of the first measuring mode, next to (x, y). -999999
    /// keeps the stored position.
    void ShowMeasureHint(int x, int y);
    void HideMeasureHint();
    void RefreshMeasureHint(int x, int y);
    /// The text that the hint shows now; empty while it is hidden.
    const std::u16string& MeasureHintText() const { return hint_.shown ? hint_.text : kNoText; }
    TPoint MeasureHintPosition() const { return hint_.at; }
    /// The pointer in window pixels, for the length of a polygon being drawn.
    TPoint PointerPosition;

    // ==== Streams (vector_view_stream.cpp) ====

    /// Writes every object and the bitmaps they use at the stream's position, which must be able to seek back.
    void SaveToStreamIEV(TStream& stream);
    /// False, with the objects untouched, for another header. Once the header is accepted the objects are replaced;
    /// bad data then throws, keeping the objects read so far.
    bool LoadFromStreamIEV(TStream& stream) override;
    bool LoadFromFileIEV(const std::u16string& file_name);
    /// Layers, then objects from the position that the block starts with.
    bool LoadFromStreamAll(TStream& stream) override;
    bool LoadFromFileAll(const std::u16string& file_name);
    /// One object, or every listed one with `kAllObjects`.
    void WriteObjects(TStream& stream, int handle);
    /// Adds the object read and answers its handle; a group answers -4, and its members are added.
    int ReadObject(TStream& stream, char version);
    /// The processing component's undo keeps the objects as an IEV block.
    void SaveObjects(TStream& stream) override;
    void RestoreObjects(TStream& stream) override;

    /// Between measured and drawn lengths.
    double MeasureScale() const { return measure_scale_; }

    /// Whether a mouse press changed objects since it began.
    bool ChangedDuringPress() const { return changed_during_press_; }
    bool SupersampledDrawing() const { return supersampled_drawing_; }

protected:
    void MouseDown(TMouseButton button, TShiftState shift, TPoint point) override;
    void MouseMove(TShiftState shift, TPoint point) override;
    void MouseUp(TMouseButton button, TShiftState shift, TPoint point) override;
    bool KeyDown(const KeyStroke& key) override;
    void MoveMouseAnchors(int dx, int dy) override;
    void Resize() override;
    /// An editor open in place follows its object as the view scrolls or zooms.
    void DoViewChange(int change) override;
    void PaintOverBackBuffer(TCanvas& canvas) override;
    void FocusGained() override;
    /// While the primary button is held, objects are drawn in the fast way.
    void Paint(TCanvas& canvas) override;
    void TimerFired(int id) override;

private:
    static inline const std::u16string kNoText;

    struct SharedBitmap {
        std::unique_ptr<TRasterBitmap> bitmap;
        int uses = 0;
    };

    /// A bitmap of another view's table gets an unshared entry of its own here.
    int AddObjectCopy(const TVectObject& source, const TRasterBitmap* foreign_bitmap, bool from_other_view);
    void CopyOwnedContents(const TVectObject& source, TVectObject& copy) const;
    /// A reference to a copy of `bitmap`, in a free entry or a new last one.
    int StoreBitmapCopy(const TRasterBitmap& bitmap);
    /// A reference to `bitmap`, shared where an equal entry exists and sharing is on.
    int ReferenceBitmap(const TRasterBitmap& bitmap);
    static bool UsesBitmap(const TVectObject& record);
    void PrepareDefaultObject();
    void RepaintFor(int handle);

    /// The grip centres of an object in window pixels, each with its code.
    std::vector<std::pair<TPoint, int>> GripPoints(const TVectObject& record) const;
    int GripRadius() const { return grip_image_radius_ > 0 ? grip_image_radius_ : GripSize; }
    bool OnGrip(TPoint point, TPoint grip) const;

    /// One object; a group answers -4 and how many members follow it, which are left to the caller.
    int ReadListedObject(TStream& stream, char version, int32_t& group_members);
    /// `count` objects, with the members of the groups among them.
    void ReadObjects(TStream& stream, char version, int64_t count);
    void ReadSharedBitmaps(TStream& stream, char version);
    void ReadSeparateAlpha(TStream& stream, TRasterBitmap& bitmap);
    void ReadMemo(TStream& stream, char version, TVectObject& record);

    struct ObjectPainter;
    struct ClientBox {
        int x1, y1, x2, y2, x2p, y2p;
        double zx, zy;
    };
    ClientBox MapToClient(const TVectObject& record, bool map_to_client, int k) const;
    TPoint ToClient(TPoint bitmap_point, bool map_to_client, int k) const;
    /// Draws the object into the layer at k times the size, its opacity into the alpha, and composes it.
    void DrawThroughLayer(TVectObject& record, int handle, TBitmap& dest, int k, bool fade_into_pen);
    void ComposeLayer(TBitmap& dest, const TRect& area, int k);

    /// What hit testing needs of each listed object, in drawing order, packed so that a search over many objects
    /// stays in the cache. Rebuilt after anything that may have moved an object: `Update`, a record handed out for
    /// changing, and the view's own edits.
    struct HitBox {
        TRect rect;
        int32_t handle;
        int32_t pen_width;
        TVectObjectKind kind;
        TVectObjectFlags flags;
    };
    void InvalidateHitBoxes() { hit_boxes_valid_ = false; }
    void BuildHitBoxes();
    std::vector<HitBox> hit_boxes_;
    bool hit_boxes_valid_ = false;

    std::vector<std::unique_ptr<TVectObject>> records_;
    std::vector<int> object_list_, selection_;
    std::vector<SharedBitmap> shared_bitmaps_;
    TVectObject default_object_;

    TRasterUnits unit_ = rauPIXELS;
    int float_digits_ = 2, float_precision_ = 15;
    bool zoom_objects_width_ = true;
    TResampleFilter bitmap_resample_filter_ = rfNone;
    bool obj_antialias_ = true;
    TPicture grip_image_;
    int grip_image_radius_ = 0;
    bool changed_during_press_ = false, before_changed_fired_ = false;
    bool supersampled_drawing_ = false;
    int drawn_count_ = 0;
    double measure_scale_ = 1.0;
    std::vector<Bytes> obj_undo_;
    /// The snapshot of the press in progress, kept once the press changes something.
    std::optional<Bytes> press_snapshot_;
    /// The snapshot that `SaveObjects` hands over instead of the objects, while a press's snapshot is kept.
    const Bytes* pending_snapshot_ = nullptr;
    int editing_handle_ = -1;
    TVectMouseModes mouse_modes_;

    /// What a press began, and what a drag has done so far.
    struct Interaction {
        /// The kind being made, `vokNone` for none.
        TVectObjectKind creating = vokNone;
        int grip = 0;
        /// Window pixels: the press clamped to the image, and where the drag is now.
        TPoint anchor, current;
        /// Bitmap pixels moved so far by a grip.
        TPoint moved;
        /// The polyline and the angle being made over several presses.
        int polyline = -1, angle = -1;
        /// This press finished an angle or a polyline made over several presses: its release belongs to them too.
        bool shape_finished = false;
        TPoint polyline_last;
        int dragged_point = -1, insert_segment = -1;
        /// Where the dragged point was at the press, in the polyline's own space.
        TPoint dragged_origin;
        bool point_changed = false;
        bool deferred = false, skip_next_move = false, captured = false;
        int hovered_custom = -1;
        /// The rubber shape drawn over the window, a line or a box or an ellipse.
        enum class Rubber { None, Line, Box, Ellipse } rubber = Rubber::None;
        TPoint rubber_from, rubber_to;
    };
    Interaction mouse_;

    struct MeasureHint {
        bool visible = false, shown = false;
        TPoint at;
        std::u16string text;
        double last_value = 0;
        TBitmap saved;
    };
    MeasureHint hint_;

    /// Owned through the view's window; both hidden until an object is edited.
    TRasterEdit* text_editor_ = nullptr;
    TRasterTextControl* memo_editor_ = nullptr;
    /// Lays out and draws memo objects; it never has a window.
    TRasterTextMemo memo_drawer_;
    std::string last_memo_text_;
    /// The single-line editor's text when editing began, which Escape restores.
    QString text_before_edit_;
    uint8_t font_charset_ = 1;
    bool destroying_ = false;

    void CreateEditors();
    void TextEditKeyDown(int& key, TShiftState shift);
    void MemoEditKeyDown(int& key, TShiftState shift);
    void TextEditChange();
    /// Hands a memo object's settings, not its buffers, to a memo.
    void ConfigureMemo(TRasterTextMemo& memo, const TVectObject& record, double zoom) const;
    void DrawMemo(TVectObject& record, TRasterCanvas& canvas, const TRect& client, double zoom, bool alpha_pass);

    TPoint ClampToImage(TPoint point) const;
    TPoint ToBitmap(TPoint client) const { return {ScreenToBitmapX(client.X), ScreenToBitmapY(client.Y)}; }
    TVectObjectKind CreationKindForModes() const;
    void PressPolyline(TPoint point, TShiftState shift);
    void PressAngle(TPoint point, TShiftState shift);
    void PressSelect(TPoint point, TShiftState shift);
    void SelectAt(TPoint point, TShiftState shift, bool deferrable);
    void DeselectAllByUser();
    void DragCreation(TPoint pointer, TPoint clamped, TShiftState shift);
    void DragGrip(TPoint clamped, TShiftState shift);
    void DragPolylinePoint(TPoint clamped);
    void DragRubberBand(TPoint clamped, TShiftState shift);
    void HoverWithoutButton(TPoint pointer, TShiftState shift);
    void FollowCustomObjects(TPoint pointer, TShiftState shift);
    void FinishCreation();
    void FinishPolylineEditing(TPoint point, TShiftState shift);
    TPoint GripOffset(TPoint pointer);
    int CustomObjectAt(TPoint client);
    double MeasureValue(TPoint pointer) const;
    /// The ruler being dragged and the angle being placed, drawn over the objects.
    void DrawCreationPreview(TBitmap& bitmap);
    bool drawing_layer_ = false;
    /// The drawing layer and the scratch image whose red channel becomes its alpha.
    TBitmap layer_, alpha_scratch_;
    /// The composed image in 32 bits while the objects are drawn over it.
    TBitmap wide_buffer_;
    /// While all objects are drawn, a canvas over one painter on that buffer.
    TCanvas* shared_canvas_ = nullptr;
    const TBitmap* shared_canvas_target_ = nullptr;
};

/// The character set that a system of this language gives its fonts: Greek 161, Russian 204, else the default 1.
uint8_t CharSetForLanguage(QLocale::Language language);
/// The 8-bit code page of a character set.
int CodePageForCharSet(uint8_t charset);

/// Whether a vector-objects block starts at the position, which stays where it was.
bool IsIEVStream(TStream& stream);
/// Whether a layers-and-objects block starts at the position, which stays where it was.
bool IsAllStream(TStream& stream);

/// Draws the application's icon into a 24-bit image of the size.
std::unique_ptr<TRasterBitmap> ApplicationIconBitmap(int width, int height);

}  // namespace reelpost::image
