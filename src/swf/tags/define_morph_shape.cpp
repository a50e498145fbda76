#include "swf/tags/define_morph_shape.h"

namespace reelpost::swf {

void TSWFDefineMorphShape::MapBody(BodyMap& body) {
    const bool extended = TagCode == tagDefineMorphShape2;
    TBitsEngine& engine = body.Engine();
    body.Value(CharacterId);
    body.Rect(StartBounds);
    body.Rect(EndBounds);
    MapEdgeBounds(body);

    body.Reserved(32);  // The offset of the end edges, which simply follow the start edges.
    const int64_t styles_position = engine.Position();
    MorphStyles::MapBody(body, {.extended_lines = extended});
    OutlineFormat format{.fill_count = FillStyles.size(), .line_count = LineStyles.size(), .is_morph = true};
    MapOutline(body, StartEdges, format);
    if (!body.Reading()) engine.Patch<uint32_t>(styles_position - 4, engine.Position() - styles_position);

    format.without_indexes = !extended;
    MapOutline(body, EndEdges, format);
}

void TSWFDefineMorphShape::MapXml(XmlMap& xml) {
    xml.Required("ID", CharacterId);
    MapStyles(xml, true);
    for (bool at_start : {true, false}) {
        xml.Child(at_start ? "StartShape" : "EndShape", [&](XmlMap& side) {
            side.Rect(at_start ? StartBounds : EndBounds);
            MapEdgeBounds(side, at_start);
            MapOutline(side, at_start ? StartEdges : EndEdges, true);
        });
    }
}

void TSWFDefineMorphShape2::Assign(const TBasedSWFObject& source) {
    Copyable::Assign(source);
    if (CodeOf(source) != tagDefineMorphShape) return;
    StartEdgeBounds = StartBounds;
    EndEdgeBounds = EndBounds;
    ConformLines(true);
}

void TSWFDefineMorphShape2::MapEdgeBounds(BodyMap& body) {
    UsesNonScalingStrokes = HasStroke(false);
    UsesScalingStrokes = HasStroke(true);
    body.Rect(StartEdgeBounds);
    body.Rect(EndEdgeBounds);
    body.Reserved(6);
    body.Flags(UsesNonScalingStrokes, UsesScalingStrokes);
}

}  // namespace reelpost::swf
