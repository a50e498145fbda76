#include <array>

#include "image/codecs/common/codec_streams.h"
#include "image/codecs/common/page_image.h"
#include "image/codecs/jpeg/jpeg.h"
#include "image/codecs/postscript/postscript.h"
#include "image/core/support/placement.h"
#include "image/core/support/postscript_encodings.h"
#include "image/core/support/stream_io.h"
#include "platform/base/number_text.h"
#include "platform/base/scope_exit.h"

namespace reelpost::image {
namespace {

constexpr std::string_view kCreator = "Tessavine Reelpost";
constexpr size_t kPageCountWidth = 6;
constexpr std::string_view kPagesLine = "%%Pages: ";

/// "ddd mmm dd hh:nn:ss yyyy".
std::string CreationDate(const std::tm& time) {
    constexpr std::array<const char*, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %04d", kDays[time.tm_wday % 7],
                  kMonths[time.tm_mon % 12], time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec, time.tm_year + 1900);
    return text;
}

/// A line break in the title would end the comment and start PostScript code.
std::string CommentText(std::string text) {
    for (char& c : text)
        if (uint8_t(c) < 0x20 || c == 0x7F) c = ' ';
    return text;
}

enum class PageCoding { RunLength, Group4, Group3, Jpeg };

/// Fax coding is for 1-bit images only, JPEG for colour images only; anything else is run-length.
PageCoding CodingOf(const TRasterBitmap& image, const TIOParamsVals& params) {
    if (image.PixelFormat() == ra1g) {
        if (params.PSCompression == psG4Fax) return PageCoding::Group4;
        if (params.PSCompression == psG3Fax) return PageCoding::Group3;
        return PageCoding::RunLength;
    }
    return params.PSCompression == psJPEG ? PageCoding::Jpeg : PageCoding::RunLength;
}

void WriteAscii85(TMemoryStream& out, ByteSpan bytes, size_t& characters) {
    out.WriteText(Ascii85EncodeBuffer(bytes, &characters));
}

void WriteHeader(TStream& out, TIOParamsVals& params, TPSDocumentState& state) {
    WriteLineCRLF(out, "%!PS-Adobe-3.0");
    WriteLineCRLF(out, "%%Creator: " + std::string(kCreator));
    WriteLineCRLF(out, "%%Title: " + CommentText(params.PSTitle));
    WriteLineCRLF(out, "%%CreationDate: " + CreationDate(LocalTimeNow()));
    WriteLineCRLF(out, "%%DocumentData: Clean7Bit");
    WriteLineCRLF(out, "%%LanguageLevel: 2");
    state.PagesLinePosition = out.Position();
    WriteLineCRLF(out, std::string(kPagesLine) + IntToStrPadded(0, kPageCountWidth));
    WriteLineCRLF(out, "%%BoundingBox: 0 0 " + std::to_string(params.PSPaperWidth - 1) + " " +
                           std::to_string(params.PSPaperHeight - 1));
    WriteLineCRLF(out, "%%EndComments");
    WriteLineCRLF(out, "%%BeginProlog");
    WriteLineCRLF(out, "10 dict begin");
    WriteLineCRLF(out, "%%EndProlog");
    state.NextPagePosition = out.Position();
}

/// The count on the "%%Pages:" line, where characters 10 to 14 hold it.
int ReadPageCount(TStream& stream, const TPSDocumentState& state) {
    stream.SetPosition(state.PagesLinePosition);
    char line[15] = {};
    const size_t read = stream.Read(line, sizeof line);
    const std::string_view count = std::string_view(line, read).substr(std::min<size_t>(read, 9), 5);
    const size_t start = count.find_first_not_of(' '), end = count.find_last_not_of(' ');
    if (start == std::string_view::npos) return 1;
    return TryStrToInt(count.substr(start, end - start + 1)).value_or(1);
}

}  // namespace

std::string IntToStrPadded(int64_t value, size_t length) {
    std::string text = std::to_string(value);
    if (text.size() < length) text.append(length - text.size(), ' ');
    return text;
}

std::unique_ptr<TPSDocumentState> CreatePSStream(TStream& stream, TIOParamsVals& params,
                                                 std::shared_ptr<std::atomic<bool>> aborting) {
    auto state = std::make_unique<TPSDocumentState>();
    state->Aborting = aborting ? std::move(aborting) : std::make_shared<std::atomic<bool>>(false);
    AbortOnShortWrite out(stream, *state->Aborting);
    WriteHeader(out, params, *state);
    return state;
}

void AddPSPage(TPSDocumentState& state, TStream& stream, const TRasterBitmap& bitmap, TProgressRecord& progress,
               TIOParamsVals& params) {
    AbortOnShortWrite out(stream, *progress.Aborting);
    const int count = ReadPageCount(out, state) + 1;
    out.SetPosition(state.PagesLinePosition);
    out.WriteText(std::string(kPagesLine) + IntToStrPadded(count, kPageCountWidth));
    out.SetPosition(state.NextPagePosition);
    std::optional<TRasterBitmap> copy;
    WritePSPage(out, PageImage(bitmap, copy), params, params.PSPaperHeight, params.PSPaperWidth, count, progress);
    state.NextPagePosition = out.Position();
    if (progress.Aborted()) *state.Aborting = true;
}

void ClosePSStream(std::unique_ptr<TPSDocumentState> state, TStream& stream) {
    if (!state) return;
    AbortOnShortWrite out(stream, *state->Aborting);
    out.SetPosition(state->NextPagePosition);
    WriteLineCRLF(out, "%%Trailer");
    WriteLineCRLF(out, "end");
    WriteLineCRLF(out, "%%EOF");
}

void WritePSStream(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress) {
    std::unique_ptr<TPSDocumentState> state = CreatePSStream(stream, params, progress.Aborting);
    AddPSPage(*state, stream, bitmap, progress, params);
    ClosePSStream(std::move(state), stream);
}

void WritePSPage(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, int paper_height, int paper_width,
                 int page_number, TProgressRecord& progress) {
    const std::string width = std::to_string(bitmap.Width()), height = std::to_string(bitmap.Height());
    WriteLineCRLF(stream, "%%Page: " + std::to_string(page_number) + " " + std::to_string(page_number));
    WriteLineCRLF(stream, "0 " + std::to_string(paper_height) + " translate");
    TSize fitted{1, 1};
    FitSizeKeepAspect(bitmap.Size(), {paper_width, paper_height}, fitted);
    WriteLineCRLF(stream, std::to_string(fitted.Width) + " -" + std::to_string(fitted.Height) + " scale");
    const bool one_bit = bitmap.PixelFormat() == ra1g;
    params.BitsPerSample = one_bit ? 1 : 8;
    params.SamplesPerPixel = one_bit ? 1 : 3;
    WriteLineCRLF(stream, width + " " + height + " " + std::to_string(params.BitsPerSample));
    WriteLineCRLF(stream, "[ " + width + " 0 0 " + height + " 0 0 ]");

    TMemoryStream data;
    const size_t characters = EncodePSImageData(data, bitmap, params, progress);
    const std::string begin_data = "%%BeginData:      " + std::to_string(characters) + " ASCII Bytes";
    const PageCoding coding = CodingOf(bitmap, params);
    if (!one_bit) {
        if (coding == PageCoding::Jpeg) {
            WriteLineCRLF(stream, "currentfile /ASCII85Decode filter << >> /DCTDecode filter");
            WriteLineCRLF(stream, "false 3");
        } else {
            for (const char* plane : {"rstr", "gstr", "bstr"})
                WriteLineCRLF(stream, "/" + std::string(plane) + " " + width + " string def");
            for (const char* plane : {"rstr", "gstr", "bstr"})
                WriteLineCRLF(stream, "{currentfile /ASCII85Decode filter /RunLengthDecode filter " +
                                          std::string(plane) + " readstring pop}");
            WriteLineCRLF(stream, "true 3");
        }
        WriteLineCRLF(stream, begin_data);
        WriteLineCRLF(stream, "colorimage");
    } else {
        if (coding == PageCoding::RunLength) {
            WriteLineCRLF(stream, "currentfile /ASCII85Decode filter /RunLengthDecode filter");
        } else {
            WriteLineCRLF(stream, std::string("currentfile /ASCII85Decode filter << /K ") +
                                      (coding == PageCoding::Group4 ? "-1" : "1") + " /BlackIs1 true /Columns " +
                                      width + " /Rows " + height +
                                      " /EndOfLine false /Uncompressed true /EncodedByteAlign false /EndOfBlock "
                                      "false >> /CCITTFaxDecode filter");
        }
        WriteLineCRLF(stream, begin_data);
        WriteLineCRLF(stream, "image");
    }
    stream.WriteBytes(data.Data());
    WriteLineCRLF(stream, "%%EndData");
    WriteLineCRLF(stream, "showpage");
}

size_t EncodePSImageData(TMemoryStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params,
                         TProgressRecord& progress) {
    const int height = bitmap.Height(), width = bitmap.Width();
    progress.PercentPerStep = height > 0 ? 100.0 / height : 0;
    const auto report = [&](int row) { progress.Report(Trunc(row * progress.PercentPerStep)); };
    size_t characters = 0;
    switch (CodingOf(bitmap, params)) {
        case PageCoding::Group4:
        case PageCoding::Group3:
            WriteAscii85(stream, FaxCodedRows(bitmap, CodingOf(bitmap, params) == PageCoding::Group4, progress),
                         characters);
            break;
        case PageCoding::Jpeg: {
            TMemoryStream jpeg;
            const TJPEGColorSpace wanted = params.JPEGColorSpace;
            const ScopeExit restore([&] { params.JPEGColorSpace = wanted; });
            // The page declares three components.
            params.JPEGColorSpace = PageJpegColorSpace(wanted, /*grey_allowed=*/false);
            WriteJpegStream(jpeg, bitmap, params, progress);
            WriteAscii85(stream, jpeg.Data(), characters);
            break;
        }
        case PageCoding::RunLength:
            if (bitmap.PixelFormat() == ra1g) {
                const size_t row_bytes = (size_t(width) + 7) / 8;
                Bytes rows;
                rows.reserve(row_bytes * height);
                for (int y = 0; y < height && !progress.Aborted(); ++y) {
                    const uint8_t* row = bitmap.RowPointer(y);
                    rows.insert(rows.end(), row, row + row_bytes);
                    report(y);
                }
                WriteAscii85(stream, RunLengthEncode(rows), characters);
                break;
            }
            Bytes plane(width);
            for (int y = 0; y < height && !progress.Aborted(); ++y) {
                const uint8_t* row = bitmap.RowPointer(y);
                for (int channel : {2, 1, 0}) {
                    for (int x = 0; x < width; ++x) plane[x] = row[3 * x + channel];
                    WriteAscii85(stream, RunLengthEncode(plane), characters);
                }
                report(y);
            }
            break;
    }
    return characters;
}

}  // namespace reelpost::image
