// PostScript and PDF documents, judged by Ghostscript and poppler.
#include "image/codecs/jpeg/jpeg.h"
#include "image/codecs/pdf/pdf.h"
#include "image/codecs/postscript/postscript.h"
#include "made_by_others.h"
#include "support/command.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

using test::OutputOf;
using test::RunCommand;

Bytes WritePS(const TRasterBitmap& image, TIOParamsVals& params) {
    TMemoryStream out;
    TProgressRecord progress;
    WritePSStream(out, image, params, progress);
    EXPECT_FALSE(progress.Aborted());
    return out.Take();
}

Bytes WritePDF(const TRasterBitmap& image, TIOParamsVals& params) {
    TMemoryStream out;
    TProgressRecord progress;
    WritePDFStream(out, image, params, progress);
    EXPECT_FALSE(progress.Aborted());
    return out.Take();
}

/// A page of the image's own size, so that a rendering at 72 dots per inch shows each pixel once.
void FitPage(TIOParamsVals& params, const TRasterBitmap& image) {
    params.PSPaperWidth = params.PDFPaperWidth = image.Width();
    params.PSPaperHeight = params.PDFPaperHeight = image.Height();
}

/// Red, green, blue and opaque alpha of a rendered PNG.
Pixels Rendered(const Path& png) {
    const std::string rgba = OutputOf({"convert-im6", png, "-depth", "8", "rgba:-"});
    return Pixels(AsBytes(rgba).begin(), AsBytes(rgba).end());
}

/// The page as Ghostscript draws it on paper of the image's size. PostScript documents do not say their paper size.
Pixels RenderedByGhostscript(const test::TempFolder& folder, ByteSpan document, const TRasterBitmap& image,
                             const char* extension = "ps") {
    const Path file = folder.Write(std::string("page.") + extension, AsText(document)), png = folder / "gs.png";
    OutputOf({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72", "-dFIXEDMEDIA",
              "-dDEVICEWIDTHPOINTS=" + std::to_string(image.Width()),
              "-dDEVICEHEIGHTPOINTS=" + std::to_string(image.Height()), "-o", png, file});
    return Rendered(png);
}

/// The first image of a PDF as poppler extracts it.
Pixels ExtractedByPoppler(const test::TempFolder& folder, ByteSpan document) {
    const Path file = folder.Write("doc.pdf", AsText(document));
    OutputOf({"pdfimages", "-png", "-f", "1", "-l", "1", file, folder / "image"});
    return Rendered(folder / "image-000.png");
}

std::vector<std::string> Lines(ByteSpan document) {
    std::vector<std::string> lines;
    std::string_view text = AsText(document);
    for (size_t end; (end = text.find("\r\n")) != std::string_view::npos; text.remove_prefix(end + 2))
        lines.emplace_back(text.substr(0, end));
    return lines;
}

bool HasLine(const std::vector<std::string>& lines, std::string_view line) {
    return std::ranges::find(lines, line) != lines.end();
}

/// The JPEG that our writer makes of the image, as ImageMagick decodes it.
Pixels JpegOf(const TRasterBitmap& image) {
    TMemoryStream jpeg;
    TIOParamsVals params;
    TProgressRecord progress;
    WriteJpegStream(jpeg, image, params, progress);
    return JudgedPixels("jpeg", jpeg.Data());
}

TEST(PostScript, GhostscriptRendersEveryCodingTheRightWayRound) {
    const test::TempFolder folder;
    struct Case {
        const char* name;
        TRasterPixelFormat format;
        TPSCompression compression;
    };
    const Case cases[] = {
        {"1 bit, runs", ra1g, psRunLength},
        {"1 bit, group 4", ra1g, psG4Fax},
        {"1 bit, group 3", ra1g, psG3Fax},
        {"colour, runs", ra24RGB, psRunLength},
        {"colour given fax, runs", ra24RGB, psG4Fax},
        {"grey as colour", ra8g, psRunLength},
        {"colour, JPEG", ra24RGB, psJPEG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TRasterBitmap image = Patchwork(37, 23, 40, c.format);
        TIOParamsVals params;
        params.PSCompression = c.compression;
        FitPage(params, image);
        const Bytes document = WritePS(image, params);
        const Pixels rendered = RenderedByGhostscript(folder, document, image);
        if (c.compression == psJPEG) {
            EXPECT_LE(LargestDifference(rendered, JpegOf(image)), 2);
        } else {
            EXPECT_EQ(rendered, PixelsOf(image));
        }
    }
}

TEST(PageDocuments, JpegPagesAreCodedAsTheyDeclare) {
    const test::TempFolder folder;
    const TRasterBitmap image = Patchwork(37, 23, 40);
    for (auto space : {jcGray, jcCMYK, jcYCCK}) {
        SCOPED_TRACE(int{space});
        TIOParamsVals params;
        params.PSCompression = psJPEG;
        params.PDFCompression = pdJPEG;
        params.JPEGColorSpace = space;
        FitPage(params, image);
        EXPECT_LE(LargestDifference(RenderedByGhostscript(folder, WritePS(image, params), image), JpegOf(image)), 2);
        EXPECT_EQ(params.JPEGColorSpace, space);
        // A PDF page may be grey.
        if (space == jcGray) continue;
        EXPECT_LE(
            LargestDifference(RenderedByGhostscript(folder, WritePDF(image, params), image, "pdf"), JpegOf(image)), 2);
    }
}

TEST(PostScript, PlacesTheImageAtTheTopLeftOfThePage) {
    TIOParamsVals params;
    const Bytes document = WritePS(Patchwork(600, 300, 9), params);
    const std::vector<std::string> lines = Lines(document);
    for (const char* line : {"%!PS-Adobe-3.0", "%%Creator: Tessavine Reelpost", "%%Title: No Title",
                             "%%BoundingBox: 0 0 594 841", "%%Pages: 1     ", "%%Page: 1 1", "0 842 translate",
                             "595 -297 scale", "600 300 8", "[ 600 0 0 300 0 0 ]", "true 3", "colorimage", "%%EOF"})
        EXPECT_TRUE(HasLine(lines, line)) << line;
    // The count of characters of data is what the data holds.
    const auto begin = std::ranges::find_if(lines, [](const std::string& l) { return l.starts_with("%%BeginData:"); });
    const auto end = std::ranges::find(lines, "%%EndData");
    ASSERT_TRUE(begin != lines.end() && end != lines.end());
    size_t characters = 0;
    for (auto line = begin + 2; line != end; ++line) characters += line->size() - (line->ends_with("~>") ? 2 : 0);
    EXPECT_EQ(*begin, "%%BeginData:      " + std::to_string(characters) + " ASCII Bytes");
}

TEST(PostScript, ATitleCannotBreakOutOfItsComment) {
    TIOParamsVals params;
    params.PSTitle = "Plan\r\nshowpage\tquit";
    const std::vector<std::string> lines = Lines(WritePS(Patchwork(3, 2, 3), params));
    EXPECT_TRUE(HasLine(lines, "%%Title: Plan  showpage quit"));
    EXPECT_FALSE(HasLine(lines, "showpage quit"));
}

TEST(PostScript, PagesAreCountedAsTheyAreAdded) {
    const test::TempFolder folder;
    TMemoryStream out;
    TIOParamsVals params;
    TProgressRecord progress;
    const TRasterBitmap first = Patchwork(30, 20, 9), second = Patchwork(20, 30, 9, ra1g);
    auto state = CreatePSStream(out, params);
    AddPSPage(*state, out, first, progress, params);
    AddPSPage(*state, out, second, progress, params);
    ClosePSStream(std::move(state), out);
    const std::vector<std::string> lines = Lines(out.Data());
    EXPECT_TRUE(HasLine(lines, "%%Pages: 2     "));
    EXPECT_TRUE(HasLine(lines, "%%Page: 2 2"));
    EXPECT_EQ(std::ranges::count(lines, "%%EOF"), 1);
    const Path file = folder.Write("two.ps", AsText(out.Data()));
    OutputOf(
        {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r36", "-o", folder / "p%d.png", file});
    EXPECT_TRUE(exists(folder / "p2.png"));
    EXPECT_FALSE(exists(folder / "p3.png"));
}

TEST(PDF, PopplerExtractsAndGhostscriptRendersEveryCodingTheRightWayRound) {
    const test::TempFolder folder;
    struct Case {
        const char* name;
        TRasterPixelFormat format;
        TPDFCompression compression;
    };
    const Case cases[] = {
        {"1 bit, raw", ra1g, pdNone},      {"1 bit, runs", ra1g, pdRunLength}, {"1 bit, group 4", ra1g, pdG4Fax},
        {"1 bit, group 3", ra1g, pdG3Fax}, {"1 bit, LZW", ra1g, pdLZW},        {"colour, raw", ra24RGB, pdNone},
        {"colour, LZW", ra24RGB, pdLZW},   {"grey as colour", ra8g, pdLZW},    {"colour, JPEG", ra24RGB, pdJPEG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TRasterBitmap image = Patchwork(37, 23, 40, c.format);
        TIOParamsVals params;
        params.PDFCompression = c.compression;
        FitPage(params, image);
        const Bytes document = WritePDF(image, params);
        const Path file = folder.Write("doc.pdf", AsText(document));
        const test::CommandResult info = RunCommand({"pdfinfo", file});
        EXPECT_EQ(info.status, 0);
        EXPECT_EQ(info.errors, "");
        EXPECT_EQ(RunCommand({"qpdf", "--check", file}).status, 0);
        const Pixels expected = c.compression == pdJPEG ? JpegOf(image) : PixelsOf(image);
        EXPECT_LE(LargestDifference(ExtractedByPoppler(folder, document), expected), c.compression == pdJPEG ? 2 : 0);
        EXPECT_LE(LargestDifference(RenderedByGhostscript(folder, document, image, "pdf"), expected),
                  c.compression == pdJPEG ? 2 : 0);
    }
}

TEST(PDF, LaysOutOneObjectOfEachKindForAPage) {
    TIOParamsVals params;
    params.PDFTitle = "Plan";
    const Bytes document = WritePDF(Patchwork(600, 300, 9), params);
    const std::string_view text = AsText(document);
    EXPECT_NE(text.find("q\n595 0 0 297 0 545 cm\n/lm1 Do\nQ"), std::string_view::npos);
    EXPECT_NE(text.find("/Type /XObject\n/Subtype /Image\n/Length 540000\n/ColorSpace /DeviceRGB\n/BitsPerComponent "
                        "8\n/Width 600\n/Height 300"),
              std::string_view::npos);
    EXPECT_NE(text.find("7 0 obj"), std::string_view::npos);
    EXPECT_EQ(text.find("8 0 obj"), std::string_view::npos);
    EXPECT_NE(text.find("/Root 1 0 R"), std::string_view::npos);
    EXPECT_NE(text.find("/Title (Plan)"), std::string_view::npos);
    EXPECT_EQ(text.find("/Author"), std::string_view::npos);
    EXPECT_NE(text.find("/CreationDate (D:"), std::string_view::npos);
}

TEST(PDF, OneBitJpegBecomesGroup3) {
    TIOParamsVals params;
    params.PDFCompression = pdJPEG;
    const Bytes document = WritePDF(Patchwork(9, 9, 2, ra1g), params);
    EXPECT_EQ(params.PDFCompression, pdG3Fax);
    EXPECT_NE(AsText(document).find("/K 1\n"), std::string_view::npos);
}

TEST(PageDocuments, ReportAFullDisk) {
    const test::TempFolder folder;
    const TRasterBitmap image = Patchwork(200, 150, 200);
    for (auto write : {&WritePSStream, &WritePDFStream}) {
        for (size_t room : {size_t{5}, size_t{4000}}) {
            TIOParamsVals params;
            TProgressRecord progress;
            {
                const test::FileSizeLimit limit(room);
                TFileStream file(folder / "out", fmCreate);
                write(file, image, params, progress);
            }
            EXPECT_TRUE(progress.Aborted()) << room;
        }
    }
}

}  // namespace
}  // namespace reelpost::image
