#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "movie/canvas/gdi_handles.h"
#include "movie/canvas/stroke_outline.h"
#include "movie/installed_fonts.h"
#include "movie/sprite.h"
#include "platform/graphics/metafile_canvas.h"
#include "platform/graphics/metafile_player.h"
#include "platform/graphics/raster_operation.h"

namespace reelpost::movie {

class TBMPReader;
class TFlashFont;
class TFlashImage;
class TFlashMovie;
class TFlashShape;
class TFlashText;

/// One record of the metafile under conversion, with what the scans before the conversion found out about it.
struct TObjMFRecord {
    enum RegionMark : uint8_t { rmNone, rmMaskedFill, rmRegionStart, rmRegionEnd };

    /// Type, size and parameters.
    ByteSpan Record;
    uint32_t Type = 0;
    /// The list index of the drawing record before this one, -1 for none.
    int PreviousDrawing = -1;
    bool IsDrawing = false;
    /// Cleared for a transfer that leaves the destination as it is, or that a later one covers.
    bool Converted = true;
    /// Whether the conversion takes the picture from what the platform drew.
    bool RasterFallback = false;
    uint8_t Mark = rmNone;
    uint32_t RasterOperation = 0;
};

/// Whether records of the type draw.
bool IsDrawingRecord(uint32_t type);

/// The movie holds no more characters, or a sprite no more placements: the drawing fails as a whole.
struct EMovieFull : EInvalidOperation {
    using EInvalidOperation::EInvalidOperation;
};

/// A sprite that the canvas draws into: the content of a conversion, its top level, or a layer whose content a
/// mask clips.
class TFSpriteCanvas : public TFlashSprite {
public:
    enum Kind : uint8_t { skContent, skTop, skClipLayer };

    TFSpriteCanvas(TFlashMovie* movie, uint8_t kind) : TFlashSprite(movie), CanvasKind(kind) {}

    uint8_t CanvasKind;
    TFSpriteCanvas* Parent = nullptr;
    XForm WorldTransform;
    /// Where it stands in its parent.
    TFlashPlaceObject* Placement = nullptr;
};

/// A canvas that draws into a movie. Its calls are recorded as an enhanced metafile; flushing converts the
/// records into shapes, texts, fonts, images and sprites of the movie, inside a root sprite that `PlaceCanvas`
/// puts on a timeline. Existing metafiles convert the same way through `DrawMetafile`. The movie is expected to
/// work in pixels. Each record is first played into a reference device, whose state gives the mapping, the
/// current path and font, and whose picture stands in for what cannot be converted faithfully.
class TFlashCanvas : public TMetafileCanvas {
public:
    enum Option : uint8_t {
        /// Records that no shape reproduces are cut out of what the platform drew.
        coRasterFallback = 1,
        /// The fall-back picture keeps the frame's size when the drawing is fitted.
        coRasterAtFrameSize = 2,
        /// Emulates the pattern masks of metafiles written for both drawing interfaces.
        coPatternMasks = 4,
    };

    explicit TFlashCanvas(TFlashMovie* movie);
    ~TFlashCanvas();
    TFlashCanvas(const TFlashCanvas&) = delete;
    TFlashCanvas& operator=(const TFlashCanvas&) = delete;

    TFlashMovie* Movie() const { return movie_; }
    uint8_t Options = coRasterFallback;

    /// Drops what was recorded and the conversion's state, and starts recording afresh.
    void Reset();
    /// Ends the recording; the metafile stays until it is converted or reset.
    void CloseRecording();
    /// Converts what was recorded into the root sprite, and starts a new recording.
    void Flush();
    /// Flushes, closes the root sprite with one frame and places it at the depth of the parent, or of the movie
    /// without one; returns that placement, or none when nothing was drawn. `clear_root` starts the next drawing
    /// in a new root sprite.
    TFlashPlaceObject* PlaceCanvas(uint16_t depth, bool clear_root, TFlashSprite* parent);
    /// Converts an enhanced or old-style metafile into a rectangle of the movie, in pixels; `fit` scales its frame
    /// to the rectangle.
    void DrawMetafile(const TRect& rect, const TMetafile& metafile, bool fit);

    void BuildRecordList(const TMetafile& metafile, const TRect& rect);
    /// Marks the records that need the platform's picture; answers whether any does.
    bool PreScan();
    void Convert(const TMetafile& metafile, int width, bool fit, int height);
    /// With a metafile: whether none of its records draws. Without: whether no converted record of the list draws.
    bool IsEmpty(const TMetafile* metafile) const;
    const std::vector<TObjMFRecord>& RecordList() const { return records_; }

    // The reference device's mapping, into pixels of the output.
    TPoint ToDevice(TPoint logical) const;
    /// A point packed as two signed 16-bit halves, x low.
    TPoint ToDevice16(uint32_t packed) const;
    TRect RectToDevice(const TRect& logical) const;
    int LengthToDevice(int length, bool vertical) const;
    /// The length that `length` logical units along one axis take on the device, wherever the mapping turns that
    /// axis; the same as `LengthToDevice` where it keeps the axes.
    int LengthAlongAxis(int length, bool vertical) const;
    /// The size that `length` logical units along one axis take on the device, scaled and rounded once, whatever
    /// pixel the origin falls in; signed as the length.
    int SizeAlongAxis(int length, bool vertical) const;
    /// In degrees, clockwise on the device, how far the mapping turns the x axis; 0 where it keeps the axes.
    double MappingAngle() const;
    /// Whether the mapping flips one axis, so that what turns counter-clockwise in logical units turns clockwise.
    bool MappingFlips() const;

    TFSpriteCanvas& CurrentSprite();
    TFlashSprite& RootSprite();
    TFSpriteCanvas& NewSpriteCanvas(uint8_t kind);
    void EndSpriteCanvas();

    /// The selected pen gives the line, the selected brush the fill.
    void ApplyStyles(TFlashShape& shape, bool with_line, bool with_fill);
    /// Reads the reference device's font into the canvas's logical font and metrics.
    void LoadCurrentFont();
    /// The reference device's font, its height in pixels.
    TLogFont ReferenceLogFont() const;
    /// The characters that glyph indexes of the reference device's font draw, through the face's own character
    /// map; an index that no character maps to takes the usual faces' offset.
    std::u16string CharactersOfGlyphs(std::u16string_view glyphs) const;
    /// The alpha of a solid fill that stands for the pattern's set pixels.
    uint8_t PatternAlpha(const TGDIHandleDibBrush& brush) const;

    // What the conversion keeps of the drawing state, for those that inspect it.
    int32_t SelectedPen() const { return selected_pen_; }
    int32_t SelectedBrush() const { return selected_brush_; }
    int32_t SelectedFont() const { return selected_font_; }
    const TGDIHandleInfo* TableObject(uint32_t index) const;
    const TLogFont& CurrentLogFont() const { return log_font_; }
    const TTextMetrics& CurrentMetrics() const { return metrics_; }
    double TextScale() const { return text_scale_; }

private:
    // The conversion driver.
    void StartRecording();
    void StartDrawingState();
    void ConvertRecord(size_t index);
    void ClosePolyline();
    void ConvertHeader(const TObjMFRecord& entry);
    void MarkPatternMasks();
    TRect FrameInPixels(const TMetafile& metafile) const;
    void FitScale(const TMetafile& metafile, const TRect& rect, double& scale_x, double& scale_y) const;

    // Shape-drawing and object records.
    /// A figure that the raster scan marked, or one within what a run of those has drawn, is shown as the
    /// reference device drew it; false for any other record.
    bool FigureFromReference(const TObjMFRecord& entry);
    /// The pixels that a figure just played may have drawn, its pen's reach included: a width beyond the outline,
    /// or as far as mitres of the given limit reach, whichever is more.
    TRect DrawnByFigure(const TObjMFRecord& entry, double mitres) const;
    /// Places the part of the reference device's picture that the figures before have drawn.
    void PlaceDrawnByReference();
    /// The mesh's corners in pixels of the output, with their colours.
    std::vector<GradientVertex> GradientVertices(ByteSpan record) const;
    /// False when the handler belongs to paths, texts or pictures.
    bool ConvertFigure(const TObjMFRecord& entry, ByteReader& in);
    bool ConvertState(const TObjMFRecord& entry, ByteReader& in);
    void Place(TFlashShape& shape);
    /// The depth above everything the sprite holds; an error when the sprite holds the most it can.
    static uint16_t DepthAbove(const TFlashSprite& sprite);
    /// At the depth, or above everything the sprite holds without one.
    static TFlashPlaceObject& PlaceIn(TFlashSprite& sprite, TFlashVisualObject& character, uint16_t depth = 0);
    void PolyFigure(const TObjMFRecord& entry, ByteReader& in);
    void PolyPolyFigure(const TObjMFRecord& entry, ByteReader& in);
    void MoveToDevice(TPoint device);
    void LineToDevice(TPoint device);
    void BezierFigure(const TObjMFRecord& entry, ByteReader& in);
    /// Whether the mapping turns or slants the axes, so that two corners no longer give a figure's place.
    bool MappingTurns() const;
    /// Where the mapping turns, a figure is drawn as the outline that the reference device drew for it.
    bool TurnedFigure(uint32_t type);
    void BoxFigure(uint32_t type, ByteReader& in);
    void ArcFigure(uint32_t type, ByteReader& in);
    void ChordFigure(ByteReader& in);
    void AngleArcFigure(ByteReader& in);
    void PixelFigure(ByteReader& in);
    void GradientFigure(const TObjMFRecord& entry, ByteReader& in);
    void TriangleGradient(const std::vector<GradientVertex>& vertices, ByteReader& in, uint32_t meshes);
    /// Whether the record is a mesh of triangles that joins the picture of the triangles before it.
    bool JoinsGradients(const TObjMFRecord& entry) const;
    /// Places the picture of the triangles that the gradients of a run have drawn.
    void PlaceGradients();
    void CreateObject(uint32_t type, const TObjMFRecord& entry, ByteReader& in);
    void SelectObject(uint32_t handle);
    void DeleteObject(uint32_t index);
    void StoreObject(uint32_t index, std::unique_ptr<TGDIHandleInfo> object);

    // Styles.
    void ApplyFill(TFlashShape& shape);
    void ApplyLine(TFlashShape& shape);
    /// Fits the dashes of a pen that ends them flat to a player that ends them round.
    void ShortenForRoundEnds(std::vector<uint8_t>& dashes, int width);
    TFlashImage& HatchImage(const TGDIHandleBrush& brush);
    TFlashImage& BrushImage(const TGDIHandleBrush& brush);
    TFlashImage& MonoBrushImage(TGDIHandleMonoBrush& brush);
    TFlashImage& DibBrushImage(TGDIHandleDibBrush& brush);
    std::optional<TColor> PreviousBrushColor() const;

    // Paths and clipping.
    bool ConvertPathRecord(const TObjMFRecord& entry, ByteReader& in);
    void ConvertPath();
    using OnMove = std::function<void(size_t index, swf::TSWFStyleChangeRecord& move)>;
    /// Adds points in the form of a path, logical units, to the edges; `on_move` sees each move.
    void TracePath(TFlashEdges& edges, const std::vector<PathPoint>& points, const OnMove& on_move) const;
    void WindingStep(const std::vector<PathPoint>& points, size_t i, swf::TSWFStyleChangeRecord& move,
                     size_t& remembered);
    void FillWithPath(uint32_t type);
    TFlashShape* PathShape();
    TFlashSprite& PathMask(TFlashShape& source);
    void AddFillCopies(TFlashShape& shape);
    void PlaceInClipMask(TFlashShape& shape);
    void EndClipLayer();
    /// Makes the movie clip to what the reference device clips to after the record, a clip record's area combined
    /// with the clip before or a saved clip restored. `path` stands for that area when it is the path alone, whose
    /// edges are finer than the device's pixels.
    void FollowClip(TFlashShape* path = nullptr);
    /// The clip layer that a clip waits for until something is placed under it.
    void OpenClipLayer();
    /// No clip layer is open or waiting.
    void ForgetClip();
    /// The drawing state that the conversion keeps of its own is saved and restored with the reference device's.
    void SaveDrawingState();
    void RestoreDrawingState();

    // Text.
    bool ConvertTextRecord(const TObjMFRecord& entry, ByteReader& in);
    void ExtTextRecord(const TObjMFRecord& entry, bool wide);
    void SmallTextRecord(const TObjMFRecord& entry);
    struct TextRun;
    /// The reference point of a text record's point, or the current position where the alignment says so.
    void SetTextReference(TextRun& run, TPoint logical);
    /// An opaque box of the background colour, as text output of no characters paints it.
    void FillBackgroundBox(const TRect& logical);
    void ConvertText(const TextRun& run);
    /// A text of the glyphs `height` pixels high in the box.
    TFlashText& TextForString(std::u16string_view text, const TRect& box, int height);

    // Pictures and regions.
    bool ConvertPictureRecord(const TObjMFRecord& entry, ByteReader& in);
    void BitBlt(const TObjMFRecord& entry);
    void StretchBlt(const TObjMFRecord& entry);
    void MaskBlt(const TObjMFRecord& entry);
    void FillRgn(const TObjMFRecord& entry);
    /// Fills rectangles of logical units as one figure, in one colour or with the patterned brush of that index.
    void FillRectsAsShape(const std::vector<TRect>& rects, TColor color, std::optional<int32_t> brush);
    std::unique_ptr<TBMPReader> RecordBitmap(ByteSpan record, uint32_t off_bmi, uint32_t cb_bmi, uint32_t off_bits,
                                             uint32_t cb_bits) const;
    /// A picture's rectangle where the mapping turns: upright at the origin, as long as its edges run on the
    /// device, for its placement to turn into place; or, for a picture cut from what the platform drew, the box
    /// around it.
    struct TurnedPicture {
        TRect Device;
        DevicePoint Origin, Across, Down;
        bool Turns = true;
    };
    /// None where the mapping keeps the axes.
    std::optional<TurnedPicture> TurnedDestination(int x, int y, int cx, int cy) const;
    void TurnIntoPlace(TFlashPlaceObject& placement, const TurnedPicture& turned) const;
    /// Only a blending transfer takes a 32-bit picture's fourth byte for its opacity; the others copy the colours.
    TFlashPlaceObject& BltToShape(TBMPReader* source, const TRect& device, TColor color, uint32_t rop,
                                  bool blends = false);
    std::unique_ptr<TBMPReader> CopyFromReference(const TRect& device) const;
    TFlashImage& ImageFromReference(const TRect& device);
    /// A picture cut from what the platform drew, the one of an earlier cut of the same pixels where there is one.
    TFlashImage& CutImage(const TBMPReader& part);
    TFlashImage& ImageFromBitmap(const TBMPReader& bitmap);
    /// Fills the shape with the picture, stretched to it; its pixels stay hard-edged where the movie's players can
    /// show them so, as the platform draws a stretched picture.
    void FillWithPicture(TFlashShape& shape, TFlashImage& image) const;
    int MaskAlpha() const;
    bool MarkedForRaster() const;

    TFlashMovie* movie_;
    std::optional<TMetafile> recorded_;

    // The conversion's records.
    std::vector<TObjMFRecord> records_;
    size_t record_counter_ = 0;
    /// The list index of the record under conversion.
    size_t current_ = 0;
    uint32_t last_type_ = 0;
    bool needs_raster_ = false;
    bool bitmap_sized_to_target_ = false;
    bool in_marked_region_ = false;
    bool extended_seen_ = false;
    std::unique_ptr<TMetafilePlayer> player_;
    const TMetafile* playing_ = nullptr;
    std::optional<TBitmap> reference_;

    // The drawing state that the conversion keeps of its own.
    std::vector<std::unique_ptr<TGDIHandleInfo>> objects_;
    int32_t selected_pen_ = -1, selected_brush_ = -1, selected_font_ = -1;
    int32_t previous_brush_ = -1;
    TColor bk_color_ = clWhite;
    TColor text_color_ = clBlack;
    bool transparent_ = false;
    uint32_t text_align_ = 0;
    int poly_fill_mode_ = 1;
    bool clockwise_ = false;
    XForm world_transform_;
    bool transform_in_use_ = false;
    TPoint position_;
    struct KeptState {
        int32_t SelectedPen, SelectedBrush, SelectedFont, PreviousBrush;
        TColor BkColor, TextColor;
        bool Transparent;
        uint32_t TextAlign;
        int PolyFillMode;
        bool Clockwise;
        TPoint Position;
    };
    /// One for each state that the reference device keeps saved, oldest first.
    std::vector<KeptState> saved_states_;

    // Text.
    TLogFont log_font_;
    TTextMetrics metrics_;
    int average_width_ = 0;
    double text_scale_ = 1;
    TFlashFont* cached_font_ = nullptr;
    bool embedded_fonts_ = true;
    /// The sprite of each text drawn so far, by all that its picture depends on, so that a text drawn again is placed
    /// again rather than made anew.
    std::unordered_map<std::string, TFlashSprite*> drawn_texts_;
    /// Each text character made so far, by its font, colour, box, height and characters.
    std::unordered_map<std::string, TFlashText*> drawn_strings_;

    // Output.
    TFlashSprite* root_ = nullptr;
    TFSpriteCanvas* current_sprite_ = nullptr;
    TFSpriteCanvas* top_sprite_ = nullptr;
    TFlashShape* pending_polyline_ = nullptr;
    TFlashShape* current_shape_ = nullptr;
    TFlashShape* path_shape_ = nullptr;
    bool in_path_ = false;
    bool path_used_ = false;
    int winding_counter_ = 0;
    TFSpriteCanvas* clip_canvas_ = nullptr;
    TFlashSprite* clip_mask_ = nullptr;
    TFSpriteCanvas* clip_content_ = nullptr;
    /// In pixels of the output, the area that the clip layer shows, or will once something is placed; none without
    /// a clip.
    std::optional<TRegion> clip_shown_;
    bool clip_waiting_ = false;
    /// The path that stands for the waiting clip, when it is the path's alone.
    TFlashShape* clip_path_ = nullptr;
    /// The rectangles that the conversion's clip masks hold so far.
    size_t mask_pieces_ = 0;
    double scale_x_ = 1, scale_y_ = 1;
    TRect frame_;
    /// The pixels that the reference device draws into.
    TRect output_;
    /// What figures that the movie takes from the reference device's picture have drawn, not yet placed.
    TRect drawn_by_reference_;
    /// The triangles of a run of gradients, in pixels of the output, and the pixels around them, not yet placed.
    struct PendingGradients {
        std::vector<std::array<GradientVertex, 3>> Triangles;
        TRect Drawn;
    };
    PendingGradients pending_gradients_;
    /// The pictures that the conversion cut from what the platform drew, by a digest of their pixels, and the
    /// rectangles that show them: a drawing that repeats itself shows the same ones again.
    std::unordered_multimap<uint64_t, TFlashImage*> cut_images_;
    std::map<std::pair<std::array<int, 4>, const TFlashImage*>, TFlashShape*> cut_shapes_;
    /// A stroke whose ends and bends the movie cannot draw, drawn as filled pieces when its shape is placed.
    struct PendingOutline {
        const TFlashShape* Shape = nullptr;
        StrokeForm Form;
        uint32_t Color = 0;
    };
    PendingOutline pending_outline_;
    /// Where the dashes of a shape's level or upright line start past its points, in twips, when it is placed.
    struct DashStart {
        const TFlashShape* Shape = nullptr;
        int Along = 0;
    };
    DashStart dash_start_;
};

}  // namespace reelpost::movie
