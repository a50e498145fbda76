#include "image/codecs/common/codec_streams.h"
#include "image/codecs/common/page_image.h"
#include "image/codecs/jpeg/jpeg.h"
#include "image/codecs/pdf/pdf.h"
#include "image/core/pixels/channels.h"
#include "image/core/support/placement.h"
#include "image/core/support/postscript_encodings.h"
#include "platform/base/memory_stream.h"
#include "platform/base/scope_exit.h"

namespace reelpost::image {
namespace {

void AddSampleKeys(TRasterPDFDictionaryObject& keys, const char* color_space, int bits) {
    // Built from a literal in place, GCC 12 takes this key's copy for a write past its end.
    static const std::string kBitsKey = "BitsPerComponent";
    keys.Add("ColorSpace", PDFName(color_space));
    keys.Add(kBitsKey, PDFNumber(bits));
}

/// A page's image stream, without its type, subtype and size yet.
std::shared_ptr<TRasterPDFStreamObject> OneBitImage(const TRasterBitmap& image, TIOParamsVals& params,
                                                    TProgressRecord& progress) {
    auto stream = std::make_shared<TRasterPDFStreamObject>();
    TRasterPDFDictionaryObject& keys = stream->Dictionary;
    if (params.PDFCompression == pdJPEG) params.PDFCompression = pdG3Fax;
    const size_t row_bytes = (size_t(image.Width()) + 7) / 8;
    const auto rows = [&] {
        Bytes bytes;
        bytes.reserve(row_bytes * image.Height());
        for (int y = 0; y < image.Height(); ++y)
            bytes.insert(bytes.end(), image.RowPointer(y), image.RowPointer(y) + row_bytes);
        return bytes;
    };
    switch (params.PDFCompression) {
        case pdRunLength:
            stream->Data = RunLengthEncode(rows());
            keys.Add("Filter", PDFArray({PDFName("RunLengthDecode")}));
            break;
        case pdG4Fax:
        case pdG3Fax: {
            const bool group4 = params.PDFCompression == pdG4Fax;
            stream->Data = FaxCodedRows(image, group4, progress);
            keys.Add("Filter", PDFName("CCITTFaxDecode"));
            auto decode = std::make_shared<TRasterPDFDictionaryObject>();
            decode->Add("K", PDFNumber(group4 ? -1 : 1));
            decode->Add("BlackIs1", PDFBoolean(true));
            decode->Add("Columns", PDFNumber(image.Width()));
            decode->Add("Rows", PDFNumber(image.Height()));
            for (const char* key : {"EndOfLine", "Uncompressed", "EncodedByteAlign", "EndOfBlock"})
                decode->Add(key, PDFBoolean(std::string_view(key) == "Uncompressed"));
            keys.Add("DecodeParms", decode);
            break;
        }
        case pdLZW: {
            TMemoryStream coded;
            const auto encoder = params.TIFFLZWCompressor(coded);
            for (int y = 0; y < image.Height(); ++y) encoder->WriteRow({image.RowPointer(y), row_bytes});
            encoder->Finish();
            stream->Data = coded.Take();
            keys.Add("Filter", PDFName("LZWDecode"));
            break;
        }
        default: stream->Data = rows(); break;
    }
    AddSampleKeys(keys, "DeviceGray", 1);
    return stream;
}

std::shared_ptr<TRasterPDFStreamObject> ColorImage(const TRasterBitmap& image, TIOParamsVals& params,
                                                   TProgressRecord& progress) {
    auto stream = std::make_shared<TRasterPDFStreamObject>();
    TRasterPDFDictionaryObject& keys = stream->Dictionary;
    const size_t row_bytes = size_t(image.Width()) * 3;
    Bytes rgb(row_bytes);
    const auto rgb_row = [&](int y) {
        CopySwapRB24(rgb.data(), image.RowPointer(y), image.Width());
        return ByteSpan(rgb);
    };
    bool grey = false;
    if (params.PDFCompression == pdLZW) {
        TMemoryStream coded;
        const auto encoder = params.TIFFLZWCompressor(coded);
        for (int y = 0; y < image.Height(); ++y) encoder->WriteRow(rgb_row(y));
        encoder->Finish();
        stream->Data = coded.Take();
        keys.Add("Filter", PDFName("LZWDecode"));
    } else if (params.PDFCompression == pdJPEG) {
        TMemoryStream jpeg;
        const TJPEGColorSpace wanted = params.JPEGColorSpace;
        const ScopeExit restore([&] { params.JPEGColorSpace = wanted; });
        // The page declares grey or three components, nothing else.
        params.JPEGColorSpace = PageJpegColorSpace(wanted, /*grey_allowed=*/true);
        grey = params.JPEGColorSpace == jcGray;
        WriteJpegStream(jpeg, image, params, progress);
        stream->Data = jpeg.Take();
        keys.Add("Filter", PDFName("DCTDecode"));
    } else {
        stream->Data.reserve(row_bytes * image.Height());
        for (int y = 0; y < image.Height(); ++y) {
            const ByteSpan row = rgb_row(y);
            stream->Data.insert(stream->Data.end(), row.begin(), row.end());
        }
    }
    AddSampleKeys(keys, grey ? "DeviceGray" : "DeviceRGB", 8);
    return stream;
}

/// "D:yyyymmddhhmmss".
std::string CreationDate(const std::tm& time) {
    char text[64];
    std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d", time.tm_year + 1900, time.tm_mon + 1, time.tm_mday,
                  time.tm_hour, time.tm_min, time.tm_sec);
    return text;
}

}  // namespace

std::unique_ptr<TPDFDocumentState> CreatePDFDocument() {
    auto state = std::make_unique<TPDFDocumentState>();
    state->Catalog = CreatePDFCatalog(state->Objects);
    state->Resources = std::make_shared<TRasterPDFDictionaryObject>();
    state->Resources->Add("ProcSet", PDFArray({PDFName("PDF"), PDFName("ImageB")}));
    state->XObjects = std::make_shared<TRasterPDFDictionaryObject>();
    state->Resources->Add("XObject", state->XObjects);
    AddPDFObject(state->Objects, state->Resources);
    return state;
}

void AddPDFPage(TPDFDocumentState& state, const TRasterBitmap& bitmap, TIOParamsVals& params,
                TProgressRecord& progress) {
    std::optional<TRasterBitmap> copy;
    const TRasterBitmap& image = PageImage(bitmap, copy);
    const bool one_bit = image.PixelFormat() == ra1g;
    params.BitsPerSample = one_bit ? 1 : 8;
    params.SamplesPerPixel = one_bit ? 1 : 3;
    const std::shared_ptr<TRasterPDFStreamObject> xobject =
        one_bit ? OneBitImage(image, params, progress) : ColorImage(image, params, progress);
    xobject->Dictionary.Insert(0, "Type", PDFName("XObject"));
    xobject->Dictionary.Insert(1, "Subtype", PDFName("Image"));
    xobject->Dictionary.Add("Width", PDFNumber(image.Width()));
    xobject->Dictionary.Add("Height", PDFNumber(image.Height()));
    const int image_number = AddPDFObject(state.Objects, xobject);
    state.Images.push_back(xobject);

    const int width = params.PDFPaperWidth, height = params.PDFPaperHeight;
    TSize fitted{1, 1};
    FitSizeKeepAspect(image.Size(), {width, height}, fitted);
    const size_t k = state.Images.size();
    const std::string content = "q\n" + std::to_string(fitted.Width) + " 0 0 " + std::to_string(fitted.Height) + " 0 " +
                                std::to_string(height - fitted.Height) + " cm\n/lm" + std::to_string(k) + " Do\nQ";
    auto contents = std::make_shared<TRasterPDFStreamObject>(Bytes(AsBytes(content).begin(), AsBytes(content).end()));
    const int contents_number = AddPDFObject(state.Objects, contents);
    state.Contents.push_back(contents);

    state.XObjects->Add("lm" + std::to_string(k), PDFRef(image_number));
    CreatePDFPage(state.Objects, state.Pages, state.Resources.get(), contents_number,
                  PDFArray({PDFNumber(0), PDFNumber(0), PDFNumber(width), PDFNumber(height)}));
}

void ClosePDFStream(std::unique_ptr<TPDFDocumentState> state, TStream& stream, TIOParamsVals& params,
                    std::atomic<bool>* aborting) {
    if (!state) return;
    CreatePDFPages(state->Objects, state->Pages);
    auto info = std::make_shared<TRasterPDFDictionaryObject>();
    const std::pair<const char*, const std::string*> strings[] = {
        {"Title", &params.PDFTitle},       {"Author", &params.PDFAuthor},   {"Subject", &params.PDFSubject},
        {"Keywords", &params.PDFKeywords}, {"Creator", &params.PDFCreator}, {"Producer", &params.PDFProducer},
    };
    for (const auto& [key, text] : strings)
        if (!text->empty()) info->Add(key, PDFString(*text));
    info->Add("CreationDate", PDFString(CreationDate(LocalTimeNow())));
    AddPDFObject(state->Objects, info);
    std::atomic<bool> unwatched = false;
    AbortOnShortWrite out(stream, aborting ? *aborting : unwatched);
    WritePDFHeader(out);
    WritePDFObjects(out, state->Objects);
    WritePDFXrefAndTrailer(out, state->Objects, *info);
}

void WritePDFStream(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress) {
    std::unique_ptr<TPDFDocumentState> state = CreatePDFDocument();
    AddPDFPage(*state, bitmap, params, progress);
    ClosePDFStream(std::move(state), stream, params, progress.Aborting.get());
}

}  // namespace reelpost::image
