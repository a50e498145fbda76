// The entries that a header and its columns keep in a form stream. A value equal to its default is left out.

#include "platform/base/form_stream.h"
#include "platform/base/scope_exit.h"
#include "tree/base_lazy_tree.h"
#include "tree/header/header.h"

namespace reelpost::tree {

namespace {

/// Not what a new header has: a header with exactly these reads back without its sort glyphs.
constexpr TTreeHeaderOptions kUnstoredHeaderOptions{hoColumnResize, hoDrag, hoShowSortGlyphs};

using IntegerSetter = std::function<void(int)>;

void DefineInteger(TFiler& filer, std::string_view name, int value, int unstored, const IntegerSetter& set) {
    filer.DefineProperty(
        name, [&](TReader& reader) { set(reader.ReadInteger()); }, [&](TWriter& writer) { writer.WriteInteger(value); },
        value != unstored);
}

void DefineText(TFiler& filer, std::string_view name, const std::u16string& text,
                const std::function<void(std::u16string)>& set) {
    filer.DefineProperty(
        name, [&](TReader& reader) { set(reader.ReadWideString()); },
        [&](TWriter& writer) { writer.WriteWideString(text); }, !text.empty());
}

template <typename Enum>
Enum UpTo(Enum last, int value) {
    if (value < 0 || value > last) TReader::PropertyValueError();
    return static_cast<Enum>(value);
}

}  // namespace

void TLazyTreeColumn::DefineProperties(TFiler& filer) {
    DefineInteger(filer, "Alignment", alignment_, taLeftJustify, [&](int v) { SetAlignment(UpTo(taCenter, v)); });
    DefineInteger(filer, "BiDiMode", bidi_mode_, Has(coParentBidiMode) ? bidi_mode_ : -1,
                  [&](int v) { SetBiDiMode(UpTo(bdRightToLeftReadingOnly, v)); });
    DefineInteger(filer, "Color", color_, Has(coParentColor) ? color_ : ~color_, [&](int v) { SetColor(v); });
    DefineInteger(filer, "ImageIndex", image_index_, -1, [&](int v) { SetImageIndex(v); });
    DefineInteger(filer, "Layout", layout_, blGlyphLeft, [&](int v) { SetLayout(UpTo(blGlyphBottom, v)); });
    DefineInteger(filer, "Margin", margin_, kDefaultGap, [&](int v) { SetMargin(v); });
    DefineInteger(filer, "MaxWidth", max_width_, kDefaultMaxWidth, [&](int v) { SetMaxWidth(v); });
    DefineInteger(filer, "MinWidth", min_width_, kDefaultMinWidth, [&](int v) { SetMinWidth(v); });
    DefineInteger(filer, "Options", options_.Bits(), kDefaultColumnOptions.Bits(),
                  [&](int v) { SetOptions(TTreeColumnOptions::FromBits(v)); });
    DefineInteger(filer, "Position", position_, -1, [&](int v) { position_ = v; });
    DefineInteger(filer, "Spacing", spacing_, kDefaultGap, [&](int v) { SetSpacing(v); });
    DefineInteger(filer, "Style", style_, vsText, [&](int v) { SetStyle(UpTo(vsOwnerDraw, v)); });
    DefineInteger(filer, "Tag", Tag, 0, [&](int v) { Tag = v; });
    DefineInteger(filer, "Width", width_, kDefaultWidth, [&](int v) { SetWidth(v); });
    DefineText(filer, "WideText", text_, [&](std::u16string text) { SetText(std::move(text)); });
    DefineText(filer, "WideHint", Hint, [&](std::u16string text) { Hint = std::move(text); });
}

void TLazyTreeColumns::WriteCollection(TWriter& writer) {
    writer.WriteListBegin();
    for (const auto& column : items_) {
        writer.WriteListBegin();
        writer.WriteProperties(*column);
    }
    writer.WriteListEnd();
}

void TLazyTreeColumns::ReadCollection(TReader& reader) {
    reader.ReadListBegin();
    BeginUpdate();
    ScopeExit done([&] {
        RebuildPositionArray();
        EndUpdate();
    });
    Clear();
    while (!reader.EndOfList()) {
        reader.ReadListBegin();
        reader.ReadProperties(Add());
    }
    reader.ReadListEnd();
}

void TTreeHeader::DefineProperties(TFiler& filer) {
    DefineInteger(filer, "AutoSizeIndex", auto_size_index_, 0, [&](int v) { SetAutoSizeIndex(v); });
    DefineInteger(filer, "Background", background_, clBtnFace, [&](int v) { SetBackground(v); });
    DefineInteger(filer, "Height", height_, kDefaultHeight, [&](int v) { SetHeight(v); });
    DefineInteger(filer, "MainColumn", MainColumn(), 0, [&](int v) { SetMainColumn(v); });
    DefineInteger(filer, "Options", options_.Bits(), kUnstoredHeaderOptions.Bits(),
                  [&](int v) { SetOptions(TTreeHeaderOptions::FromBits(v)); });
    DefineInteger(filer, "ParentFont", parent_font_, false, [&](int v) { SetParentFont(v != 0); });
    DefineInteger(filer, "SortColumn", sort_column_, kNoColumn, [&](int v) { SetSortColumn(v); });
    DefineInteger(filer, "SortDirection", sort_direction_, sdAscending,
                  [&](int v) { SetSortDirection(UpTo(sdDescending, v)); });
    DefineInteger(filer, "Style", style_, hsThickButtons, [&](int v) { SetStyle(UpTo(hsXPStyle, v)); });
}

void TTreeHeader::DefineColumnsProperty(TFiler& filer, const TTreeHeader* ancestor) {
    const auto read = [&](TReader& reader) {
        loading_ = true;
        ScopeExit done([&] {
            loading_ = false;
            Columns().Changed(nullptr);
        });
        Columns().ReadCollection(reader);
    };
    const bool inherited = ancestor != nullptr ? Columns().SameColumns(ancestor->Columns()) : !HasColumns();
    filer.DefineProperty(
        "Columns", read, [&](TWriter& writer) { Columns().WriteCollection(writer); }, ColumnsStored() && !inherited);
}

}  // namespace reelpost::tree
