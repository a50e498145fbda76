#include "swf/tags/shape_records.h"

#include "swf/io/model_allowance.h"

namespace reelpost::swf {

namespace {

constexpr int kWidestDelta = 17;
constexpr int kWidestMove = 31;

enum ChangeFlag : uint32_t { kMoveTo = 1, kFill0 = 2, kFill1 = 4, kLine = 8, kNewStyles = 16 };

/// Takes bit fields through the engine, for a stream that is not in memory.
class EngineBits {
public:
    explicit EngineBits(TBitsEngine& engine) : engine_(engine) {}
    uint32_t Read(int bits) { return engine_.ReadBits(bits); }
    int32_t ReadSigned(int bits) { return engine_.ReadSignedBits(bits); }
    TBitsEngine& Engine() { return engine_; }
    void Resume() {}

private:
    TBitsEngine& engine_;
};

/// Takes bit fields straight from the bytes of a stream in memory, with one load for each. `Engine` hands the place
/// back to the engine, and `Resume` takes it again.
class MemoryBits {
public:
    explicit MemoryBits(TBitsEngine& engine)
        : engine_(engine), data_(engine.View()->Data()), position_(engine.BitPosition()) {}

    uint32_t Read(int bits) {
        const uint64_t byte = position_ >> 3;
        if (byte + 8 > data_.size()) return ReadNearEnd(bits);
        const uint64_t word = Load<uint64_t>(data_.data() + byte, std::endian::big) << (position_ & 7);
        position_ += bits;
        // Two steps, so that a field of no bits shifts by less than the width.
        return word >> 1 >> (63 - bits);
    }
    int32_t ReadSigned(int bits) {
        const uint32_t value = Read(bits);
        return bits < 1 ? 0 : static_cast<int32_t>(value << (32 - bits)) >> (32 - bits);
    }
    TBitsEngine& Engine() {
        engine_.SetBitPosition(position_);
        return engine_;
    }
    void Resume() { position_ = engine_.BitPosition(); }

private:
    /// The last bytes go through the engine, which reports reading past them.
    uint32_t ReadNearEnd(int bits) {
        const uint32_t value = Engine().ReadBits(bits);
        Resume();
        return value;
    }

    TBitsEngine& engine_;
    ByteSpan data_;
    uint64_t position_;
};

/// Builds the edge in its place at the end of the list, which saves moving it there. The six bits that every
/// record starts with have been read.
template <typename Bits>
void ReadEdge(Bits& in, uint32_t start, ShapeRecords& records) {
    const bool straight = start & 16;
    const int bits = (start & 15) + 2;
    const auto delta = [&] { return in.ReadSigned(bits); };
    // Two deltas in one read, when they fit its 32 bits.
    const auto pair = [&](int32_t& first, int32_t& second) {
        if (2 * bits > 32) {
            first = delta();
            second = delta();
            return;
        }
        const uint32_t both = in.Read(2 * bits);
        first = static_cast<int32_t>(both >> bits << (32 - bits)) >> (32 - bits);
        second = static_cast<int32_t>(both << (32 - bits)) >> (32 - bits);
    };
    if (!straight) {
        TSWFCurvedEdgeRecord curve;
        pair(curve.ControlX, curve.ControlY);
        pair(curve.AnchorX, curve.AnchorY);
        records.emplace_back(std::in_place_type<TSWFCurvedEdgeRecord>, curve);
        return;
    }
    TSWFStraightEdgeRecord line;
    if (in.Read(1)) {
        pair(line.X, line.Y);
    } else {
        int32_t& field = in.Read(1) ? line.Y : line.X;
        field = delta();
    }
    records.emplace_back(std::in_place_type<TSWFStraightEdgeRecord>, line);
}

template <typename Bits>
void ReadRecords(Bits& in, ShapeRecords& records, int fill_bits, int line_bits, StyleFormat styles) {
    while (true) {
        ChargeGrowth<TSWFShapeRecord>(records.size(), records.capacity());
        const uint32_t start = in.Read(6);
        if (start & 32) {
            ReadEdge(in, start, records);
            continue;
        }
        const uint32_t flags = start;
        if (flags == 0) break;
        auto& change = std::get<TSWFStyleChangeRecord>(records.emplace_back(TSWFStyleChangeRecord{}));
        if (flags & kMoveTo) {
            const int bits = in.Read(5);
            const int32_t x = in.ReadSigned(bits);
            change.MoveTo = TPoint{x, in.ReadSigned(bits)};
        }
        if (flags & kFill0) change.FillStyle0 = in.Read(fill_bits);
        if (flags & kFill1) change.FillStyle1 = in.Read(fill_bits);
        if (flags & kLine) change.LineStyle = in.Read(line_bits);
        if (flags & kNewStyles) {
            BodyMap body(in.Engine(), Direction::kRead);
            body.Align();
            change.GetNewStyles().MapBody(body, styles);
            in.Resume();
            fill_bits = in.Read(4);
            line_bits = in.Read(4);
        }
    }
    records.emplace_back(TSWFEndShapeRecord{});
    in.Engine().FlushBits(false);
}

/// The fields of a record, gathered so that the engine takes them in one call. At most 56 bits wait.
class RecordBits {
public:
    void Add(uint32_t value, int bits) {
        value_ = value_ << bits | (value & ((uint64_t{1} << bits) - 1));
        count_ += bits;
    }
    void WriteTo(TBitsEngine& out) {
        out.WriteBits(value_, count_);
        value_ = count_ = 0;
    }

private:
    uint64_t value_ = 0;
    int count_ = 0;
};

class OutlineWriter {
public:
    OutlineWriter(BodyMap& body, ShapeRecords& records, const OutlineFormat& format)
        : body_(body), out_(body.Engine()), records_(&records), format_(format) {}

    void Write() {
        StartStyles(format_.fill_count, format_.line_count);
        ShapeRecords part;
        for (;;) {
            // Edges are most of an outline, and go straight to their writers.
            while (next_ < records_->size()) {
                TSWFShapeRecord& record = (*records_)[next_++];
                if (const auto* curve = std::get_if<TSWFCurvedEdgeRecord>(&record)) {
                    (*this)(*curve);
                } else if (const auto* line = std::get_if<TSWFStraightEdgeRecord>(&record)) {
                    (*this)(*line);
                } else {
                    std::visit(*this, record);
                }
            }
            if (format_.more == nullptr || !(*format_.more)(part)) break;
            records_ = &part;
            next_ = 0;
        }
        if (!format_.is_morph || records_->empty() || !std::holds_alternative<TSWFEndShapeRecord>(records_->back()))
            out_.WriteBits(0, 6);
        body_.Align();
    }

    void operator()(const TSWFEndShapeRecord&) {
        if (format_.is_morph) out_.WriteBits(0, 6);
    }

    void operator()(const TSWFStraightEdgeRecord& edge) {
        RecordBits fields;
        const uint32_t largest = MaxAbs2(edge.X, edge.Y);
        const int bits = StartEdge(fields, true, largest);
        const bool general = edge.X != 0 && edge.Y != 0;
        if (!FitsWidest(largest)) CheckFit({edge.X, edge.Y}, bits);
        fields.Add(general, 1);
        if (!general) fields.Add(edge.X == 0, 1);
        if (edge.X != 0) fields.Add(edge.X, bits);
        if (general || edge.X == 0) fields.Add(edge.Y, bits);
        fields.WriteTo(out_);
    }

    void operator()(const TSWFCurvedEdgeRecord& edge) {
        const uint32_t largest = MaxAbs4(edge.ControlX, edge.ControlY, edge.AnchorX, edge.AnchorY);
        if (largest == 0 && !format_.is_morph) return;
        RecordBits fields;
        const int bits = StartEdge(fields, false, largest);
        if (!FitsWidest(largest)) CheckFit({edge.ControlX, edge.ControlY, edge.AnchorX, edge.AnchorY}, bits);
        fields.Add(edge.ControlX, bits);
        fields.Add(edge.ControlY, bits);
        // Deltas of up to 12 bits leave the whole record within the 56 bits that may wait.
        if (bits > 12) fields.WriteTo(out_);
        fields.Add(edge.AnchorX, bits);
        fields.Add(edge.AnchorY, bits);
        fields.WriteTo(out_);
    }

    void operator()(TSWFStyleChangeRecord& change) {
        const uint32_t flags = FlagsOf(change);
        out_.WriteBits(flags, 6);
        if (flags & kMoveTo) WriteMove(change.MoveTo.value_or(TPoint{}));
        if (flags & kFill0) out_.WriteBits(*change.FillStyle0, fill_bits_);
        if (flags & kFill1) out_.WriteBits(*change.FillStyle1, fill_bits_);
        if (flags & kLine) out_.WriteBits(*change.LineStyle, line_bits_);
        if (!change.NewStyles) return;
        body_.Align();
        change.NewStyles->MapBody(body_, format_.styles);
        StartStyles(change.NewStyles->FillStyles.size(), change.NewStyles->LineStyles.size());
    }

private:
    /// Deltas no larger than this fit the width that they give the record.
    static bool FitsWidest(uint32_t largest_delta) { return SignedBitCount(largest_delta) <= kWidestDelta; }
    /// Reports the first delta that does not fit, in the order they are written.
    static void CheckFit(std::initializer_list<int32_t> deltas, int bits) {
        for (int32_t delta : deltas) {
            if (!FitsSignedBits(delta, bits)) FailToFit(delta);
        }
    }

    static int StartEdge(RecordBits& fields, bool straight, uint32_t largest_delta) {
        const int bits = std::clamp(SignedBitCount(largest_delta), 2, kWidestDelta);
        fields.Add((2 | straight) << 4 | (bits - 2), 6);
        return bits;
    }

    void WriteMove(TPoint to) {
        const int bits = std::min(SignedBitCount(MaxAbs2(to.X, to.Y)), kWidestMove);
        out_.WriteBits(bits, 5);
        out_.WriteSignedBits(to.X, bits);
        out_.WriteSignedBits(to.Y, bits);
    }

    /// Writes the index widths for arrays of these sizes. A record that brings new arrays indexes those, yet with
    /// the old widths, so the widths must also hold every index written up to and including the next such record.
    void StartStyles(size_t fill_count, size_t line_count) {
        size_t largest_fill = has_fills_ = fill_count > 0, largest_line = has_lines_ = line_count > 0;
        for (size_t i = next_; i < records_->size(); ++i) {
            const auto* change = std::get_if<TSWFStyleChangeRecord>(&(*records_)[i]);
            if (change == nullptr) continue;
            const uint32_t written = FlagsOf(*change);
            if (written & kFill0) largest_fill |= *change->FillStyle0;
            if (written & kFill1) largest_fill |= *change->FillStyle1;
            if (written & kLine) largest_line |= *change->LineStyle;
            if (change->NewStyles) break;
        }
        fill_bits_ = format_.without_indexes ? 0 : UnsignedBitCount(largest_fill | fill_count);
        line_bits_ = format_.without_indexes ? 0 : UnsignedBitCount(largest_line | line_count);
        out_.WriteUnsignedBits(fill_bits_, 4);
        out_.WriteUnsignedBits(line_bits_, 4);
    }

    uint32_t FlagsOf(const TSWFStyleChangeRecord& change) const {
        const uint32_t flags = change.MoveTo.has_value() * kMoveTo | change.FillStyle0.has_value() * kFill0 |
                               change.FillStyle1.has_value() * kFill1 | change.LineStyle.has_value() * kLine |
                               (change.NewStyles != nullptr) * kNewStyles;
        // No flags at all would read as the end record.
        if (flags == 0) return kMoveTo;
        if (change.NewStyles || format_.keeps_selections) return flags;
        // Selecting from an empty array is left out, unless that would turn the record into a move to the origin.
        const uint32_t useful = flags & ~(has_fills_ ? 0 : kFill0 | kFill1) & ~(has_lines_ ? 0u : kLine);
        return useful != 0 ? useful : flags;
    }

    BodyMap& body_;
    TBitsEngine& out_;
    ShapeRecords* records_;
    const OutlineFormat& format_;
    size_t next_ = 0;
    bool has_fills_ = false, has_lines_ = false;
    int fill_bits_ = 0, line_bits_ = 0;
};

constexpr std::string_view kElementNames[] = {"End", "MoveTo", "Line", "Curve"};

struct RecordElement {
    void operator()(TSWFEndShapeRecord&) const {}

    void operator()(TSWFStraightEdgeRecord& edge) const {
        xml.Length("X", edge.X);
        xml.Length("Y", edge.Y);
    }

    void operator()(TSWFCurvedEdgeRecord& edge) const {
        xml.Length("ControlX", edge.ControlX);
        xml.Length("ControlY", edge.ControlY);
        xml.Length("AnchorX", edge.AnchorX);
        xml.Length("AnchorY", edge.AnchorY);
    }

    void operator()(TSWFStyleChangeRecord& change) const {
        xml.Optional("Line", change.LineStyle);
        xml.Optional("Fill0", change.FillStyle0);
        xml.Optional("Fill1", change.FillStyle1);
        if (xml.Has("X", change.MoveTo.has_value())) {
            xml.Length("X", Ensure(change.MoveTo).X);
            xml.Length("Y", change.MoveTo->Y);
        }
        const bool has_lines = change.NewStyles && !change.NewStyles->LineStyles.empty();
        // Two empty arrays still end the use of the old ones, so one child must tell of them.
        const bool has_fills = change.NewStyles && (!change.NewStyles->FillStyles.empty() || !has_lines);
        xml.ChildIf("NewLineStyles", has_lines,
                    [&](XmlMap& child) { change.GetNewStyles().MapLines(child, has_alpha); });
        xml.ChildIf("NewFillStyles", has_fills,
                    [&](XmlMap& child) { change.GetNewStyles().MapFills(child, has_alpha); });
    }

    XmlMap& xml;
    bool has_alpha;
};

}  // namespace

ShapeStyles& TSWFStyleChangeRecord::GetNewStyles() {
    if (!NewStyles) NewStyles = std::make_unique<NewStyleArrays>();
    return *NewStyles;
}

void CopyShapeRecords(const ShapeRecords& source, ShapeRecords& target) {
    source.empty() ? target.clear() : void(target.insert(target.end(), source.begin(), source.end()));
}

void ReadShapeRecords(TBitsEngine& in, ShapeRecords& records, int fill_bits, int line_bits, StyleFormat styles) {
    if (in.View() == nullptr) {
        EngineBits bits(in);
        return ReadRecords(bits, records, fill_bits, line_bits, styles);
    }
    MemoryBits bits(in);
    ReadRecords(bits, records, fill_bits, line_bits, styles);
}

void MapOutline(BodyMap& body, ShapeRecords& records, const OutlineFormat& format) {
    if (!body.Reading()) return OutlineWriter(body, records, format).Write();
    const uint8_t widths = body.Engine().ReadByte();
    ReadShapeRecords(body.Engine(), records, widths >> 4, widths & 15, format.styles);
}

void ReadShapeRecordsFromXML(XmlMap& xml, ShapeRecords& records, bool has_alpha) {
    static const TSWFShapeRecord kEmpty[] = {TSWFEndShapeRecord{}, TSWFStyleChangeRecord{}, TSWFStraightEdgeRecord{},
                                             TSWFCurvedEdgeRecord{}};
    xml.ForEachChild([&](XmlMap& child) {
        const int kind = IndexOfText(child.Node().Name(), kElementNames);
        if (kind >= 0) std::visit(RecordElement{child, has_alpha}, records.emplace_back(kEmpty[kind]));
    });
    if (records.empty() || !std::holds_alternative<TSWFEndShapeRecord>(records.back()))
        records.emplace_back(TSWFEndShapeRecord{});
}

void WriteShapeRecordsToXML(XmlMap& xml, ShapeRecords& records, bool has_alpha) {
    for (TSWFShapeRecord& record : records) {
        xml.Child(kElementNames[record.index()], [&](XmlMap& child) {
            std::visit(RecordElement{child, has_alpha}, record);
        });
    }
}

void MapOutline(XmlMap& xml, ShapeRecords& records, bool has_alpha) {
    xml.Reading() ? ReadShapeRecordsFromXML(xml, records, has_alpha) : WriteShapeRecordsToXML(xml, records, has_alpha);
}

}  // namespace reelpost::swf
