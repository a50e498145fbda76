#include "tree/transfer/mime_bridge.h"

#include <QPointer>
#include <QUrl>

#include "platform/base/text.h"
#include "tree/transfer/clipboard_text.h"

namespace reelpost::tree {

namespace {

/// For a format whose name is no MIME type; the name follows.
constexpr QLatin1String kNamedTypePrefix("application/x-reelpost-format-");

Bytes Unchanged(ByteSpan bytes) { return {bytes.begin(), bytes.end()}; }

Bytes FromTextBlock(ByteSpan block) { return Unchanged(AsBytes(TextOfBlock(block))); }
Bytes ToTextBlock(ByteSpan text) { return TextBlock(AsText(text)); }

Bytes FromWideBlock(ByteSpan block) { return Unchanged(AsBytes(ToUtf8(WideTextOfBlock(block)))); }
Bytes ToWideBlock(ByteSpan text) { return TextBlock(ToUtf16(AsText(text))); }

Bytes FromHtmlBlock(ByteSpan block) { return Unchanged(AsBytes(WithoutHtmlDescription(TextOfBlock(block)))); }
Bytes ToHtmlBlock(ByteSpan text) {
    std::string html(AsText(text));
    WrapHtmlFragment(html);
    return TextBlock(html);
}

struct Translation {
    TClipboardFormat format;
    QString type;
    Bytes (*to_desktop)(ByteSpan) = Unchanged;
    Bytes (*from_desktop)(ByteSpan) = Unchanged;
};

std::vector<Translation> StandardTranslations() {
    return {{TreeDataFormat(), "application/x-reelpost-tree-data"},
            {TreeReferenceFormat(), "application/x-reelpost-tree-reference"},
            {HtmlClipboardFormat(), "text/html", FromHtmlBlock, ToHtmlBlock},
            {RtfNoObjectsClipboardFormat(), "text/rtf", FromTextBlock, ToTextBlock},
            {RtfClipboardFormat(), "text/rtf", FromTextBlock, ToTextBlock},
            {CsvClipboardFormat(), "text/csv", FromTextBlock, ToTextBlock},
            {kUnicodeTextFormat, "text/plain", FromWideBlock, ToWideBlock},
            {kPlainTextFormat, "text/plain", FromTextBlock, ToTextBlock}};
}

Translation TranslationOf(TClipboardFormat format) {
    for (const Translation& translation : StandardTranslations()) {
        if (translation.format == format) return translation;
    }
    const QString name = QString::fromStdString(ClipboardFormatName(format));
    return {format, name.contains('/') ? name : kNamedTypePrefix + QUrl::toPercentEncoding(name)};
}

std::vector<Translation> TranslationsOf(const QString& type) {
    std::vector<Translation> found = StandardTranslations();
    std::erase_if(found, [&](const Translation& translation) { return translation.type != type; });
    if (!found.empty()) return found;
    const QString name = type.startsWith(kNamedTypePrefix)
                             ? QUrl::fromPercentEncoding(type.mid(kNamedTypePrefix.size()).toUtf8())
                             : type;
    const TClipboardFormat format = RegisterClipboardFormat(name.toStdString());
    if (format == 0) return {};
    return {{format, type}};
}

TFormatEtcArray OffersOf(const IDataObject& data) {
    TFormatEtcArray offers = data.OfferedFormats();
    offers.push_back({.Format = TreeReferenceFormat()});
    return offers;
}

class ForeignDataObject : public IDataObject {
public:
    explicit ForeignDataObject(const QMimeData& mime) : mime_(&mime) {
        for (const QString& type : mime.formats()) {
            for (const Translation& translation : TranslationsOf(type)) {
                translations_.push_back(translation);
                if (translation.format != TreeReferenceFormat()) formats_.push_back({.Format = translation.format});
            }
        }
    }

    TransferResult GetData(const TFormatEtc& request, TStgMedium& medium) override {
        medium = {};
        const auto translation = std::ranges::find(translations_, request.Format, &Translation::format);
        if (translation == translations_.end()) return TransferResult::kWrongFormat;
        const TransferResult offered = Compare({.Format = request.Format}, request);
        if (offered != TransferResult::kOk) return offered;
        if (!mime_) return TransferResult::kFailed;
        const QByteArray bytes = mime_->data(translation->type);
        medium = TStgMedium::Of(translation->from_desktop(AsBytes({bytes.data(), size_t(bytes.size())})));
        return TransferResult::kOk;
    }

private:
    QPointer<const QMimeData> mime_;
    std::vector<Translation> translations_;
};

}  // namespace

QStringList DataObjectMime::formats() const {
    QStringList types;
    for (const TFormatEtc& offer : OffersOf(*data_)) types += TranslationOf(offer.Format).type;
    types.removeDuplicates();
    return types;
}

QVariant DataObjectMime::retrieveData(const QString& type, QMetaType) const {
    // Rendering runs the application's handlers, which may replace the clipboard and so end this object.
    const std::shared_ptr<IDataObject> data = data_;
    for (const TFormatEtc& offer : OffersOf(*data)) {
        const Translation translation = TranslationOf(offer.Format);
        TStgMedium medium;
        if (translation.type != type || data->GetData(offer, medium) != TransferResult::kOk) continue;
        Bytes bytes = translation.to_desktop(ContentOf(medium));
        if (offer.Format == TreeDataFormat() && medium.Stream) bytes = WithByteCount(bytes);
        return QByteArray(AsText(bytes).data(), bytes.size());
    }
    return {};
}

std::shared_ptr<IDataObject> DataObjectOf(const QMimeData& mime) {
    if (const auto* own = dynamic_cast<const DataObjectMime*>(&mime)) return own->DataObject();
    return std::make_shared<ForeignDataObject>(mime);
}

}  // namespace reelpost::tree
