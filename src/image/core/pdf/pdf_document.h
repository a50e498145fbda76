#pragma once

#include "image/core/pdf/pdf_objects.h"

// A document is built from the catalog, then each page's objects, then the page tree. It is written as header,
// objects, and cross-reference table with trailer, from the start of a stream.

namespace reelpost::image {

/// A document's numbered objects, in the order of their numbers.
using PDFObjectList = std::vector<PDFObjectPtr>;
using PDFDictionaryPtr = std::shared_ptr<TRasterPDFDictionaryObject>;
using PDFPageList = std::vector<PDFDictionaryPtr>;

/// Gives the object the next number, from 1, and answers it.
int AddPDFObject(PDFObjectList& objects, PDFObjectPtr object);

/// Must be the first object.
PDFDictionaryPtr CreatePDFCatalog(PDFObjectList& objects);
/// `resources` is numbered already, or null.
PDFDictionaryPtr CreatePDFPage(PDFObjectList& objects, PDFPageList& pages, const TRasterPDFDictionaryObject* resources,
                               int contents_number, PDFObjectPtr media_box);
/// The page tree, linked with the pages and the catalog. Throws `EInvalidOperation` without a catalog.
PDFDictionaryPtr CreatePDFPages(PDFObjectList& objects, const PDFPageList& pages);

void WritePDFHeader(TStream& stream);
void WritePDFObjects(TStream& stream, const PDFObjectList& objects);
/// `info` is one of the objects.
void WritePDFXrefAndTrailer(TStream& stream, const PDFObjectList& objects, const TRasterPDFDictionaryObject& info);

void WritePDFText(TStream& stream, std::string_view text);
/// Ends with a line feed.
void WritePDFLine(TStream& stream, std::string_view text);

/// Puts `fill` in front of `text` until it is `length` long. A longer text stays as it is.
std::string PadLeftText(std::string text, size_t length, char fill);

}  // namespace reelpost::image
