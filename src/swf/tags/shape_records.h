#pragma once

#include <functional>
#include <variant>

#include "swf/tags/styles.h"

namespace reelpost::swf {

// The outline of a shape or glyph. Distances are in twips, each counted from where the last record ended.

struct TSWFEndShapeRecord {};

struct TSWFStraightEdgeRecord {
    int32_t X = 0, Y = 0;
};

struct TSWFCurvedEdgeRecord {
    int32_t ControlX = 0, ControlY = 0, AnchorX = 0, AnchorY = 0;
};

struct TSWFStyleChangeRecord {
    /// Arrays that replace the shape's from here on.
    struct NewStyleArrays : ShapeStyles {
        std::unique_ptr<NewStyleArrays> Clone() const { return std::make_unique<NewStyleArrays>(*this); }
    };

    ShapeStyles& GetNewStyles();
    auto& GetNewFillStyles() { return GetNewStyles().FillStyles; }
    auto& GetNewLineStyles() { return GetNewStyles().LineStyles; }
    void SetFillStyle0(uint16_t index) { FillStyle0 = index; }
    void SetFillStyle1(uint16_t index) { FillStyle1 = index; }
    void SetLineStyle(uint16_t index) { LineStyle = index; }

    /// Counted from the shape's origin.
    std::optional<TPoint> MoveTo;
    /// 0 selects no style.
    std::optional<uint16_t> FillStyle0, FillStyle1, LineStyle;
    Owned<NewStyleArrays> NewStyles;
};

using TSWFShapeRecord =
    std::variant<TSWFEndShapeRecord, TSWFStyleChangeRecord, TSWFStraightEdgeRecord, TSWFCurvedEdgeRecord>;
using ShapeRecords = std::vector<TSWFShapeRecord>;

/// Appends; an empty source clears the target.
void CopyShapeRecords(const ShapeRecords& source, ShapeRecords& target);

/// Replaces what the list holds with the next records of an outline written a part at a time; false when there are
/// no more.
using MoreShapeRecords = std::function<bool(ShapeRecords& part)>;

/// How a list of records is written.
struct OutlineFormat {
    size_t fill_count = 0;
    size_t line_count = 0;
    StyleFormat styles;
    /// Every record is kept, even an empty one, since start and end edges pair up by position.
    bool is_morph = false;
    /// The end edges of the first kind of morph shape say where styles change, but not to which.
    bool without_indexes = false;
    /// A glyph has no arrays, yet its records say which styles they select.
    bool keeps_selections = false;
    /// Records written after those of the list, which select no style beyond the arrays and bring no new ones.
    const MoreShapeRecords* more = nullptr;
};

/// The byte of index widths, the records up to the end record, and the padding.
void MapOutline(BodyMap& body, ShapeRecords& records, const OutlineFormat& format);
/// One child for each record.
void MapOutline(XmlMap& xml, ShapeRecords& records, bool has_alpha);

void ReadShapeRecords(TBitsEngine& engine, ShapeRecords& records, int fill_bits, int line_bits,
                      StyleFormat styles = {});
void ReadShapeRecordsFromXML(XmlMap& xml, ShapeRecords& records, bool has_alpha);
void WriteShapeRecordsToXML(XmlMap& xml, ShapeRecords& records, bool has_alpha);

}  // namespace reelpost::swf
