#pragma once

#include <vector>

#include "platform/base/bytes.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/metafile_state.h"

class QPainterPath;
class QTransform;

namespace reelpost::inline platform {

class ByteReader;
class TCanvas;

/// A point in pixels of the target, not rounded.
struct DevicePoint {
    double X = 0;
    double Y = 0;
};

/// Plays an enhanced metafile into a canvas one record at a time, fitting its frame to a rectangle of the
/// canvas, and keeps the drawing state for anyone to read between records. Records that are damaged, or that
/// name objects the table lacks, change nothing. Comments, those of the extended format included, are skipped.
class TMetafilePlayer {
public:
    /// Without a canvas the player only follows the state.
    TMetafilePlayer(const TMetafile& metafile, TCanvas* target, const TRect& destination);
    TMetafilePlayer(const TMetafile& metafile, TCanvas& target, const TRect& destination)
        : TMetafilePlayer(metafile, &target, destination) {}
    ~TMetafilePlayer();

    /// Plays the next record; false when none is left.
    bool PlayNext();
    void PlayAll();
    /// The index of the record that plays next.
    size_t Position() const { return position_; }
    /// Plays a record that need not belong to the metafile.
    void PlayRecord(ByteSpan record);

    const MetafileState& State() const { return state_; }
    /// Oldest first.
    const std::vector<MetafileState>& SavedStates() const { return saved_; }
    /// Null when the index names no object.
    const MetafileObject* Object(uint32_t index) const;
    size_t ObjectCount() const { return objects_.size(); }
    /// Whether a comment announced records of the extended format.
    bool ExtendedRecordsSeen() const { return extended_seen_; }

    /// From logical units to pixels of the target, through the world transform, the window and viewport, and
    /// the fit of the frame to the destination.
    DevicePoint ToDevice(double x, double y) const;
    TPoint ToDevicePixel(TPoint logical) const;
    /// The mapped length of `length` logical units along one axis.
    double LengthToDevice(double length, bool vertical) const;

    /// Set after each record for a caller that needs to know what played.
    uint32_t LastType() const { return last_type_; }
    /// What the last record drew as a figure outside a path, in logical units and in the form of a path; empty
    /// when it drew none.
    const std::vector<PathPoint>& LastFigure() const { return last_figure_; }

private:
    void Dispatch(uint32_t type, ByteSpan record);
    // Each answers whether the record was one of its kind.
    bool PlayObjectRecord(uint32_t type, ByteReader& in, ByteSpan record);
    bool PlayClipOrPathRecord(uint32_t type, ByteReader& in);
    bool PlayFigureRecord(uint32_t type, ByteReader& in);
    /// In the isotropic mode, narrows the viewport's extent on one axis so that both axes keep one scale.
    void FixIsotropic();
    void UpdateTransform();
    /// A colour as a record gives it: red, green and blue, or with a high byte of 1 an index into the selected
    /// palette.
    TColor ColorOf(uint32_t color) const;
    QTransform DeviceTransform() const;
    QTransform PageTransform() const;
    void SetMapMode(int mode);
    void SelectObject(uint32_t handle);
    void DeleteObject(uint32_t index);
    void StoreObject(uint32_t index, MetafileObject object);
    void SaveState();
    void RestoreState(int relative);
    void CombineClip(const TRegion& region, int mode);
    /// Makes the clip what the clip records left, within the meta region.
    void BoundClip();
    /// What drawing could reach on the target, and a little more.
    TRect Reach() const;

    // Figures, in logical units: they go to the open path, or are drawn.
    void Figure(const QPainterPath& logical, bool closed, bool fill, bool stroke);
    void ContinueFigure(const QPainterPath& logical);
    void AppendToPath(const QPainterPath& logical, bool closed);
    QPainterPath CurrentPath() const;
    void EndPathUse();

    // Drawing on the target, in its pixels.
    void Render(const QPainterPath& device, bool fill, bool stroke);
    void FillRegion(const TRegion& region, const LogBrush& brush);
    void InvertRegion(const TRegion& region);
    void SetPixel(TPoint logical, TColor color);
    /// The text whose fields start at `text_offset`; its offsets count from the record's start.
    void DrawText(ByteSpan record, bool wide, size_t text_offset);
    void DrawSmallText(ByteSpan record);
    /// `advances` are in logical units, one a character; empty for the font's own.
    void DrawTextRun(const std::u16string& chars, TPoint reference, uint32_t options, const TRect& rect,
                     const std::vector<double>& advances, bool glyph_indexes);
    void BlockTransfer(ByteSpan record, uint32_t type);
    void Parallelogram(ByteSpan record);
    void GradientFill(ByteSpan record);
    void FloodFill(TPoint logical, TColor color, uint32_t mode);

    const TMetafile& metafile_;
    TCanvas* target_;
    TRect destination_;
    size_t position_ = 0;
    uint32_t last_type_ = 0;
    std::vector<PathPoint> last_figure_;
    bool extended_seen_ = false;
    MetafileState state_;
    std::vector<MetafileState> saved_;
    std::vector<MetafileObject> objects_;
    /// From the reference device's pixels to the target's.
    double fit_[4] = {1, 0, 1, 0};
    /// Logical units to target pixels: m11, m12, m21, m22, dx, dy.
    double transform_[6] = {1, 0, 0, 1, 0, 0};
    /// Whether a path figure waits for its first point.
    bool new_figure_ = true;
};

/// A region stored in a record: header, bounds and rectangles, in the units of the record.
TRegion ReadRegionData(ByteSpan data);

}  // namespace reelpost::inline platform
