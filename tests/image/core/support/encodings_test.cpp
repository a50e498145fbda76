#include <gmock/gmock.h>

#include <random>

#include "image/core/pdf/pdf_document.h"
#include "image/core/support/base64.h"
#include "image/core/support/decimal_text.h"
#include "image/core/support/postscript_encodings.h"
#include "image/core/support/url_scheme.h"
#include "platform/base/memory_stream.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

using testing::ContainsRegex;

/// Runs of every kind: single bytes, pairs, zeros, and runs and literals beyond 128 bytes.
Bytes MixedRuns(size_t size) {
    std::minstd_rand random;
    Bytes bytes;
    for (int i = 0; i < 300; ++i) bytes.push_back(i);
    while (bytes.size() < size) bytes.insert(bytes.end(), random() % 20 ? 1 + random() % 3 : 131, random() % 4 * 85);
    bytes.resize(size);
    return bytes;
}

std::string TextOf(const PDFObjectPtr& object) {
    TMemoryStream stream;
    object->Write(stream);
    return std::string(AsText(stream.Data()));
}

TEST(Encodings, RunLengthKeepsItsForm) {
    EXPECT_EQ(BytesToHex(RunLengthEncode(Bytes(200, 7))), "8107B90780");
    EXPECT_EQ(BytesToHex(RunLengthEncode(Bytes{1, 2, 3})), "0201020380");
    EXPECT_EQ(BytesToHex(RunLengthEncode(Bytes{1, 2, 2, 3, 4, 4})), "0001FF020003FF0480");
    EXPECT_EQ(BytesToHex(RunLengthEncode({})), "80");
}

TEST(Encodings, Ascii85BreaksLinesAfterWholeGroups) {
    EXPECT_EQ(Ascii85EncodeBuffer(Bytes(5, 0)), "z!!~>\r\n");
    size_t characters = 0;
    const std::string text = Ascii85EncodeBuffer(Bytes(60, 255), &characters);
    EXPECT_EQ(characters, 75u);
    EXPECT_EQ(text.substr(70), "s8W-!\r\n~>\r\n");
}

TEST(Encodings, Base64LinesEqualThoseOfTheSystemsTool) {
    for (const size_t size : {0, 3, 4, 57, 58, 1001}) {
        TMemoryStream source(MixedRuns(size)), text;
        WriteStreamAsBase64Lines(source, text, 76);
        EXPECT_EQ(AsText(text.Data()), ReplaceAll(test::OutputOf({"base64"}, AsText(source.Data())), "\n", "\r\n"));
    }
}

TEST(Text, NumbersAndSchemes) {
    EXPECT_EQ(StrToFloatAnySeparator("1,5", -1), 1.5);
    EXPECT_EQ(StrToFloatAnySeparator("1.5", -1), 1.5);
    EXPECT_EQ(StrToFloatAnySeparator("1,5,7", -1), -1);
    EXPECT_EQ(GetURLScheme(u"HTTP://host"), usHTTP);
    EXPECT_EQ(GetURLScheme(u"https://host"), usHTTPS);
    EXPECT_EQ(GetURLScheme(u"ftp:/host"), usNone);
}

TEST(Pdf, WritesEachKindOfObject) {
    auto stream = std::make_shared<TRasterPDFStreamObject>(Bytes{'a', 'b', 'c'});
    stream->Dictionary.Add("Type", PDFName("Page"));
    EXPECT_EQ(TextOf(stream), "<< /Length 3\n/Type /Page\n>>\nstream\nabc\nendstream");
    EXPECT_EQ(TextOf(PDFArray({PDFNumber(0.5), PDFNumber(612), PDFBoolean(false), PDFRef(4)})),
              "[0.5 612 false 4 0 R ]");
    EXPECT_EQ(TextOf(PDFNumber(1e-7)), "0.0000001000");
    EXPECT_EQ(TextOf(PDFName("Image B\xC8")), "/Image#20B#C8");
    EXPECT_EQ(TextOf(PDFString("a(b)\\c\n")), R"((a\(b\)\\c\n))");
}

/// Two pages that show one grey image, which is run-length encoded and then turned into text.
Bytes DocumentShowing(const Bytes& pixels, int width) {
    PDFObjectList objects;
    PDFPageList pages;
    CreatePDFCatalog(objects);

    const std::string encoded = Ascii85EncodeBuffer(RunLengthEncode(pixels));
    auto image = std::make_shared<TRasterPDFStreamObject>(Bytes(encoded.begin(), encoded.end()));
    image->Dictionary.Add("Subtype", PDFName("Image"));
    image->Dictionary.Add("Width", PDFNumber(width));
    image->Dictionary.Add("Height", PDFNumber(pixels.size() / width));
    image->Dictionary.Add("ColorSpace", PDFName("DeviceGray"));
    image->Dictionary.Add("BitsPerComponent", PDFNumber(8));
    image->Dictionary.Add("Filter", PDFArray({PDFName("ASCII85Decode"), PDFName("RunLengthDecode")}));

    auto images = std::make_shared<TRasterPDFDictionaryObject>();
    images->Add("Im", PDFRef(AddPDFObject(objects, image)));
    auto resources = std::make_shared<TRasterPDFDictionaryObject>();
    resources->Add("XObject", images);
    AddPDFObject(objects, resources);

    const std::string_view drawing = "100 0 0 100 0 0 cm /Im Do";
    const int contents =
        AddPDFObject(objects, std::make_shared<TRasterPDFStreamObject>(Bytes(drawing.begin(), drawing.end())));
    const PDFObjectPtr box = PDFArray({PDFNumber(0), PDFNumber(0), PDFNumber(200.5), PDFNumber(100)});
    for (int i = 0; i < 2; ++i) CreatePDFPage(objects, pages, resources.get(), contents, box);
    CreatePDFPages(objects, pages);

    auto info = std::make_shared<TRasterPDFDictionaryObject>();
    info->Add("Title", PDFString("Odd) \\ title"));
    AddPDFObject(objects, info);

    TMemoryStream file;
    WritePDFHeader(file);
    WritePDFObjects(file, objects);
    WritePDFXrefAndTrailer(file, objects, *info);
    return file.Take();
}

TEST(Pdf, PopplerOpensADocumentAndDecodesItsImage) {
    const Bytes pixels = MixedRuns(61 * 50);
    const std::string document(AsText(DocumentShowing(pixels, 61)));
    const test::TempFolder folder;
    const Path file = folder.Write("pages.pdf", document);

    const test::CommandResult info = test::RunCommand({"pdfinfo", file});
    EXPECT_EQ(info.errors, "");
    EXPECT_THAT(info.output, ContainsRegex(R"(Title: +Odd\) \\ title)"));
    EXPECT_THAT(info.output, ContainsRegex("Pages: +2\n"));
    EXPECT_THAT(info.output, ContainsRegex("Page size: +200.5 x 100 pts"));

    test::OutputOf({"pdfimages", "-f", "2", file, folder / "image"});
    EXPECT_EQ(test::OutputOf({"convert-im6", folder / "image-000.ppm", "-depth", "8", "gray:-"}), AsText(pixels));

    // Readers silently rebuild a wrong cross-reference table, so it is checked here.
    const size_t table = std::stoul(document.substr(document.rfind("startxref\n") + 10));
    ASSERT_EQ(document.substr(table, 9), "xref\n0 9\n");
    for (int number = 1; number <= 8; ++number) {
        const size_t offset = std::stoul(document.substr(table + 9 + 20 * number, 10));
        EXPECT_EQ(document.substr(offset, 8), std::to_string(number) + " 0 obj\n");
    }
}

}  // namespace
}  // namespace reelpost::image
