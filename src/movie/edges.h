#pragma once

#include <span>

#include "movie/flash_object.h"
#include "swf/tags/shape_records.h"

namespace reelpost::movie {

/// A placeable character, whose coordinates are given in the movie's units.
class TFlashVisualObject : public TFlashIDObject {
public:
    using TFlashIDObject::TFlashIDObject;

    void Assign(const swf::TBasedSWFObject& source) override;
    /// 1 without scaling or movie, else twips in one of the movie's units.
    int UnitFactor() const;

    bool NoScaling = false;
};

/// Turns drawing commands into shape records, appended to a list that its owner keeps. The pen is in twips.
class TFlashEdges {
public:
    /// The list gets a style-change record that selects fill style 1, unless its last record is one already.
    explicit TFlashEdges(swf::ShapeRecords& records, TFlashMovie* movie = nullptr);

    void SetMovie(TFlashMovie* movie) { movie_ = movie; }
    int UnitFactor() const;
    TPoint Pen() const { return pen_; }

    swf::TSWFStyleChangeRecord& CurrentStyleChange();
    swf::TSWFStyleChangeRecord& MoveTo(int x, int y);
    swf::TSWFStyleChangeRecord& MoveDelta(int dx, int dy);
    /// The last record added, or none when nothing was drawn or the edge was merged.
    swf::TSWFStraightEdgeRecord* LineDelta(int dx, int dy);
    swf::TSWFStraightEdgeRecord* LineTo(int x, int y);
    /// A curve that is straight becomes a straight edge, and the result is then none.
    swf::TSWFCurvedEdgeRecord* CurveDelta(int control_x, int control_y, int anchor_x, int anchor_y);
    swf::TSWFCurvedEdgeRecord* CurveTo(int control_x, int control_y, int anchor_x, int anchor_y);
    /// A line back to where the path last moved to.
    void CloseShape();
    void EndShape();

    // Figures drawn from the pen.
    void Rectangle(int width, int height);
    void Diamond(int width, int height);
    /// From the top-left corner of the box around it.
    void Ellipse(int width, int height);
    void RoundRect(int width, int height, int radius_x, int radius_y);
    /// Centred on the pen; angles in degrees, 0 along +x.
    void Pie(int radius_x, int radius_y, float start_angle, float end_angle, bool clockwise);
    void Arc(int center_x, int center_y, int radius_x, int radius_y, float start_angle, float end_angle, bool closed,
             bool clockwise);
    /// `outer_radius` reaches the points, `inner_radius` the notches.
    void Star(int center_x, int center_y, int outer_radius, int inner_radius, uint16_t points, bool curved);
    /// A cubic from the pen, approximated by quadratics over `parts` spans.
    void CubicBezierTo(TPoint p1, TPoint p2, TPoint p3, uint8_t parts = 4);
    /// Triples of cubic points; `start` (-1, -1) takes the first point as the start.
    void PolyBezier(std::span<const TPoint> points, TPoint start = {-1, -1});

    void Mirror(bool horizontal, bool vertical);
    void OffsetEdges(int dx, int dy, bool use_factor);
    /// Control points lie inside the bounds.
    TRect GetBounds() const;
    bool IsClockwise() const;
    /// Closes every subpath but the last with a straight edge.
    void CloseSubpaths();

    /// The children of the element, each a drawing command.
    void ReadFromXML(const XmlNode& node, swf::TXMLReadWriteSettings& settings);

    /// Lets a straight edge that continues the last one lengthen it.
    bool MergeEdges = false;

private:
    friend class NoScalingScope;

    bool MergeStraightEdge(int dx, int dy);
    swf::TSWFStraightEdgeRecord* AddStraight(int64_t dx, int64_t dy);
    swf::TSWFCurvedEdgeRecord* AddCurve(int control_x, int control_y, int anchor_x, int anchor_y);
    void EllipseSegment(int segment, int width, int height);
    /// Pie and arc points, relative to the centre.
    template <typename Visit>
    void WalkArc(int radius_x, int radius_y, float start_angle, float end_angle, bool clockwise, Visit visit);
    void ApproximateCubic(TPoint start, double start_t, TPoint end, double end_t, const std::array<TPoint, 4>& cubic,
                          int depth);

    swf::ShapeRecords* records_;
    TFlashMovie* movie_;
    TPoint pen_;
    TPoint subpath_start_;
    bool no_scaling_ = false;
};

}  // namespace reelpost::movie
