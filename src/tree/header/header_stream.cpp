// The header's binary stream: 32-bit little-endian integers, and texts behind their lengths.

#include "platform/base/scope_exit.h"
#include "platform/base/stream.h"
#include "platform/base/text.h"
#include "tree/base_lazy_tree.h"
#include "tree/header/header.h"

namespace reelpost::tree {

namespace {

constexpr int32_t kVersionMarker = -1;
constexpr int kVersion = 4;
/// That of a stream which starts without the marker.
constexpr int kUnversioned = -1;
/// No width, margin or height comes near this, and sums of such values stay far from overflowing.
constexpr int kLargestMeasure = 1 << 24;

[[noreturn]] void ThrowDamaged() { throw EReadError("Stream read error"); }

void WriteIntegers(TStream& stream, std::initializer_list<int64_t> values) {
    for (int64_t value : values) stream.WriteValue<int32_t>(static_cast<int32_t>(value));
}

void WriteWideText(TStream& stream, std::u16string_view text) {
    stream.WriteValue<int32_t>(text.size());
    for (char16_t unit : text) stream.WriteValue<uint16_t>(unit);
}

int ReadInteger(TStream& stream, int low = INT32_MIN, int high = INT32_MAX) {
    const auto value = stream.ReadValue<int32_t>();
    if (value < low || value > high) ThrowDamaged();
    return value;
}

int ReadMeasure(TStream& stream) { return ReadInteger(stream, -kLargestMeasure, kLargestMeasure); }

template <typename Enum>
Enum ReadEnum(TStream& stream, Enum last) {
    return static_cast<Enum>(ReadInteger(stream, 0, last));
}

std::u16string ReadWideText(TStream& stream) {
    const Bytes bytes = stream.ReadBytes(int64_t{2} * ReadInteger(stream, 0));
    std::u16string text(bytes.size() / 2, 0);
    for (size_t i = 0; i < text.size(); ++i) text[i] = Load<uint16_t>(&bytes[2 * i]);
    return text;
}

TTreeColumnOptions ConvertOptions(uint32_t bits, int version) {
    if (version >= 3) return TTreeColumnOptions::FromBits(bits);
    if (version == 2) return TTreeColumnOptions::FromBits(bits & 0xFF);
    // These had no `coParentColor`, so the options after it lay one bit lower.
    return TTreeColumnOptions::FromBits((bits & 0x0F) | (bits & 0x70) << 1);
}

struct ColumnRecord {
    ColumnRecord(TStream& in, int version)
        : text(ReadWideText(in)),
          hint(ReadWideText(in)),
          width(ReadMeasure(in)),
          min_width(ReadMeasure(in)),
          max_width(ReadInteger(in)),
          style(ReadEnum(in, vsOwnerDraw)),
          image_index(ReadInteger(in)),
          layout(ReadEnum(in, blGlyphBottom)),
          margin(ReadMeasure(in)),
          spacing(ReadMeasure(in)),
          bidi_mode(ReadEnum(in, bdRightToLeftReadingOnly)),
          options(ConvertOptions(ReadInteger(in), version)) {
        if (version > 0) tag = ReadInteger(in);
        if (version > 0) alignment = ReadEnum(in, taCenter);
        if (version > 1) color = ReadInteger(in);
    }

    void ApplyTo(TLazyTreeColumn& column) const {
        column.SetText(text);
        column.Hint = hint;
        column.SetWidth(width);
        column.SetMinWidth(min_width);
        column.SetMaxWidth(max_width);
        column.SetStyle(style);
        column.SetImageIndex(image_index);
        column.SetLayout(layout);
        column.SetMargin(margin);
        column.SetSpacing(spacing);
        column.SetBiDiMode(bidi_mode);
        column.SetOptions(options);
        if (tag) column.Tag = *tag;
        if (alignment) column.SetAlignment(*alignment);
        if (color) column.SetColor(*color);
    }

    // In the order of the stream.
    std::u16string text, hint;
    int width, min_width, max_width;
    TLazyTreeColumnStyle style;
    int image_index;
    TTreeHeaderColumnLayout layout;
    int margin, spacing;
    TBiDiMode bidi_mode;
    TTreeColumnOptions options;
    std::optional<int> tag;
    std::optional<TAlignment> alignment;
    std::optional<TColor> color;
};

struct ColumnsRecord {
    ColumnsRecord(TStream& in, int version) {
        for (int count = ReadInteger(in); count > 0; --count) columns.emplace_back(in, version);
        std::vector<bool> placed(columns.size());
        while (order.size() < columns.size()) {
            const int index = order.emplace_back(ReadInteger(in, 0, columns.size() - 1));
            if (placed[index]) ThrowDamaged();
            placed[index] = true;
        }
    }

    std::vector<ColumnRecord> columns;
    TIndexArray order;
};

struct HeaderRecord {
    HeaderRecord(TStream& in, int version)
        : auto_size_index(ReadInteger(in)),
          background(ReadInteger(in)),
          height(ReadMeasure(in)),
          options(TTreeHeaderOptions::FromBits(ReadInteger(in))),
          style(ReadEnum(in, hsXPStyle)) {
        font.Color = ReadInteger(in);
        font.Height = ReadMeasure(in);
        font.Name = ToUtf16(AsText(in.ReadBytes(ReadInteger(in, 0))));
        font_pitch = ReadInteger(in);
        font.Style = TFontStyles::FromBits(ReadInteger(in));
        if (version > 0) columns = Roles{ReadInteger(in), ReadInteger(in), ReadEnum(in, sdDescending)};
    }

    struct Roles {
        TColumnIndex main;
        TColumnIndex sort;
        TSortDirection sort_direction;
    };

    TColumnIndex auto_size_index;
    TColor background;
    int height;
    TTreeHeaderOptions options;
    TTreeHeaderStyle style;
    TFont font;
    int font_pitch = 0;
    std::optional<Roles> columns;
};

int ReadVersion(TStream& stream) {
    if (ReadInteger(stream) < 0) return ReadInteger(stream);
    stream.Seek(-4, soCurrent);
    return kUnversioned;
}

}  // namespace

void TLazyTreeColumn::WriteRecord(TStream& stream) const {
    WriteWideText(stream, text_);
    WriteWideText(stream, Hint);
    WriteIntegers(stream, {width_, min_width_, max_width_, style_, image_index_, layout_, margin_, spacing_, bidi_mode_,
                           options_.Bits(), Tag, alignment_, color_});
}

void TLazyTreeColumn::ReadRecord(TStream& stream, int version) { ColumnRecord(stream, version).ApplyTo(*this); }

void TLazyTreeColumns::WriteRecord(TStream& stream) const {
    WriteIntegers(stream, {Count()});
    for (const auto& column : items_) column->WriteRecord(stream);
    for (TColumnIndex index : order_) WriteIntegers(stream, {index});
}

void TLazyTreeColumns::ReadRecord(TStream& stream, int version) {
    const ColumnsRecord record(stream, version);
    BeginUpdate();
    ScopeExit done([&] { EndUpdate(); });
    Clear();
    for (const ColumnRecord& column : record.columns) column.ApplyTo(Add());
    SetOrder(record.order);
}

void TTreeHeader::SaveToStream(TStream& stream) const {
    const std::string font_name = ToUtf8(font_.Name);
    WriteIntegers(stream, {kVersionMarker, kVersion});
    Columns().WriteRecord(stream);
    WriteIntegers(stream, {auto_size_index_, background_, height_, options_.Bits(), style_, font_.Color, font_.Height,
                           std::ssize(font_name)});
    stream.WriteText(font_name);
    WriteIntegers(stream, {font_pitch_, font_.Style.Bits(), main_column_, sort_column_, sort_direction_});
}

void TTreeHeader::LoadFromStream(TStream& stream) {
    ScopeExit finish([&] {
        loading_ = false;
        tree_.DoColumnResize(kNoColumn);
    });
    // Everything is read once before anything changes, so that a damaged stream costs no columns.
    const int version = ReadVersion(stream);
    const int64_t columns_start = stream.Position();
    [[maybe_unused]] const ColumnsRecord checked(stream, version);
    const HeaderRecord record(stream, version);

    loading_ = true;
    {
        // Without `hoAutoResize`, every column takes its stored width.
        const TTreeHeaderOptions options = std::exchange(options_, {});
        const PositionRestorer back_to_end(stream);
        ScopeExit restore([&] { options_ = options; });
        stream.SetPosition(columns_start);
        Columns().ReadRecord(stream, version);
        SetAutoSizeIndex(record.auto_size_index);
    }
    SetBackground(record.background);
    SetHeight(record.height);
    SetOptions(record.options);
    SetStyle(record.style);
    font_ = record.font;
    font_pitch_ = record.font_pitch;
    SetMainColumn(record.columns ? record.columns->main : main_column_);
    SetSortColumn(record.columns ? record.columns->sort : sort_column_);
    if (record.columns) SetSortDirection(record.columns->sort_direction);
    if (Has(hoAutoResize)) Columns().FitAutoSizeColumn();
}

}  // namespace reelpost::tree
