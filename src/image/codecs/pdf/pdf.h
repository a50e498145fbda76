#pragma once

#include <memory>

#include "image/codecs/params/io_params.h"
#include "image/core/pdf/pdf_document.h"
#include "image/core/progress.h"

// PDF 1.4 documents: a page for each image, which is scaled to fit from the top left corner, and an info dictionary.
// The document is kept as objects and written when it is closed.

namespace reelpost::image {

struct TPDFDocumentState {
    PDFObjectList Objects;
    PDFPageList Pages;
    std::vector<std::shared_ptr<TRasterPDFStreamObject>> Images, Contents;
    PDFDictionaryPtr Resources, XObjects, Catalog;
};

std::unique_ptr<TPDFDocumentState> CreatePDFDocument();
/// Images other than `ra1g` and `ra24RGB` are written from a colour copy.
void AddPDFPage(TPDFDocumentState& state, const TRasterBitmap& bitmap, TIOParamsVals& params,
                TProgressRecord& progress);
/// Writes the whole document at the stream's position. Nothing for no state. A short write sets `aborting`.
void ClosePDFStream(std::unique_ptr<TPDFDocumentState> state, TStream& stream, TIOParamsVals& params,
                    std::atomic<bool>* aborting = nullptr);
/// A document of one page. A short write sets the abort flag.
void WritePDFStream(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress);

}  // namespace reelpost::image
