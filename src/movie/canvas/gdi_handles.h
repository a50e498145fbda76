#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/base/color.h"
#include "platform/base/memory_stream.h"

namespace reelpost::movie {

class TFlashImage;

/// An entry of the canvas's table of a metafile's objects.
class TGDIHandleInfo {
public:
    enum Kind : uint8_t { hkPen, hkBrush, hkFont, hkMonoBrush, hkDibBrush };

    explicit TGDIHandleInfo(uint8_t kind) : HandleKind(kind) {}
    virtual ~TGDIHandleInfo() = default;

    const uint8_t HandleKind;
};

class TGDIHandlePen : public TGDIHandleInfo {
public:
    /// From the pen of a plain pen record.
    static TGDIHandlePen FromLogPen(uint32_t style, int32_t width_x, int32_t width_y, TColor color);
    /// From the pen of an extended pen record: `brush_style` is that of its brush, `dashes` the lengths of a user
    /// style.
    static TGDIHandlePen FromExtLogPen(uint32_t style, int32_t width, TColor color, uint32_t brush_style = 0,
                                       std::vector<uint32_t> dashes = {});

    TGDIHandlePen() : TGDIHandleInfo(hkPen) {}

    /// The dashes: solid, one of the four patterns, null, or the user's style.
    uint32_t Style = 0;
    /// In pixels of the output, once the record's handler has mapped them.
    int32_t WidthX = 0, WidthY = 0;
    TColor Color = 0;
    /// A geometric pen is as wide as its width in logical units maps to when it draws; a cosmetic one draws one
    /// pixel wide, with dashes in pixels, whatever the mapping.
    bool Geometric = false;
    int32_t LogicalWidth = 0;
    /// The end cap and join bits of the style.
    uint32_t EndCap = 0, Join = 0;
    /// Dash and gap lengths of a user style, in logical units.
    std::vector<uint32_t> Dashes;
};

class TGDIHandleBrush : public TGDIHandleInfo {
public:
    TGDIHandleBrush(uint32_t style, TColor color, uint32_t hatch)
        : TGDIHandleInfo(hkBrush), Style(style), Color(color), Hatch(hatch) {}

    uint32_t Style;
    TColor Color;
    uint32_t Hatch;
};

/// A brush of a bitmap, kept as BMP data until a fill first needs its image.
class TGDIHandlePatternBrush : public TGDIHandleInfo {
public:
    using TGDIHandleInfo::TGDIHandleInfo;

    TMemoryStream Stream;
    TFlashImage* Image = nullptr;
};

class TGDIHandleDibBrush : public TGDIHandlePatternBrush {
public:
    /// The BMP data of the record's bitmap header and bits.
    TGDIHandleDibBrush(ByteSpan info, ByteSpan bits);
};

class TGDIHandleMonoBrush : public TGDIHandlePatternBrush {
public:
    /// An 8 by 8, 8-bit picture of the first byte of the first eight rows of a monochrome bitmap, its set bits
    /// black and the others white.
    TGDIHandleMonoBrush(ByteSpan info, ByteSpan bits);
};

class TGDIHandleFont : public TGDIHandleInfo {
public:
    static constexpr size_t kSize = 320;
    /// The extended logical font of the record, whole; shorter ones are padded.
    explicit TGDIHandleFont(ByteSpan font);

    Bytes LogFont;
};

}  // namespace reelpost::movie
