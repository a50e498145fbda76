#include "tree/lazy_string_tree.h"

#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"
#include "platform/base/form_stream.h"
#include "platform/base/text.h"
#include "tree/header/header.h"
#include "tree/input/string_edit_link.h"
#include "tree/model/node_streamer.h"
#include "tree/model/tree_model.h"
#include "tree/view/cell_layout.h"
#include "tree/view/cell_text_painter.h"
#include "tree/view/wide_text.h"

namespace reelpost::tree {

namespace {

template <typename Options>
TreeClasses WithOptions(TreeClasses classes) {
    if (!classes.OptionsClass)
        classes.OptionsClass = [](TBaseLazyTree& tree) { return std::make_unique<Options>(tree); };
    return classes;
}

void ReadOldStringOptions(TReader& reader, TCustomStringTreeOptions& options) {
    if (reader.NextValue() != vaSet) return;
    TTreeStringOptions flags;
    for (const std::string& name : reader.ReadSet()) {
        if (SameText(name, "soSaveCaptions")) flags.Include(toSaveCaptions);
        if (SameText(name, "soShowStaticText")) flags.Include(toShowStaticText);
    }
    options.SetStringOptions(flags);
}

}  // namespace

TCustomLazyStringTree::TCustomLazyStringTree(QWidget* parent, TreeClasses classes)
    : TBaseLazyTree(parent, WithOptions<TCustomStringTreeOptions>(std::move(classes))),
      width_offset_(ReserveNodeDataArea(sizeof(int32_t))) {
    MeasureFont();
}

TCustomStringTreeOptions& TCustomLazyStringTree::TreeOptions() const {
    return static_cast<TCustomStringTreeOptions&>(TBaseLazyTree::TreeOptions());
}

std::u16string TCustomLazyStringTree::CellText(PLazyNode node, TColumnIndex column) {
    EnsureNodeInitialized(node, /*recursive=*/false);
    std::u16string text = default_text_;
    DoGetText(node, column, ttNormal, text);
    return text;
}

void TCustomLazyStringTree::SetCellText(PLazyNode node, TColumnIndex column, const std::u16string& text) {
    if (node == nullptr) return;
    // The scroll range is refreshed as the text arrives, and must not go by the old width.
    CachedWidth(node) = 0;
    const NodeWatch alive(NodeStore::OwnerOf(node)->store, node);
    DoNewText(node, column, text);
    if (alive) RepaintNode(node);
}

void TCustomLazyStringTree::SetDefaultText(std::u16string text) {
    if (text == default_text_) return;
    default_text_ = std::move(text);
    ForgetAllWidths();
    Invalidate();
}

void TCustomLazyStringTree::DoGetText(PLazyNode node, TColumnIndex column, TStringTreeTextType type,
                                      std::u16string& text) {
    if (OnGetText) OnGetText(*this, node, column, type, text);
}

void TCustomLazyStringTree::DoNewText(PLazyNode node, TColumnIndex column, const std::u16string& text) {
    if (OnNewText) OnNewText(*this, node, column, text);
    if (UpdateCount() == 0 && HandleAllocated()) RefreshHorizontalScrollBar(true);
}

void TCustomLazyStringTree::DoPaintText(PLazyNode node, TCanvas& canvas, TColumnIndex column,
                                        TStringTreeTextType type) {
    if (OnPaintText) OnPaintText(*this, canvas, node, column, type);
}

std::u16string TCustomLazyStringTree::DoShortenString(TCanvas& canvas, PLazyNode node, TColumnIndex column,
                                                      const std::u16string& text, int width, int ellipsis_width) {
    std::u16string result;
    bool done = false;
    if (OnShortenString) OnShortenString(*this, canvas, node, column, text, width, result, done);
    return done ? result : ShortenWideText(canvas, text, width, ellipsis_width);
}

void TCustomLazyStringTree::PaintNodeContent(TTreePaintRecord& record) { CellTextPainter(*this, record).Paint(); }

void TCustomLazyStringTree::DrawCellText(const TTreePaintRecord& record, const std::u16string& text, const TRect& rect,
                                         TTextFlags flags) {
    record.Canvas->DrawText(text, rect, flags);
}

int TCustomLazyStringTree::MeasureTextWidth(TCanvas& canvas, PLazyNode, const std::u16string& text, TColumnIndex) {
    return canvas.TextWidth(text);
}

int TCustomLazyStringTree::CellTextWidth(TCanvas& canvas, PLazyNode node, const std::u16string& text,
                                         TColumnIndex column) {
    if (text.empty()) return 2 * TextMargin();
    canvas.Font = font_;
    DoPaintText(node, canvas, column, ttNormal);
    return 2 * TextMargin() + MeasureTextWidth(canvas, node, text, column);
}

int TCustomLazyStringTree::MeasureNodeWidth(PLazyNode node, TColumnIndex column, TCanvas* canvas) {
    const TLazyTreeColumns& columns = Header().Columns();
    if (node->States.Has(nsMultiline) && columns.ColumnIndexValid(column)) return columns[column].Width();
    const auto measure = [&] {
        return CellTextWidth(canvas ? *canvas : Canvas(), node, CellText(node, column), column);
    };
    if (column != Header().MainColumn()) return measure();
    if (node == RootNode()) return 0;
    // Without its margins, so that it outlasts a change of them.
    if (CachedWidth(node) == 0) CachedWidth(node) = measure() - 2 * TextMargin();
    return CachedWidth(node) + 2 * TextMargin();
}

int32_t& TCustomLazyStringTree::CachedWidth(PLazyNode node) const {
    return *reinterpret_cast<int32_t*>(reinterpret_cast<std::byte*>(node) + width_offset_);
}

void TCustomLazyStringTree::ForgetAllWidths() {
    for (PLazyNode node = GetFirstNodeNoInit(); node != nullptr; node = GetNextNodeNoInit(node)) CachedWidth(node) = 0;
}

void TCustomLazyStringTree::MeasureFont() {
    TCanvas canvas;
    canvas.Font = font_ = Font();
    ellipsis_width_ = canvas.TextWidth(kEllipsis);
}

void TCustomLazyStringTree::FontChanged() {
    MeasureFont();
    ForgetAllWidths();
    TBaseLazyTree::FontChanged();
}

void TCustomLazyStringTree::HandleMainColumnChange() {
    TBaseLazyTree::HandleMainColumnChange();
    ForgetAllWidths();
}

TRect TCustomLazyStringTree::RepaintNode(PLazyNode node) {
    const TRect row = TBaseLazyTree::RepaintNode(node);
    if (node == nullptr || node == RootNode()) return row;
    CachedWidth(node) = 0;
    node->States.Exclude(nsHeightMeasured);
    return row;
}

void TCustomLazyStringTree::ReinitializeNode(PLazyNode node, bool recursive) {
    if (node != nullptr && node != RootNode()) CachedWidth(node) = 0;
    TBaseLazyTree::ReinitializeNode(node, recursive);
}

int TCustomLazyStringTree::MultilineTextHeight(TCanvas& canvas, PLazyNode node, std::u16string text,
                                               TColumnIndex column) {
    if (text.empty()) text = CellText(node, column);
    const CellLayout::Flow flow = CellLayout(*this).FlowOf(column);
    TTreePaintRecord cell{.Canvas = &canvas,
                          .Node = node,
                          .Column = column,
                          .CellRect = {0, 0, Header().Columns().ColumnBounds(column).Width(), 0},
                          .Alignment = flow.alignment,
                          .BidiMode = flow.bidi_mode};
    TColumnIndex next = kInvalidColumn;
    AdjustCellSpan(cell, next);
    TTextFlags flags{dtNoPrefix, dtWordBreak};
    flags.Set(dtRtlReading, cell.RightToLeft());
    return canvas.MeasureText(text, cell.CellRect.Width(), flags).Height;
}

void TCustomLazyStringTree::AdjustCellSpan(TTreePaintRecord& record, TColumnIndex& next) {
    TBaseLazyTree::AdjustCellSpan(record, next);
    if (!HasOption(toAutoSpanColumns) || record.RightToLeft()) return;
    const TLazyTreeColumns& columns = Header().Columns();
    while (next >= 0 && !columns[next].ReadsRightToLeft() && DoGetCellIsEmpty(record.Node, next)) {
        record.CellRect.Right += columns[next].Width();
        next = columns.VisibleColumnAfter(next);
    }
}

bool TCustomLazyStringTree::DoGetCellIsEmpty(PLazyNode node, TColumnIndex column) {
    return CellText(node, column).empty() && TBaseLazyTree::DoGetCellIsEmpty(node, column);
}

std::shared_ptr<ITreeEditLink> TCustomLazyStringTree::DoCreateEditor(PLazyNode node, TColumnIndex column) {
    const auto link = TBaseLazyTree::DoCreateEditor(node, column);
    return link != nullptr ? link : std::make_shared<TStringEditLink>();
}

int TCustomLazyStringTree::DoIncrementalSearch(PLazyNode node, const std::u16string& text) {
    if (OnIncrementalSearch) return TBaseLazyTree::DoIncrementalSearch(node, text);
    return CellText(node, FocusedColumn()).starts_with(text) ? 0 : 1;
}

std::u16string TCustomLazyStringTree::GetNodeHintText(PLazyNode node, TColumnIndex column,
                                                      TTreeTooltipLineBreakStyle& style) {
    std::u16string text = TBaseLazyTree::GetNodeHintText(node, column, style);
    if (OnGetHint) OnGetHint(*this, node, column, style, text);
    return text;
}

std::u16string TCustomLazyStringTree::GetNodeTooltipText(PLazyNode node, TColumnIndex column,
                                                         TTreeTooltipLineBreakStyle& style) {
    std::u16string text = TBaseLazyTree::GetNodeTooltipText(node, column, style);
    if (!OnGetHint) return CellText(node, column);
    OnGetHint(*this, node, column, style, text);
    return text;
}

CellTextInfo TCustomLazyStringTree::GetCellTextInfo(PLazyNode node, TColumnIndex column) {
    TCanvas canvas;
    canvas.Font = font_;
    DoPaintText(node, canvas, column, ttNormal);
    TRect rect = GetCellRect(node, column, /*text_only=*/true, /*unclipped=*/!node->States.Has(nsMultiline));
    rect.Bottom -= HasOption(toShowHorzGridLines);
    return {canvas.Font, rect.Inflated(0, (canvas.TextMetrics().Height - rect.Height()) / 2), CellText(node, column)};
}

void TCustomLazyStringTree::WriteNodeChunks(TStream& stream, PLazyNode node) {
    TBaseLazyTree::WriteNodeChunks(stream, node);
    if (!HasOption(toSaveCaptions) || node == RootNode() || !node->States.Has(nsInitialized)) return;
    const std::u16string caption = CellText(node, Header().MainColumn());
    if (caption.empty()) return;
    ByteWriter chunk;
    chunk.Write<int32_t>(kCaptionChunk);
    chunk.Write<int32_t>(2 * caption.size());
    for (char16_t unit : caption) chunk.Write<char16_t>(unit);
    stream.WriteBytes(chunk.Data());
}

bool TCustomLazyStringTree::ReadNodeChunk(TStream& stream, int version, PLazyNode node, int type, int size) {
    if (type != kCaptionChunk) return TBaseLazyTree::ReadNodeChunk(stream, version, node, type, size);
    const Bytes bytes = stream.ReadBytes(size);
    std::u16string caption;
    for (ByteReader units(bytes); units.Remaining() >= 2;) caption += units.Read<char16_t>();
    SetCellText(node, Header().MainColumn(), caption);
    return true;
}

void TCustomLazyStringTree::DefineProperties(TFiler& filer) {
    TBaseLazyTree::DefineProperties(filer);
    filer.DefineProperty(
        "WideDefaultText", [&](TReader& reader) { SetDefaultText(reader.ReadWideString()); },
        [&](TWriter& writer) { writer.WriteWideString(default_text_); }, default_text_ != kDefaultText);
    filer.DefineProperty("StringOptions", [&](TReader& reader) { ReadOldStringOptions(reader, TreeOptions()); });
}

TLazyStringTree::TLazyStringTree(QWidget* parent, TreeClasses classes)
    : TCustomLazyStringTree(parent, WithOptions<TStringTreeOptions>(std::move(classes))) {}

TStringTreeOptions& TLazyStringTree::TreeOptions() const {
    return static_cast<TStringTreeOptions&>(TCustomLazyStringTree::TreeOptions());
}

}  // namespace reelpost::tree
