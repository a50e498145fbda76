#pragma once

#include <memory>

#include "image/codecs/params/io_params.h"
#include "image/core/progress.h"
#include "platform/base/memory_stream.h"

// PostScript Language Level 2 documents that follow the Document Structuring Conventions: a page for each image,
// scaled to fit from the top left corner, its data run-length, fax or JPEG coded and wrapped in ASCII85.

namespace reelpost::image {

/// Where a document's page count stands and where its next page goes.
struct TPSDocumentState {
    int64_t PagesLinePosition = 0;
    int64_t NextPagePosition = 0;
    /// Set by a short write anywhere in the document.
    std::shared_ptr<std::atomic<bool>> Aborting;
};

/// Writes the header, with no pages yet, and the prolog.
std::unique_ptr<TPSDocumentState> CreatePSStream(TStream& stream, TIOParamsVals& params,
                                                 std::shared_ptr<std::atomic<bool>> aborting = nullptr);
/// Images other than `ra1g` and `ra24RGB` are written from a colour copy.
void AddPSPage(TPSDocumentState& state, TStream& stream, const TRasterBitmap& bitmap, TProgressRecord& progress,
               TIOParamsVals& params);
/// Writes the trailer. Nothing for no state.
void ClosePSStream(std::unique_ptr<TPSDocumentState> state, TStream& stream);
/// A document of one page. A short write sets the abort flag.
void WritePSStream(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress);

/// `bitmap` is `ra1g` or `ra24RGB`.
void WritePSPage(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, int paper_height, int paper_width,
                 int page_number, TProgressRecord& progress);
/// Answers the number of ASCII85 characters written, without line ends and end markers.
size_t EncodePSImageData(TMemoryStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params,
                         TProgressRecord& progress);

/// The decimal text with blanks after it up to `length` characters.
std::string IntToStrPadded(int64_t value, size_t length);

}  // namespace reelpost::image
