#include "swf/tags/define_shape.h"

#include "swf/io/model_allowance.h"

namespace reelpost::swf {

void TSWFDefineShape::MapBody(BodyMap& body) {
    const StyleFormat format{.has_alpha = HasAlpha(), .extended_lines = TagCode == tagDefineShape4};
    body.Value(ShapeId);
    body.Rect(ShapeBounds);
    MapEdgeBounds(body);
    ShapeStyles::MapBody(body, format);
    // The records fill the rest of the body, and few take less than three bytes.
    constexpr int64_t kMostRecordsGuessed = 1 << 16;
    if (body.Reading() && Edges.empty()) {
        const int64_t guessed = std::min(body.Engine().Remaining() / 3, kMostRecordsGuessed);
        ChargeModel(guessed * int64_t{sizeof(TSWFShapeRecord)});
        Edges.reserve(guessed);
    }
    MapOutline(body, Edges,
               {.fill_count = FillStyles.size(),
                .line_count = LineStyles.size(),
                .styles = format,
                .more = MoreEdges ? &MoreEdges : nullptr});
}

void TSWFDefineShape::MapXml(XmlMap& xml) {
    xml.Required("ID", ShapeId);
    xml.Rect(ShapeBounds);
    MapStyles(xml, HasAlpha());
    xml.ChildIf("Edges", !Edges.empty(), [&](XmlMap& child) { MapOutline(child, Edges, HasAlpha()); });
}

void TSWFDefineShape::VisitReferencedIds(const IdVisitor& visit) {
    VisitBitmapIds(visit);
    for (TSWFShapeRecord& record : Edges) {
        auto* change = std::get_if<TSWFStyleChangeRecord>(&record);
        if (change != nullptr && change->NewStyles) change->NewStyles->VisitBitmapIds(visit);
    }
}

void TSWFDefineShape4::MapEdgeBounds(BodyMap& body) {
    UsesNonScalingStrokes = HasStroke(false);
    UsesScalingStrokes = HasStroke(true);
    body.Rect(EdgeBounds);
    body.Reserved(5);
    body.Flags(UsesFillWindingRule, UsesNonScalingStrokes, UsesScalingStrokes);
}

void TSWFDefineShape4::MapXml(XmlMap& xml) {
    TSWFDefineShape::MapXml(xml);
    xml.Required("UsesNonScalingStrokes", UsesNonScalingStrokes);
    xml.Required("UsesScalingStrokes", UsesScalingStrokes);
    xml.IfSet("UsesFillWindingRule", UsesFillWindingRule);
    xml.Has("EdgeXMax", true) ? xml.Rect(EdgeBounds, "Edge") : EdgeBounds.Assign(ShapeBounds);
}

}  // namespace reelpost::swf
