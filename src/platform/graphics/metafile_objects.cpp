// The records that make, select and delete objects.

#include "platform/base/byte_reader.h"
#include "platform/graphics/emf_fields.h"
#include "platform/graphics/metafile_dib.h"
#include "platform/graphics/metafile_player.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::inline platform {
namespace {

LogFont ReadLogFont(ByteReader& in) {
    LogFont font;
    font.Height = in.Read<int32_t>();
    font.Width = in.Read<int32_t>();
    font.Escapement = in.Read<int32_t>();
    font.Orientation = in.Read<int32_t>();
    font.Weight = in.Read<int32_t>();
    font.Italic = in.Read<uint8_t>() != 0;
    font.Underline = in.Read<uint8_t>() != 0;
    font.StrikeOut = in.Read<uint8_t>() != 0;
    font.CharSet = in.Read<uint8_t>();
    font.OutPrecision = in.Read<uint8_t>();
    font.ClipPrecision = in.Read<uint8_t>();
    font.Quality = in.Read<uint8_t>();
    font.PitchAndFamily = in.Read<uint8_t>();
    for (int i = 0; i < 32; ++i) {
        const char16_t c = char16_t(in.Read<uint16_t>());
        if (c == 0) break;
        font.FaceName.push_back(c);
    }
    return font;
}

}  // namespace

std::optional<MetafileObject> StockObject(uint32_t handle) {
    auto brush = [](uint32_t style, TColor color) { return MetafileObject(LogBrush{.Style = style, .Color = color}); };
    switch (handle) {
        case WHITE_BRUSH: return brush(BS_SOLID, clWhite);
        case LTGRAY_BRUSH: return brush(BS_SOLID, RGB(192, 192, 192));
        case GRAY_BRUSH: return brush(BS_SOLID, RGB(128, 128, 128));
        case DKGRAY_BRUSH: return brush(BS_SOLID, RGB(64, 64, 64));
        case BLACK_BRUSH: return brush(BS_SOLID, clBlack);
        case NULL_BRUSH: return brush(BS_NULL, clBlack);
        case DC_BRUSH: return brush(BS_SOLID, clWhite);
        case WHITE_PEN: return MetafileObject(LogPen{.Color = clWhite});
        case BLACK_PEN:
        case DC_PEN: return MetafileObject(LogPen{});
        case NULL_PEN: return MetafileObject(LogPen{.Style = PS_NULL});
        case OEM_FIXED_FONT:
        case ANSI_FIXED_FONT:
        case SYSTEM_FIXED_FONT: return MetafileObject(LogFont{.Height = 16, .FaceName = u"Courier New"});
        case ANSI_VAR_FONT:
        case DEFAULT_GUI_FONT: return MetafileObject(LogFont{.Height = -11, .FaceName = u"Arial"});
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT: return MetafileObject(LogFont{.Height = 16, .Weight = 700, .FaceName = u"Arial"});
        case DEFAULT_PALETTE: return MetafileObject(LogPalette{});
        default: return std::nullopt;
    }
}

TColor TMetafilePlayer::ColorOf(uint32_t color) const {
    if (color >> 24 != 1) return color & 0xFFFFFF;
    // The twenty colours that every screen's palette holds.
    static const LogPalette kDefault{{RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),
                                      RGB(0, 0, 128),     RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192),
                                      RGB(192, 220, 192), RGB(166, 202, 240), RGB(255, 251, 240), RGB(160, 160, 164),
                                      RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(255, 255, 0),
                                      RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)}};
    const MetafileObject* object = Object(state_.SelectedPalette);
    const auto* selected = object ? std::get_if<LogPalette>(object) : nullptr;
    const LogPalette& palette = selected ? *selected : kDefault;
    if (palette.Colors.empty()) return clBlack;
    // An index beyond the palette stands for its first entry.
    const uint32_t index = color & 0xFFFF;
    return palette.Colors[index < palette.Colors.size() ? index : 0];
}

bool TMetafilePlayer::PlayObjectRecord(uint32_t type, ByteReader& in, ByteSpan record) {
    switch (type) {
        // Objects.
        case EMR_SELECTOBJECT: SelectObject(in.Read<uint32_t>()); break;
        case EMR_DELETEOBJECT: DeleteObject(in.Read<uint32_t>()); break;
        case EMR_SELECTPALETTE: SelectObject(in.Read<uint32_t>()); break;
        case EMR_CREATEPEN: {
            const uint32_t index = in.Read<uint32_t>();
            LogPen pen;
            pen.Style = in.Read<uint32_t>();
            pen.Width = ReadPoint(in).X;
            pen.Color = ColorOf(in.Read<uint32_t>());
            StoreObject(index, pen);
            break;
        }
        case EMR_EXTCREATEPEN: {
            const uint32_t index = in.Read<uint32_t>();
            in.Skip(16);  // the bitmap of a pattern pen, which draws as its colour here
            LogPen pen;
            pen.Style = in.Read<uint32_t>();
            pen.Width = int(in.Read<uint32_t>());
            // A pen of no brush draws nothing.
            if (in.Read<uint32_t>() == BS_NULL) pen.Style = (pen.Style & ~PS_STYLE_MASK) | PS_NULL;
            pen.Color = ColorOf(in.Read<uint32_t>());
            in.Skip(4);  // hatch
            const uint32_t entries = in.Read<uint32_t>();
            if ((pen.Style & PS_STYLE_MASK) == PS_USERSTYLE) {
                in.Require(entries, 4);
                for (uint32_t i = 0; i < entries; ++i) pen.Dashes.push_back(in.Read<uint32_t>());
            }
            if (!(pen.Style & PS_GEOMETRIC) && pen.Width > 1) pen.Width = 1;
            StoreObject(index, pen);
            break;
        }
        case EMR_CREATEBRUSHINDIRECT: {
            const uint32_t index = in.Read<uint32_t>();
            LogBrush brush;
            brush.Style = in.Read<uint32_t>();
            brush.Color = ColorOf(in.Read<uint32_t>());
            brush.Hatch = in.Read<uint32_t>();
            if (brush.Style != BS_SOLID && brush.Style != BS_NULL && brush.Style != BS_HATCHED) brush.Style = BS_SOLID;
            if (brush.Style == BS_HATCHED && brush.Hatch > HS_DIAGCROSS) brush.Style = BS_SOLID;
            StoreObject(index, brush);
            break;
        }
        case EMR_CREATEMONOBRUSH:
        case EMR_CREATEDIBPATTERNBRUSHPT: {
            const uint32_t index = in.Read<uint32_t>();
            in.Skip(4);  // colour usage
            const uint32_t off_bmi = in.Read<uint32_t>(), cb_bmi = in.Read<uint32_t>();
            const uint32_t off_bits = in.Read<uint32_t>(), cb_bits = in.Read<uint32_t>();
            const QImage image = ReadRecordDib(record, off_bmi, cb_bmi, off_bits, cb_bits);
            if (image.isNull()) break;
            LogBrush brush;
            brush.Style = BS_DIBPATTERNPT;
            auto bitmap = std::make_shared<TBitmap>();
            AssignQImage(*bitmap, image);
            brush.Pattern = std::move(bitmap);
            brush.MonochromePattern = type == EMR_CREATEMONOBRUSH;
            StoreObject(index, brush);
            break;
        }
        case EMR_EXTCREATEFONTINDIRECTW: {
            const uint32_t index = in.Read<uint32_t>();
            StoreObject(index, ReadLogFont(in));
            break;
        }
        case EMR_CREATEPALETTE: {
            const uint32_t index = in.Read<uint32_t>();
            in.Skip(2);
            const uint16_t count = in.Read<uint16_t>();
            in.Require(count, 4);
            LogPalette palette;
            for (uint16_t i = 0; i < count; ++i) palette.Colors.push_back(in.Read<uint32_t>() & 0xFFFFFF);
            StoreObject(index, std::move(palette));
            break;
        }

        default: return false;
    }
    return true;
}

}  // namespace reelpost::inline platform
