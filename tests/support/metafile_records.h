#pragma once

#include <span>

#include "platform/base/byte_writer.h"
#include "platform/graphics/emf_records.h"
#include "platform/graphics/emf_writer.h"

namespace reelpost::test {

/// A region record of the given rectangles, with `brush` where the record names one; a frame is 3 by 2 units.
inline void RegionRecord(EmfWriter& w, uint32_t type, std::span<const TRect> rects,
                         uint32_t brush = 0x80000000 | BLACK_BRUSH) {
    ByteWriter& out = w.Begin(type);
    w.WriteRect({});
    out.Write<uint32_t>(uint32_t(32 + 16 * rects.size()));
    if (type == EMR_FILLRGN || type == EMR_FRAMERGN) out.Write<uint32_t>(brush);
    if (type == EMR_FRAMERGN)
        for (const int32_t stroke : {3, 2}) out.Write<int32_t>(stroke);
    for (const uint32_t v : {32u, 1u, uint32_t(rects.size()), uint32_t(16 * rects.size()), 0u, 0u, 0u, 0u})
        out.Write<uint32_t>(v);
    for (const TRect& r : rects)
        for (const int32_t v : {r.Left, r.Top, r.Right, r.Bottom}) out.Write<int32_t>(v);
    w.End();
}

/// A triangle shaded from red at `a` through green at `b` to blue at `c`.
inline void ShadedTriangle(EmfWriter& w, TPoint a, TPoint b, TPoint c) {
    ByteWriter& out = w.Begin(EMR_GRADIENTFILL);
    for (const int32_t field : {0, 0, -1, -1, 3, 1, 2}) out.Write<int32_t>(field);
    const TColor colors[] = {clRed, clLime, clBlue};
    const TPoint corners[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        out.Write<int32_t>(corners[i].X);
        out.Write<int32_t>(corners[i].Y);
        for (const int channel : {int(GetRValue(colors[i])), int(GetGValue(colors[i])), int(GetBValue(colors[i])), 0})
            out.Write<uint16_t>(uint16_t(channel << 8));
    }
    for (const uint32_t index : {0u, 1u, 2u}) out.Write<uint32_t>(index);
    w.End();
}

/// Rounds of inverting a square stage of `side` pixels, then drawing a small box on it as it is.
inline void InvertStageAndBox(EmfWriter& w, int rounds, int side) {
    for (int round = 0; round < rounds; ++round) {
        w.Add(EMR_SETROP2, {6});
        w.Add(EMR_RECTANGLE, {0, 0, side, side});
        w.Add(EMR_SETROP2, {R2_COPYPEN});
        w.Add(EMR_RECTANGLE, {10, 10, 30, 30});
    }
}

/// A metafile of a square frame of `side` pixels holding what `w` has written.
inline Bytes StageOf(EmfWriter& w, int side) { return w.Finish({0, 0, side * 2540 / 96, side * 2540 / 96}, 2); }

}  // namespace reelpost::test
