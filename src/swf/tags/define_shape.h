#pragma once

#include "swf/tags/shape_records.h"
#include "swf/tags/tag_codes.h"

namespace reelpost::swf {

struct TSWFDefineShape : Copyable<TSWFDefineShape, TSWFObject>, ShapeStyles {
    explicit TSWFDefineShape(uint16_t code = tagDefineShape) : Copyable(code) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void VisitDefinedIds(const IdVisitor& visit) override { visit(ShapeId); }
    void VisitReferencedIds(const IdVisitor& visit) override;

    bool HasAlpha() const { return TagCode == tagDefineShape3 || TagCode == tagDefineShape4; }
    TSWFShapeRecord& GetEdge(int index) { return Edges.at(index); }

    uint16_t ShapeId = 0;
    TSWFRect ShapeBounds;
    ShapeRecords Edges;
    /// Records written after `Edges`, a part at a time, for an outline too long to be held whole.
    MoreShapeRecords MoreEdges;

protected:
    virtual void MapEdgeBounds(BodyMap&) {}
};

struct TSWFDefineShape2 : TSWFDefineShape {
    TSWFDefineShape2() : TSWFDefineShape(tagDefineShape2) {}
    int MinVersion() const override { return 2; }
};

struct TSWFDefineShape3 : TSWFDefineShape {
    TSWFDefineShape3() : TSWFDefineShape(tagDefineShape3) {}
    int MinVersion() const override { return 3; }
};

struct TSWFDefineShape4 : Copyable<TSWFDefineShape4, TSWFDefineShape> {
    TSWFDefineShape4() : Copyable(tagDefineShape4) {}
    int MinVersion() const override { return 8; }
    void MapXml(XmlMap& xml) override;

    TSWFRect EdgeBounds;
    bool UsesFillWindingRule = false;
    /// Writing works these out afresh from the line styles.
    bool UsesNonScalingStrokes = false, UsesScalingStrokes = false;

protected:
    void MapEdgeBounds(BodyMap& body) override;
};

}  // namespace reelpost::swf
