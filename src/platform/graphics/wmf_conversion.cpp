#include "platform/graphics/wmf_conversion.h"

#include "platform/base/byte_reader.h"
#include "platform/base/code_page.h"
#include "platform/base/rounding.h"
#include "platform/graphics/emf_records.h"
#include "platform/graphics/emf_writer.h"
#include "platform/graphics/graphic.h"

namespace reelpost::inline platform {
namespace {

[[noreturn]] void Invalid() { throw EInvalidGraphic("Metafile is not valid"); }

/// How many times its own size an old-style metafile may become.
constexpr size_t kMaxGrowth = 16;

// The old format's record functions.
enum WmfFunction : uint16_t {
    META_EOF = 0x0000,
    META_SAVEDC = 0x001E,
    META_REALIZEPALETTE = 0x0035,
    META_SETPALENTRIES = 0x0037,
    META_CREATEPALETTE = 0x00F7,
    META_CREATEBRUSH = 0x00F8,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104,
    META_SETPOLYFILLMODE = 0x0106,
    META_SETSTRETCHBLTMODE = 0x0107,
    META_RESTOREDC = 0x0127,
    META_INVERTREGION = 0x012A,
    META_PAINTREGION = 0x012B,
    META_SELECTCLIPREGION = 0x012C,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_DELETEOBJECT = 0x01F0,
    META_CREATEPATTERNBRUSH = 0x01F9,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E,
    META_OFFSETWINDOWORG = 0x020F,
    META_OFFSETVIEWPORTORG = 0x0211,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_OFFSETCLIPRGN = 0x0220,
    META_FILLREGION = 0x0228,
    META_SELECTPALETTE = 0x0234,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_CREATEBITMAPINDIRECT = 0x02FD,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_SCALEWINDOWEXT = 0x0410,
    META_SCALEVIEWPORTEXT = 0x0412,
    META_EXCLUDECLIPRECT = 0x0415,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418,
    META_RECTANGLE = 0x041B,
    META_FLOODFILL = 0x0419,
    META_SETPIXEL = 0x041F,
    META_FRAMEREGION = 0x0429,
    META_TEXTOUT = 0x0521,
    META_POLYPOLYGON = 0x0538,
    META_EXTFLOODFILL = 0x0548,
    META_ROUNDRECT = 0x061C,
    META_PATBLT = 0x061D,
    META_ESCAPE = 0x0626,
    META_CREATEBITMAP = 0x06FE,
    META_CREATEREGION = 0x06FF,
    META_ARC = 0x0817,
    META_PIE = 0x081A,
    META_CHORD = 0x0830,
    META_DIBBITBLT = 0x0940,
    META_EXTTEXTOUT = 0x0A32,
    META_DIBSTRETCHBLT = 0x0B41,
    META_STRETCHDIB = 0x0F43,
};

/// Objects that the old format keeps in its table, so that indexes match; regions are played by value, and
/// the objects of its first versions that no screen draws with only hold their place.
enum class Slot { Free, Object, Region, Placeholder };

struct Converter {
    EmfWriter out;
    std::vector<Slot> slots;
    std::vector<std::vector<TRect>> regions;
    TPoint window_org;
    TPoint viewport_org;

    /// The lowest free slot, as the old format fills its table; its index in the new table is one more.
    uint32_t Take(Slot kind) {
        for (size_t i = 0; i < slots.size(); ++i) {
            if (slots[i] == Slot::Free) {
                slots[i] = kind;
                return uint32_t(i);
            }
        }
        slots.push_back(kind);
        regions.emplace_back();
        return uint32_t(slots.size() - 1);
    }

    void Record(uint16_t function, ByteReader& in);
    void Points(uint32_t type, ByteReader& in);
    void Shape(uint32_t type, ByteReader& in, int fields);
    void Bitmap(uint16_t function, ByteReader& in);
    void Text(ByteReader& in, bool extended);
    void RegionRecord(uint32_t type, uint32_t brush, const std::vector<TRect>& rects, int mode = 0);
};

int16_t S16(ByteReader& in) { return in.Read<int16_t>(); }

void WriteRegionData(ByteWriter& w, const std::vector<TRect>& rects) {
    TRect bounds;
    for (const TRect& r : rects) bounds = bounds.United(r);
    w.Write<uint32_t>(32);
    w.Write<uint32_t>(1);
    w.Write<uint32_t>(uint32_t(rects.size()));
    w.Write<uint32_t>(uint32_t(rects.size() * 16));
    for (const int v : {bounds.Left, bounds.Top, bounds.Right, bounds.Bottom}) w.Write<int32_t>(v);
    for (const TRect& r : rects)
        for (const int v : {r.Left, r.Top, r.Right, r.Bottom}) w.Write<int32_t>(v);
}

void Converter::RegionRecord(uint32_t type, uint32_t brush, const std::vector<TRect>& rects, int mode) {
    ByteWriter& w = out.Begin(type);
    if (type == EMR_EXTSELECTCLIPRGN) {
        w.Write<uint32_t>(uint32_t(32 + rects.size() * 16));
        w.Write<uint32_t>(uint32_t(mode));
    } else {
        for (int i = 0; i < 4; ++i) w.Write<int32_t>(0);
        w.Write<uint32_t>(uint32_t(32 + rects.size() * 16));
        if (type == EMR_FILLRGN || type == EMR_FRAMERGN) w.Write<uint32_t>(brush);
        if (type == EMR_FRAMERGN) {
            w.Write<int32_t>(1);
            w.Write<int32_t>(1);
        }
    }
    WriteRegionData(w, rects);
    out.End();
}

void Converter::Points(uint32_t type, ByteReader& in) {
    const uint16_t count = in.Read<uint16_t>();
    in.Require(count, 4);
    ByteWriter& w = out.Begin(type);
    for (int i = 0; i < 4; ++i) w.Write<int32_t>(0);
    w.Write<uint32_t>(count);
    for (uint16_t i = 0; i < count; ++i) {
        w.Write<int16_t>(S16(in));
        w.Write<int16_t>(S16(in));
    }
    out.End();
}

/// Records whose 16-bit fields come in reverse order: the last field first.
void Converter::Shape(uint32_t type, ByteReader& in, int fields) {
    in.Require(uint64_t(fields), 2);
    std::vector<int> values(static_cast<size_t>(fields));
    for (int i = fields - 1; i >= 0; --i) values[size_t(i)] = S16(in);
    ByteWriter& w = out.Begin(type);
    // The new records carry the rectangle first, then any points or sizes, as the old ones list them reversed.
    for (const int v : values) w.Write<int32_t>(v);
    out.End();
}

void Converter::Text(ByteReader& in, bool extended) {
    int x = 0, y = 0, count = 0;
    uint16_t options = 0;
    TRect rect;
    std::string_view text;
    std::vector<int16_t> dx;
    if (extended) {
        y = S16(in);
        x = S16(in);
        count = in.Read<uint16_t>();
        options = in.Read<uint16_t>();
        if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
            rect.Left = S16(in);
            rect.Top = S16(in);
            rect.Right = S16(in);
            rect.Bottom = S16(in);
        }
        text = in.ReadText(size_t(count));
        if (count % 2) in.Skip(1);
        if (in.Remaining() >= size_t(count) * 2)
            for (int i = 0; i < count; ++i) dx.push_back(S16(in));
    } else {
        count = in.Read<uint16_t>();
        text = in.ReadText(size_t(count));
        if (count % 2) in.Skip(1);
        y = S16(in);
        x = S16(in);
    }
    ByteWriter& w = out.Begin(EMR_EXTTEXTOUTA);
    for (int i = 0; i < 4; ++i) w.Write<int32_t>(0);
    w.Write<uint32_t>(1);  // compatible graphics mode
    w.Write<float>(0);
    w.Write<float>(0);
    w.Write<int32_t>(x);
    w.Write<int32_t>(y);
    w.Write<uint32_t>(uint32_t(count));
    const uint32_t string_offset = 76;
    const uint32_t padded = (uint32_t(count) + 3) / 4 * 4;
    w.Write<uint32_t>(string_offset);
    w.Write<uint32_t>(options & (ETO_OPAQUE | ETO_CLIPPED));
    for (const int v : {rect.Left, rect.Top, rect.Right, rect.Bottom}) w.Write<int32_t>(v);
    w.Write<uint32_t>(dx.empty() ? 0 : string_offset + padded);
    w.WriteText(text);
    w.WriteZeros(padded - uint32_t(count));
    for (const int16_t d : dx) w.Write<int32_t>(d);
    out.End();
}

void Converter::Bitmap(uint16_t function, ByteReader& in) {
    // Fields come last first; the bitmap info and pixels follow them. A block transfer without a source has a
    // record of exactly the words its function's high byte counts, with a reserved word before the destination.
    const bool has_bitmap = function == META_STRETCHDIB || in.Remaining() != size_t((function >> 8) + 3) * 2 - 6;
    uint32_t rop = in.Read<uint32_t>();
    int src_h = 0, src_w = 0, src_x = 0, src_y = 0, dst_w = 0, dst_h = 0, dst_x = 0, dst_y = 0;
    if (function == META_STRETCHDIB) {
        in.Skip(2);  // colour usage
        src_h = S16(in), src_w = S16(in), src_y = S16(in), src_x = S16(in);
    } else if (function == META_DIBSTRETCHBLT) {
        src_h = S16(in), src_w = S16(in), src_y = S16(in), src_x = S16(in);
    } else {
        src_y = S16(in), src_x = S16(in);
    }
    if (!has_bitmap) in.Skip(2);
    dst_h = S16(in), dst_w = S16(in), dst_y = S16(in), dst_x = S16(in);
    // A transfer without a size of its own takes the destination's, from its source corner onwards.
    if (function == META_DIBBITBLT) src_w = std::abs(dst_w), src_h = std::abs(dst_h);
    const ByteSpan dib = in.ReadRest();

    // The bitmap info's size: its header and colour table.
    uint32_t info_size = 0;
    if (dib.size() >= 40) {
        ByteReader h(dib);
        const uint32_t header = h.Read<uint32_t>();
        if (header >= 40 && header <= dib.size()) {
            h.Seek(14);
            const uint16_t bits = h.Read<uint16_t>();
            const uint32_t compression = h.Read<uint32_t>();
            h.Seek(32);
            uint32_t colors = h.Read<uint32_t>();
            if (colors == 0 && bits <= 8) colors = 1u << bits;
            info_size = header + colors * 4 + (compression == 3 && header == 40 ? 12 : 0);
            if (info_size > dib.size()) info_size = 0;
        }
    }
    ByteWriter& w = out.Begin(EMR_STRETCHDIBITS);
    for (int i = 0; i < 4; ++i) w.Write<int32_t>(0);
    constexpr uint32_t kFixed = 80;
    for (const int v : {dst_x, dst_y, src_x, src_y, src_w, src_h}) w.Write<int32_t>(v);
    w.Write<uint32_t>(info_size ? kFixed : 0);
    w.Write<uint32_t>(info_size);
    w.Write<uint32_t>(info_size ? kFixed + info_size : 0);
    w.Write<uint32_t>(info_size ? uint32_t(dib.size() - info_size) : 0);
    w.Write<uint32_t>(0);  // RGB colours
    w.Write<uint32_t>(rop);
    w.Write<int32_t>(dst_w);
    w.Write<int32_t>(dst_h);
    if (info_size) w.WriteBytes(dib);
    out.End();
}

void Converter::Record(uint16_t function, ByteReader& in) {
    auto one = [&](uint32_t type) { out.Add(type, {in.Read<uint16_t>()}); };
    auto point = [&](uint32_t type) {
        const int y = S16(in);
        out.Add(type, {S16(in), y});
    };
    auto scale = [&](uint32_t type) {
        const int y_denom = S16(in), y_num = S16(in), x_denom = S16(in);
        out.Add(type, {S16(in), x_denom, y_num, y_denom});
    };
    // Colours pass whole, so that a palette index keeps its high byte.
    auto color = [&](uint32_t type) { out.Add(type, {int32_t(in.Read<uint32_t>())}); };
    switch (function) {
        case META_SAVEDC: out.Add(EMR_SAVEDC, {}); break;
        case META_RESTOREDC: out.Add(EMR_RESTOREDC, {S16(in)}); break;
        case META_SETBKMODE: one(EMR_SETBKMODE); break;
        case META_SETMAPMODE: one(EMR_SETMAPMODE); break;
        case META_SETROP2: one(EMR_SETROP2); break;
        case META_SETPOLYFILLMODE: one(EMR_SETPOLYFILLMODE); break;
        case META_SETSTRETCHBLTMODE: one(EMR_SETSTRETCHBLTMODE); break;
        case META_SETTEXTALIGN: one(EMR_SETTEXTALIGN); break;
        case META_SETBKCOLOR: color(EMR_SETBKCOLOR); break;
        case META_SETTEXTCOLOR: color(EMR_SETTEXTCOLOR); break;
        case META_SETWINDOWEXT: point(EMR_SETWINDOWEXTEX); break;
        case META_SETVIEWPORTEXT: point(EMR_SETVIEWPORTEXTEX); break;
        case META_SCALEWINDOWEXT: scale(EMR_SCALEWINDOWEXTEX); break;
        case META_SCALEVIEWPORTEXT: scale(EMR_SCALEVIEWPORTEXTEX); break;
        case META_SETWINDOWORG: {
            window_org.Y = S16(in);
            window_org.X = S16(in);
            out.Add(EMR_SETWINDOWORGEX, {window_org.X, window_org.Y});
            break;
        }
        case META_SETVIEWPORTORG: {
            viewport_org.Y = S16(in);
            viewport_org.X = S16(in);
            out.Add(EMR_SETVIEWPORTORGEX, {viewport_org.X, viewport_org.Y});
            break;
        }
        case META_OFFSETWINDOWORG:
        case META_OFFSETVIEWPORTORG: {
            // The enhanced format has no offsets: the origin they reach is set instead.
            TPoint& org = function == META_OFFSETWINDOWORG ? window_org : viewport_org;
            org.Y = std::clamp(org.Y + S16(in), -(1 << 30), 1 << 30);
            org.X = std::clamp(org.X + S16(in), -(1 << 30), 1 << 30);
            out.Add(function == META_OFFSETWINDOWORG ? EMR_SETWINDOWORGEX : EMR_SETVIEWPORTORGEX, {org.X, org.Y});
            break;
        }
        case META_MOVETO: point(EMR_MOVETOEX); break;
        case META_LINETO: point(EMR_LINETO); break;
        case META_SETPIXEL: {
            const uint32_t c = in.Read<uint32_t>();
            const int y = S16(in);
            out.Add(EMR_SETPIXELV, {S16(in), y, int32_t(c)});
            break;
        }
        case META_FLOODFILL:
        case META_EXTFLOODFILL: {
            // The plain form fills up to a border of the colour.
            const int mode = function == META_EXTFLOODFILL ? in.Read<uint16_t>() : 0;
            const uint32_t c = in.Read<uint32_t>();
            const int y = S16(in);
            out.Add(EMR_EXTFLOODFILL, {S16(in), y, int32_t(c), mode});
            break;
        }
        case META_EXCLUDECLIPRECT: Shape(EMR_EXCLUDECLIPRECT, in, 4); break;
        case META_INTERSECTCLIPRECT: Shape(EMR_INTERSECTCLIPRECT, in, 4); break;
        case META_OFFSETCLIPRGN: point(EMR_OFFSETCLIPRGN); break;
        case META_RECTANGLE: Shape(EMR_RECTANGLE, in, 4); break;
        case META_ELLIPSE: Shape(EMR_ELLIPSE, in, 4); break;
        case META_ROUNDRECT: Shape(EMR_ROUNDRECT, in, 6); break;
        case META_ARC:
        case META_PIE:
        case META_CHORD: {
            // Old: yEnd, xEnd, yStart, xStart, bottom, right, top, left.
            in.Require(8, 2);
            int v[8];
            for (int& value : v) value = S16(in);
            const uint32_t type = function == META_ARC ? EMR_ARC : function == META_PIE ? EMR_PIE : EMR_CHORD;
            out.Add(type, {v[7], v[6], v[5], v[4], v[3], v[2], v[1], v[0]});
            break;
        }
        case META_POLYGON: Points(EMR_POLYGON16, in); break;
        case META_POLYLINE: Points(EMR_POLYLINE16, in); break;
        case META_POLYPOLYGON: {
            const uint16_t polygons = in.Read<uint16_t>();
            in.Require(polygons, 2);
            std::vector<uint16_t> counts(polygons);
            uint32_t total = 0;
            for (uint16_t& c : counts) total += c = in.Read<uint16_t>();
            in.Require(total, 4);
            ByteWriter& w = out.Begin(EMR_POLYPOLYGON16);
            for (int i = 0; i < 4; ++i) w.Write<int32_t>(0);
            w.Write<uint32_t>(polygons);
            w.Write<uint32_t>(total);
            for (const uint16_t c : counts) w.Write<uint32_t>(c);
            for (uint32_t i = 0; i < total * 2; ++i) w.Write<int16_t>(S16(in));
            out.End();
            break;
        }
        case META_TEXTOUT: Text(in, false); break;
        case META_EXTTEXTOUT: Text(in, true); break;
        case META_CREATEPENINDIRECT: {
            const uint16_t style = in.Read<uint16_t>();
            const int width = S16(in);
            in.Skip(2);
            const uint32_t c = in.Read<uint32_t>();
            out.Add(EMR_CREATEPEN, {int32_t(Take(Slot::Object) + 1), style, width, 0, int32_t(c)});
            break;
        }
        case META_CREATEBRUSHINDIRECT: {
            const uint16_t style = in.Read<uint16_t>();
            const uint32_t c = in.Read<uint32_t>();
            const uint16_t hatch = in.Read<uint16_t>();
            out.Add(EMR_CREATEBRUSHINDIRECT, {int32_t(Take(Slot::Object) + 1), style, int32_t(c), hatch});
            break;
        }
        case META_DIBCREATEPATTERNBRUSH: {
            in.Skip(4);  // style and colour usage
            const ByteSpan dib = in.ReadRest();
            ByteReader h(dib);
            const uint32_t header = dib.size() >= 40 ? h.Read<uint32_t>() : 0;
            uint32_t info = 0;
            if (header >= 40 && header <= dib.size()) {
                h.Seek(14);
                const uint16_t bits = h.Read<uint16_t>();
                h.Seek(32);
                uint32_t colors = h.Read<uint32_t>();
                if (colors == 0 && bits <= 8) colors = 1u << bits;
                info = std::min<uint32_t>(header + colors * 4, uint32_t(dib.size()));
            }
            const uint32_t index = Take(Slot::Object) + 1;
            if (!info) {
                out.Add(EMR_CREATEBRUSHINDIRECT, {int32_t(index), BS_SOLID, 0, 0});
                break;
            }
            ByteWriter& w = out.Begin(EMR_CREATEDIBPATTERNBRUSHPT);
            w.Write<uint32_t>(index);
            w.Write<uint32_t>(0);
            w.Write<uint32_t>(32);
            w.Write<uint32_t>(info);
            w.Write<uint32_t>(32 + info);
            w.Write<uint32_t>(uint32_t(dib.size() - info));
            w.WriteBytes(dib);
            out.End();
            break;
        }
        case META_CREATEPATTERNBRUSH:
            // Device-dependent bitmaps draw as a grey brush.
            out.Add(EMR_CREATEBRUSHINDIRECT, {int32_t(Take(Slot::Object) + 1), BS_SOLID, int32_t(0x808080), 0});
            break;
        case META_CREATEFONTINDIRECT: {
            ByteWriter& w = out.Begin(EMR_EXTCREATEFONTINDIRECTW);
            w.Write<uint32_t>(Take(Slot::Object) + 1);
            for (int i = 0; i < 5; ++i) w.Write<int32_t>(S16(in));
            for (int i = 0; i < 8; ++i) w.Write<uint8_t>(in.Read<uint8_t>());
            // The face name is 8-bit here and wide there.
            std::string name;
            while (name.size() < 32 && !in.AtEnd()) {
                const char c = char(in.Read<uint8_t>());
                if (c == 0) break;
                name.push_back(c);
            }
            const std::u16string wide = DecodeCodePage(name, kWindows1252);
            for (size_t i = 0; i < 32; ++i) w.Write<uint16_t>(i < wide.size() ? uint16_t(wide[i]) : 0);
            out.End();
            break;
        }
        case META_CREATEPALETTE: {
            in.Skip(2);
            const uint16_t count = in.Read<uint16_t>();
            in.Require(count, 4);
            ByteWriter& w = out.Begin(EMR_CREATEPALETTE);
            w.Write<uint32_t>(Take(Slot::Object) + 1);
            w.Write<uint16_t>(0x300);
            w.Write<uint16_t>(count);
            for (uint16_t i = 0; i < count; ++i) w.Write<uint32_t>(in.Read<uint32_t>());
            out.End();
            break;
        }
        case META_CREATEBRUSH:
        case META_CREATEBITMAPINDIRECT:
        case META_CREATEBITMAP: Take(Slot::Placeholder); break;
        case META_CREATEREGION: {
            // Chain, object type, object count and size, then the scans, their largest and the bounds.
            in.Skip(10);
            const uint16_t scan_count = in.Read<uint16_t>();
            in.Skip(2 + 8);
            std::vector<TRect> rects;
            for (uint16_t i = 0; i < scan_count; ++i) {
                const uint16_t pairs = in.Read<uint16_t>() / 2;
                const int top = S16(in), bottom = S16(in);
                in.Require(pairs, 4);
                for (uint16_t j = 0; j < pairs; ++j) {
                    const int left = S16(in), right = S16(in);
                    rects.push_back({left, top, right, bottom});
                }
                in.Skip(2);
            }
            const uint32_t slot = Take(Slot::Region);
            regions[slot] = std::move(rects);
            break;
        }
        case META_SELECTCLIPREGION: {
            const uint16_t slot = in.Read<uint16_t>();
            if (slot < slots.size() && slots[slot] == Slot::Region)
                RegionRecord(EMR_EXTSELECTCLIPRGN, 0, regions[slot], RGN_COPY);
            else
                out.Add(EMR_EXTSELECTCLIPRGN, {0, RGN_COPY});
            break;
        }
        case META_FILLREGION:
        case META_FRAMEREGION: {
            const uint16_t region = in.Read<uint16_t>();
            const uint16_t brush = in.Read<uint16_t>();
            if (region < slots.size() && slots[region] == Slot::Region)
                RegionRecord(function == META_FILLREGION ? EMR_FILLRGN : EMR_FRAMERGN, brush + 1u, regions[region]);
            break;
        }
        case META_INVERTREGION:
        case META_PAINTREGION: {
            const uint16_t region = in.Read<uint16_t>();
            if (region < slots.size() && slots[region] == Slot::Region)
                RegionRecord(function == META_INVERTREGION ? EMR_INVERTRGN : EMR_PAINTRGN, 0, regions[region]);
            break;
        }
        case META_SELECTOBJECT:
        case META_SELECTPALETTE: {
            const uint16_t slot = in.Read<uint16_t>();
            if (slot < slots.size() && slots[slot] == Slot::Object)
                out.Add(function == META_SELECTOBJECT ? EMR_SELECTOBJECT : EMR_SELECTPALETTE, {slot + 1});
            // Selecting a region makes it the clip.
            else if (function == META_SELECTOBJECT && slot < slots.size() && slots[slot] == Slot::Region)
                RegionRecord(EMR_EXTSELECTCLIPRGN, 0, regions[slot], RGN_COPY);
            break;
        }
        case META_DELETEOBJECT: {
            const uint16_t slot = in.Read<uint16_t>();
            if (slot >= slots.size()) break;
            if (slots[slot] == Slot::Object) out.Add(EMR_DELETEOBJECT, {slot + 1});
            slots[slot] = Slot::Free;
            regions[slot].clear();
            break;
        }
        case META_PATBLT: {
            const uint32_t rop = in.Read<uint32_t>();
            const int h = S16(in), w = S16(in), y = S16(in), x = S16(in);
            ByteWriter& out_rec = out.Begin(EMR_BITBLT);
            for (int i = 0; i < 4; ++i) out_rec.Write<int32_t>(0);
            for (const int v : {x, y, w, h}) out_rec.Write<int32_t>(v);
            out_rec.Write<uint32_t>(rop);
            out_rec.WriteZeros(8 + 24 + 8 + 16);
            out.End();
            break;
        }
        case META_DIBBITBLT:
        case META_DIBSTRETCHBLT:
        case META_STRETCHDIB: Bitmap(function, in); break;
        case META_REALIZEPALETTE: out.Add(EMR_REALIZEPALETTE, {}); break;
        default: break;  // escapes and device-dependent records have no enhanced form
    }
}

}  // namespace

bool IsWmfData(ByteSpan bytes) {
    size_t start = 0;
    if (bytes.size() >= 4 && Load<uint32_t>(bytes.data(), std::endian::little) == kPlaceableKey) start = 22;
    if (bytes.size() < start + 18) return false;
    const uint16_t type = Load<uint16_t>(&bytes[start], std::endian::little);
    const uint16_t header = Load<uint16_t>(&bytes[start + 2], std::endian::little);
    return (type == 1 || type == 2) && header == 9;
}

bool IsEmfData(ByteSpan bytes) {
    return bytes.size() >= 88 && Load<uint32_t>(bytes.data(), std::endian::little) == EMR_HEADER &&
           Load<uint32_t>(&bytes[40], std::endian::little) == kEmfSignature;
}

Bytes ConvertWmfToEmf(ByteSpan wmf) try {
    if (!IsWmfData(wmf)) Invalid();
    ByteReader in(wmf);
    TRect box;
    bool placeable = false;
    int units_per_inch = 0;
    if (in.Peek<uint32_t>() == kPlaceableKey) {
        in.Skip(6);
        TRect r;
        r.Left = in.Read<int16_t>();
        r.Top = in.Read<int16_t>();
        r.Right = in.Read<int16_t>();
        r.Bottom = in.Read<int16_t>();
        units_per_inch = in.Read<uint16_t>();
        in.Skip(6);
        box = r.Normalized();
        placeable = units_per_inch != 0 && !box.IsEmpty();
    }
    in.Skip(2 + 2 + 2);
    in.Skip(4);  // size in words
    const uint16_t objects = in.Read<uint16_t>();
    in.Skip(4 + 2);

    Converter converter;
    converter.slots.reserve(objects);
    // A placeable header maps its box onto the picture; without one, the window that the metafile sets does.
    TRect frame_pixels;
    std::optional<TRect> window;
    {
        ByteReader scan = in;
        TPoint org;
        while (scan.Remaining() >= 6) {
            const uint32_t words = scan.Read<uint32_t>();
            const uint16_t function = scan.Read<uint16_t>();
            if (words < 3 || uint64_t(words) * 2 - 6 > scan.Remaining()) break;
            ByteReader params = scan.ReadBlock(uint64_t(words) * 2 - 6);
            if (function == META_EOF) break;
            if (function == META_SETWINDOWORG && params.Remaining() >= 4) {
                org.Y = params.Read<int16_t>();
                org.X = params.Read<int16_t>();
            } else if (function == META_SETWINDOWEXT && params.Remaining() >= 4 && !window) {
                const int h = params.Read<int16_t>();
                const int w = params.Read<int16_t>();
                window = TRect{org.X, org.Y, org.X + w, org.Y + h}.Normalized();
            }
        }
        if (window && window->IsEmpty()) window.reset();
    }
    if (placeable) {
        const int w = MulDiv(box.Width(), 96, units_per_inch);
        const int h = MulDiv(box.Height(), 96, units_per_inch);
        frame_pixels = {0, 0, std::max(w, 1), std::max(h, 1)};
        converter.out.Add(EMR_SETMAPMODE, {MM_ANISOTROPIC});
        converter.out.Add(EMR_SETWINDOWORGEX, {box.Left, box.Top});
        converter.window_org = box.TopLeft();
        converter.out.Add(EMR_SETWINDOWEXTEX, {box.Width(), box.Height()});
        converter.out.Add(EMR_SETVIEWPORTEXTEX, {frame_pixels.Width(), frame_pixels.Height()});
    } else {
        const TRect logical = window.value_or(TRect{0, 0, 1000, 1000});
        frame_pixels = {0, 0, logical.Width(), logical.Height()};
        converter.out.Add(EMR_SETMAPMODE, {MM_ANISOTROPIC});
        converter.out.Add(EMR_SETWINDOWORGEX, {logical.Left, logical.Top});
        converter.window_org = logical.TopLeft();
        converter.out.Add(EMR_SETWINDOWEXTEX, {logical.Width(), logical.Height()});
        converter.out.Add(EMR_SETVIEWPORTEXTEX, {logical.Width(), logical.Height()});
    }
    // The picture is fitted to its frame whatever mapping mode the records set, so they keep the anisotropic one.
    while (in.Remaining() >= 6) {
        const uint32_t words = in.Read<uint32_t>();
        const uint16_t function = in.Read<uint16_t>();
        if (words < 3 || uint64_t(words) * 2 - 6 > in.Remaining()) Invalid();
        ByteReader params = in.ReadBlock(uint64_t(words) * 2 - 6);
        if (function == META_EOF) break;
        if (function == META_SETMAPMODE) continue;
        try {
            converter.Record(function, params);
        } catch (const EReadError&) {
            // A record shorter than its function needs is left out.
        }
        // Regions are written out whole wherever they are used, so a small file could otherwise grow without end.
        if (converter.out.Out().Size() > wmf.size() * kMaxGrowth + (1 << 20)) Invalid();
    }
    const TRect frame{0, 0, MulDiv(frame_pixels.Width(), 2540, 96) - 1, MulDiv(frame_pixels.Height(), 2540, 96) - 1};
    converter.out.IncludeBounds({0, 0, frame_pixels.Width() - 1, frame_pixels.Height() - 1});
    const size_t handles = std::min<size_t>(converter.slots.size() + 1, 0xFFFF);
    return converter.out.Finish(frame, uint16_t(handles));
} catch (const EReadError&) {
    Invalid();
}

}  // namespace reelpost::inline platform
