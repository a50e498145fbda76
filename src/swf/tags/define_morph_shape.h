#pragma once

#include "swf/tags/shape_records.h"
#include "swf/tags/tag_codes.h"

namespace reelpost::swf {

/// A shape that the player blends between two outlines of the same structure.
struct TSWFDefineMorphShape : Copyable<TSWFDefineMorphShape, TSWFObject>, MorphStyles {
    explicit TSWFDefineMorphShape(uint16_t code = tagDefineMorphShape) : Copyable(code) {}
    int MinVersion() const override { return 3; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void VisitDefinedIds(const IdVisitor& visit) override { visit(CharacterId); }
    void VisitReferencedIds(const IdVisitor& visit) override { VisitBitmapIds(visit); }

    TSWFShapeRecord& GetStartEdge(int index) { return StartEdges.at(index); }
    TSWFShapeRecord& GetEndEdge(int index) { return EndEdges.at(index); }

    uint16_t CharacterId = 0;
    TSWFRect StartBounds, EndBounds;
    ShapeRecords StartEdges, EndEdges;

protected:
    virtual void MapEdgeBounds(BodyMap&) {}
    virtual void MapEdgeBounds(XmlMap&, bool /*at_start*/) {}
};

struct TSWFDefineMorphShape2 : Copyable<TSWFDefineMorphShape2, TSWFDefineMorphShape> {
    TSWFDefineMorphShape2() : Copyable(tagDefineMorphShape2) {}
    /// A plain morph shape gives its bounds as edge bounds, and its line styles in the extended form.
    void Assign(const TBasedSWFObject& source) override;
    int MinVersion() const override { return 8; }

    TSWFRect StartEdgeBounds, EndEdgeBounds;
    /// Writing works these out afresh from the line styles.
    bool UsesNonScalingStrokes = false, UsesScalingStrokes = false;

protected:
    void MapEdgeBounds(BodyMap& body) override;
    void MapEdgeBounds(XmlMap& xml, bool at_start) override {
        xml.Rect(at_start ? StartEdgeBounds : EndEdgeBounds, at_start ? "Start" : "End");
    }
};

}  // namespace reelpost::swf
