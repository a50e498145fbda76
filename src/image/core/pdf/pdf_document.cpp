#include "image/core/pdf/pdf_document.h"

namespace reelpost::image {
namespace {

PDFDictionaryPtr AddDictionary(PDFObjectList& objects, std::string type) {
    auto dictionary = std::make_shared<TRasterPDFDictionaryObject>();
    dictionary->Add("Type", PDFName(std::move(type)));
    AddPDFObject(objects, dictionary);
    return dictionary;
}

}  // namespace

int AddPDFObject(PDFObjectList& objects, PDFObjectPtr object) {
    objects.push_back(std::move(object));
    return objects.back()->Number = objects.size();
}

PDFDictionaryPtr CreatePDFCatalog(PDFObjectList& objects) { return AddDictionary(objects, "Catalog"); }

PDFDictionaryPtr CreatePDFPage(PDFObjectList& objects, PDFPageList& pages, const TRasterPDFDictionaryObject* resources,
                               int contents_number, PDFObjectPtr media_box) {
    PDFDictionaryPtr page = AddDictionary(objects, "Page");
    if (resources) page->Add("Resources", PDFRef(resources->Number));
    page->Add("MediaBox", std::move(media_box));
    page->Add("Contents", PDFRef(contents_number));
    pages.push_back(page);
    return page;
}

PDFDictionaryPtr CreatePDFPages(PDFObjectList& objects, const PDFPageList& pages) {
    auto* catalog = objects.empty() ? nullptr : dynamic_cast<TRasterPDFDictionaryObject*>(objects.front().get());
    if (!catalog) throw EInvalidOperation("A PDF document starts with its catalog");

    PDFDictionaryPtr tree = AddDictionary(objects, "Pages");
    std::vector<PDFObjectPtr> kids;
    for (const PDFDictionaryPtr& page : pages) {
        kids.push_back(PDFRef(page->Number));
        page->Add("Parent", PDFRef(tree->Number));
    }
    tree->Add("Kids", PDFArray(std::move(kids)));
    tree->Add("Count", PDFNumber(pages.size()));
    catalog->Add("Pages", PDFRef(tree->Number));
    return tree;
}

void WritePDFText(TStream& stream, std::string_view text) { stream.WriteText(text); }

void WritePDFLine(TStream& stream, std::string_view text) {
    WritePDFText(stream, text);
    WritePDFText(stream, "\n");
}

std::string PadLeftText(std::string text, size_t length, char fill) {
    if (text.size() < length) text.insert(0, length - text.size(), fill);
    return text;
}

void WritePDFHeader(TStream& stream) {
    WritePDFLine(stream, "%PDF-1.4");
    // High bytes near the start make transfer programs treat the file as binary.
    WritePDFLine(stream, "%\xC8\xD2\xF0\xFE");
}

void WritePDFObjects(TStream& stream, const PDFObjectList& objects) {
    for (const PDFObjectPtr& object : objects) {
        const int64_t start = stream.Position();
        WritePDFLine(stream, std::to_string(object->Number) + " 0 obj");
        object->Write(stream);
        WritePDFLine(stream, "\nendobj");
        object->Offset = start;
    }
}

void WritePDFXrefAndTrailer(TStream& stream, const PDFObjectList& objects, const TRasterPDFDictionaryObject& info) {
    const int64_t start = stream.Position();
    const std::string size = std::to_string(objects.size() + 1);
    WritePDFLine(stream, "xref");
    WritePDFLine(stream, "0 " + size);
    // The trailing blanks bring each entry to its fixed twenty bytes.
    WritePDFLine(stream, "0000000000 65535 f ");
    for (const PDFObjectPtr& object : objects) {
        WritePDFLine(stream, PadLeftText(std::to_string(object->Offset), 10, '0') + " 00000 n ");
    }
    WritePDFLine(stream, "trailer");
    WritePDFLine(stream, "<< /Size " + size);
    WritePDFLine(stream, "/Root 1 0 R");
    WritePDFLine(stream, "/Info " + std::to_string(info.Number) + " 0 R");
    WritePDFLine(stream, ">>");
    WritePDFLine(stream, "startxref");
    WritePDFLine(stream, std::to_string(start));
    WritePDFLine(stream, "%%EOF");
}

}  // namespace reelpost::image
