#pragma once

#include "tree/base_lazy_tree.h"

namespace reelpost::tree {

/// A cell's own text, and one that follows it and cannot be edited.
enum TStringTreeTextType { ttNormal, ttStatic };

/// May change the canvas's font; a solid brush puts the text on the brush's colour.
using TTreePaintText = TreeEvent<TCanvas&, PLazyNode, TColumnIndex, TStringTreeTextType>;
using TStringTreeGetTextEvent = TreeEvent<PLazyNode, TColumnIndex, TStringTreeTextType, std::u16string&>;
using TStringTreeGetHintEvent = TreeEvent<PLazyNode, TColumnIndex, TTreeTooltipLineBreakStyle&, std::u16string&>;
using TStringTreeNewTextEvent = TreeEvent<PLazyNode, TColumnIndex, const std::u16string&>;
using TStringTreeShortenStringEvent = TreeEvent<TCanvas&, PLazyNode, TColumnIndex, const std::u16string&, int /*width*/,
                                                std::u16string& /*result*/, bool& /*done*/>;

/// A tree that shows text. It keeps none: every cell's is asked for when it is needed.
class TCustomLazyStringTree : public TBaseLazyTree {
public:
    explicit TCustomLazyStringTree(QWidget* parent = nullptr, TreeClasses classes = {});

    std::u16string CellText(PLazyNode node, TColumnIndex column);
    /// Tells the application the new text, and repaints the node.
    void SetCellText(PLazyNode node, TColumnIndex column, const std::u16string& text);

    /// What a cell shows when the application names no text.
    const std::u16string& DefaultText() const { return default_text_; }
    void SetDefaultText(std::u16string text);

    TCustomStringTreeOptions& TreeOptions() const;
    using TBaseLazyTree::HasOption;
    bool HasOption(TTreeStringOption option) const { return TreeOptions().StringOptions().Has(option); }

    /// The height of `text`, or without one of the cell's own, when it is wrapped in the canvas's font.
    virtual int MultilineTextHeight(TCanvas& canvas, PLazyNode node, std::u16string text, TColumnIndex column);

    CellTextInfo GetCellTextInfo(PLazyNode node, TColumnIndex column) override;
    int MeasureNodeWidth(PLazyNode node, TColumnIndex column, TCanvas* canvas) override;
    TRect RepaintNode(PLazyNode node) override;
    void ReinitializeNode(PLazyNode node, bool recursive) override;
    void DefineProperties(TFiler& filer) override;

    /// The nodes as a table of the visible columns. 8-bit text is UTF-8.
    std::string ExportText(TExportSource source, char separator);
    std::u16string ExportUnicodeText(TExportSource source, char16_t separator);
    std::string ExportHtml(TExportSource source, std::u16string_view caption = {});
    std::string ExportRtf(TExportSource source);
    /// One of these with its terminator, as the format's block of memory; nothing for a format that is no text.
    std::optional<Bytes> ContentForClipboard(TClipboardFormat format, TExportSource source);

    TStringTreeGetTextEvent OnGetText;
    TStringTreeNewTextEvent OnNewText;
    TTreePaintText OnPaintText;
    TStringTreeGetHintEvent OnGetHint;
    TStringTreeShortenStringEvent OnShortenString;

protected:
    virtual void DoGetText(PLazyNode node, TColumnIndex column, TStringTreeTextType type, std::u16string& text);
    virtual void DoNewText(PLazyNode node, TColumnIndex column, const std::u16string& text);
    virtual void DoPaintText(PLazyNode node, TCanvas& canvas, TColumnIndex column, TStringTreeTextType type);
    /// An `ellipsis_width` of 0 is measured.
    virtual std::u16string DoShortenString(TCanvas& canvas, PLazyNode node, TColumnIndex column,
                                           const std::u16string& text, int width, int ellipsis_width);
    virtual void DrawCellText(const TTreePaintRecord& record, const std::u16string& text, const TRect& rect,
                              TTextFlags flags);
    /// The width of a text in the cell's font and with its margins, and the bare width in the canvas's font.
    virtual int CellTextWidth(TCanvas& canvas, PLazyNode node, const std::u16string& text, TColumnIndex column);
    virtual int MeasureTextWidth(TCanvas& canvas, PLazyNode node, const std::u16string& text, TColumnIndex column);

    void PaintNodeContent(TTreePaintRecord& record) override;
    void AdjustCellSpan(TTreePaintRecord& record, TColumnIndex& next_non_empty) override;
    bool DoGetCellIsEmpty(PLazyNode node, TColumnIndex column) override;
    int DoIncrementalSearch(PLazyNode node, const std::u16string& text) override;
    std::u16string GetNodeHintText(PLazyNode node, TColumnIndex column, TTreeTooltipLineBreakStyle& style) override;
    std::u16string GetNodeTooltipText(PLazyNode node, TColumnIndex column, TTreeTooltipLineBreakStyle& style) override;
    std::shared_ptr<ITreeEditLink> DoCreateEditor(PLazyNode node, TColumnIndex column) override;
    void HandleMainColumnChange() override;
    void FontChanged() override;
    TransferResult RenderDataForFormat(const TFormatEtc& format, TStgMedium& medium, bool for_clipboard) override;
    bool ReadNodeChunk(TStream& stream, int version, PLazyNode node, int type, int size) override;
    void WriteNodeChunks(TStream& stream, PLazyNode node) override;

private:
    friend class CellTextPainter;
    friend class ExportTable;

    static constexpr std::u16string_view kDefaultText = u"Node";

    /// The width of the node's text in the main column, 0 until it is measured.
    int32_t& CachedWidth(PLazyNode node) const;
    void ForgetAllWidths();
    void MeasureFont();

    std::u16string default_text_{kDefaultText};
    size_t width_offset_;
    TFont font_;
    int ellipsis_width_ = 0;
};

class TLazyStringTree : public TCustomLazyStringTree {
public:
    explicit TLazyStringTree(QWidget* parent = nullptr, TreeClasses classes = {});

    TStringTreeOptions& TreeOptions() const;
};

}  // namespace reelpost::tree
