#include <QLocale>

#include "tree/lazy_string_tree.h"
#include "tree/transfer/clipboard_text.h"
#include "tree/transfer/export_table.h"

namespace reelpost::tree {

namespace {

/// Where the comma separates decimals, spreadsheets expect a semicolon between fields.
char ListSeparator() { return QLocale().decimalPoint() == ',' ? ';' : ','; }

}  // namespace

std::string TCustomLazyStringTree::ExportText(TExportSource source, char separator) {
    return ToSeparatedText({*this, source}, separator);
}

std::u16string TCustomLazyStringTree::ExportUnicodeText(TExportSource source, char16_t separator) {
    return ToSeparatedText({*this, source}, separator);
}

std::string TCustomLazyStringTree::ExportHtml(TExportSource source, std::u16string_view caption) {
    return ToHtml({*this, source}, caption);
}

std::string TCustomLazyStringTree::ExportRtf(TExportSource source) { return ToRtf({*this, source}); }

std::optional<Bytes> TCustomLazyStringTree::ContentForClipboard(TClipboardFormat format, TExportSource source) {
    if (format == kPlainTextFormat) return TextBlock(ExportText(source, '\t'));
    if (format == kUnicodeTextFormat) return TextBlock(ExportUnicodeText(source, u'\t'));
    if (format == CsvClipboardFormat()) return TextBlock(ExportText(source, ListSeparator()));
    if (format == RtfClipboardFormat() || format == RtfNoObjectsClipboardFormat()) return TextBlock(ExportRtf(source));
    if (format != HtmlClipboardFormat()) return std::nullopt;
    std::string html = ExportHtml(source);
    WrapHtmlFragment(html);
    return TextBlock(html);
}

TransferResult TCustomLazyStringTree::RenderDataForFormat(const TFormatEtc& format, TStgMedium& medium,
                                                          bool for_clipboard) {
    const TransferResult result = TBaseLazyTree::RenderDataForFormat(format, medium, for_clipboard);
    if (result == TransferResult::kOk) return result;
    try {
        std::optional<Bytes> block = ContentForClipboard(format.Format, for_clipboard ? esCutCopySet : esSelected);
        if (!block) return result;
        medium = TStgMedium::Of(std::move(*block));
        return TransferResult::kOk;
    } catch (...) {
        return TransferResult::kFailed;
    }
}

}  // namespace reelpost::tree
