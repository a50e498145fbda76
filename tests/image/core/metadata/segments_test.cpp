#include <gmock/gmock.h>

#include "image/core/metadata/dicom_tags.h"
#include "image/core/metadata/exif.h"
#include "image/core/metadata/iptc.h"
#include "image/core/metadata/jpeg_markers.h"
#include "image/core/metadata/tags_handler.h"
#include "image/core/metadata/xmp.h"
#include "platform/base/byte_writer.h"
#include "support/command.h"

namespace reelpost::image {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;

std::vector<std::string> Bodies(const TRasterMarkerList& markers) {
    std::vector<std::string> bodies;
    for (const auto& marker : markers) bodies.emplace_back(AsText(marker.Body));
    return bodies;
}

/// A JPEG file of nothing but these segments.
std::string JpegWith(const TRasterMarkerList& markers) {
    ByteWriter out(std::endian::big);
    out.Write<uint16_t>(0xFFD8);
    for (const auto& marker : markers) {
        out.Write<uint16_t>(0xFF00 | marker.Code);
        out.Write<uint16_t>(marker.Body.size() + 2);
        out.WriteBytes(marker.Body);
    }
    out.Write<uint16_t>(0xFFD9);
    return std::string(AsText(out.Data()));
}

TEST(MarkerList, SortsByCodeWithExifFirstAndChunksInSequence) {
    const std::string exif = "Exif\0\0II"s, chunk1 = "ICC_PROFILE\0\1\2a"s, chunk2 = "ICC_PROFILE\0\2\2b"s;
    TRasterMarkerList markers;
    markers.AddMarker(kMarkerAPP13, AsBytes("iptc"));
    markers.AddMarker(kMarkerAPP2, AsBytes(chunk2));
    markers.AddMarker(kMarkerAPP1, AsBytes("xmp"));
    markers.AddMarker(kMarkerAPP2, AsBytes("other"));
    markers.AddMarker(kMarkerAPP1, AsBytes("xmp continued"));
    markers.AddMarker(kMarkerAPP2, AsBytes(chunk1));
    markers.AddMarker(kMarkerAPP1, AsBytes(exif));
    EXPECT_EQ(markers.IndexOf(kMarkerAPP1, IsExifBlock), 6);
    markers.Sort();
    EXPECT_THAT(Bodies(markers), ElementsAre(exif, "xmp", "xmp continued", chunk1, "other", chunk2, "iptc"));
}

TEST(MarkerList, KeepsTheOrderOfManyComments) {
    TRasterMarkerList markers;
    for (int i = 0; i < 100; ++i) markers.AddMarker(kMarkerCOM, AsBytes(std::to_string(i)));
    const auto before = Bodies(markers);
    markers.Sort();
    EXPECT_EQ(Bodies(markers), before);
}

TEST(MarkerList, RefusesWhatASegmentCannotHold) {
    TRasterMarkerList markers;
    markers.AddMarker(kMarkerCOM, Bytes(65533));
    EXPECT_THROW(markers.AddMarker(kMarkerCOM, Bytes(65534)), EInvalidOperation);
    EXPECT_THROW(markers.SetMarker(0, kMarkerAPP1, Bytes(70000)), EInvalidOperation);
    EXPECT_THROW(markers.DeleteMarker(1), EListError);
    EXPECT_EQ(markers.Count(), 1);
    EXPECT_EQ(markers.MarkerLength(0), 65533);
}

TEST(Segments, ExiftoolReadsOurIptcAndXmp) {
    TRasterIPTCInfoList iptc;
    iptc.AddRecord(2, 5, AsBytes("Harbour"));
    iptc.AddRecord(2, 120, Bytes(40000, 'x'));
    iptc.AddRecord(2, 80, AsBytes("A. Painter"));
    TRasterMarkerList markers;
    markers.AddMarker(kMarkerAPP13, iptc.SaveToBuffer(true));
    markers.AddMarker(kMarkerAPP1, BuildXMPAPP1(R"(<x:xmpmeta xmlns:x="adobe:ns:meta/">
        <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
        <rdf:Description xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmp:Label="Blue"/></rdf:RDF></x:xmpmeta>)"));
    EXPECT_EQ(test::OutputOf({"exiftool", "-s3", "-ObjectName", "-By-line", "-Label", "-Caption-Abstract", "-"},
                             JpegWith(markers)),
              "Harbour\nA. Painter\nBlue\n" + std::string(40000, 'x') + "\n");
}

TEST(Segments, WeReadExiftoolsIptcAndXmp) {
    const std::string blank = test::OutputOf({"convert-im6", "xc:red", "jpg:-"});
    const std::string file = test::OutputOf({"exiftool", "-IPTC:City=Oslo", "-XMP:Label=Green", "-"}, blank);
    const auto body_from = [&](std::string_view start) {
        const ByteSpan rest = AsBytes(file).subspan(file.find(start) - 2);
        return rest.subspan(2, Load<uint16_t>(rest.data(), std::endian::big) - 2);
    };

    TRasterIPTCInfoList iptc;
    ASSERT_TRUE(iptc.LoadFromBuffer(body_from("Photoshop")));
    EXPECT_EQ(iptc.GetDataSet(0), 90);
    EXPECT_EQ(AsText(iptc.GetData(0)), "Oslo");
    EXPECT_FALSE(iptc.Changed());

    std::string packet;
    EXPECT_FALSE(ReadXMPFromAPP1(body_from("Photoshop"), packet));
    EXPECT_FALSE(ReadXMPFromAPP1(AsBytes(XMPNamespaceHeader), packet));
    ASSERT_TRUE(ReadXMPFromAPP1(body_from("http://ns.adobe.com/xap"), packet));
    EXPECT_THAT(packet, testing::StartsWith("<?xpacket begin"));
    EXPECT_THAT(packet, testing::EndsWith("?>"));
}

TEST(Iptc, ComesBackAtEverySizeInBothForms) {
    // 7200 puts the byte that starts a record into the resource's size.
    for (const size_t size : {1, 2, 7200, 32767, 32768}) {
        TRasterIPTCInfoList written, read;
        written.AddRecord(2, 120, Bytes(size, 0x1C));
        ASSERT_TRUE(read.LoadFromBuffer(written.SaveToBuffer(true))) << size;
        EXPECT_EQ(read.Records(), written.Records());
        ASSERT_TRUE(read.LoadFromBuffer(written.SaveToBuffer(false)));
        EXPECT_EQ(read.Count(), 2) << "a bare block starts with the version";
        EXPECT_EQ(read.Records().back(), written.Records().back());
    }
}

TEST(Iptc, SuppliesItsOwnVersionAndSkipsEmptyRecords) {
    TRasterIPTCInfoList iptc;
    EXPECT_TRUE(iptc.SaveToBuffer(true).empty());
    iptc.AddRecord(2, 0, Bytes{0, 4});
    iptc.AddRecord(2, 5, {});
    EXPECT_EQ(BytesToHex(iptc.SaveToBuffer(false)), "1C02000002000200");
    EXPECT_EQ(AsText(iptc.SaveToBuffer(true)), "Photoshop 3.0\0"s + "8BIM\4\4\0\0\0\0\0\0"s);
}

TEST(Iptc, ReadsDamagedBlocksAsFarAsTheyGo) {
    const std::string resource = "Photoshop 3.0\0"s + "8BIM\4\4", record = "\x1C\2\5\0\1x"s;
    const std::pair<std::string, int> cases[] = {
        {resource + "\2\x1C\x1C\0"s + "\0\0\0\6"s + record, 1},
        {"junk\x1C" + record + record, 2},
        {record + "\x1C\2\5\0\2x"s, 1},
        {record + "\x1C\2\5\x80\4\x80\0\0\0x"s, 1},
        {record + "\x1C\2\5\x80\4\0"s, 1},
        {"Photoshop 3.0\0"s + record, 0},
        {resource + "\xFF", 0},
    };
    for (const auto& [block, count] : cases) {
        TRasterIPTCInfoList iptc;
        EXPECT_EQ(iptc.LoadFromBuffer(AsBytes(block)), count > 0);
        EXPECT_EQ(iptc.Count(), count) << BytesToHex(AsBytes(block));
    }
}

TEST(Exif, RecognisesBlocksAndFindsTiffHeaders) {
    EXPECT_TRUE(IsExifBlock(AsBytes("Exif\0\xFF"s)));
    EXPECT_FALSE(IsExifBlock(AsBytes("Exif\0"s)));
    EXPECT_FALSE(IsExifBlock(AsBytes("Exifs\0"s)));

    const std::string too_far = "MM\0*\0\1\0\0"s;
    const std::pair<std::string, int> cases[] = {
        {"MM\0*\0\0\0\x08"s, 0},
        {too_far + "IIRO\x08\0\0\0"s, 8},
        {"II*\0\x08\0\0"s, -1},
        {std::string(128 * 1024 - 7, ' ') + "II*\0\x08\0\0\0"s, -1},
    };
    for (const auto& [bytes, offset] : cases) {
        const std::string file = "skipped" + bytes;
        ViewStream stream(AsBytes(file));
        stream.SetPosition(7);
        EXPECT_EQ(FindTiffHeader(stream), offset);
        EXPECT_EQ(stream.Position(), 7);
    }
}

TEST(TagsHandler, ReadsOnlyCompleteEntries) {
    TRasterTagsHandler handler;
    handler.Data.WriteBytes(HexToBytes("FFFF 0100 0300 02000000 0E000000 0200 03"));
    handler.ReadDirectory();
    EXPECT_THAT(handler.Entries(), ElementsAre(TRasterTagsHandler::Entry{1, 3, 2, 14}));
}

TEST(DicomTags, KeepOnlyATwoLetterRepresentation) {
    TRasterDICOMTags tags;
    tags.AddTag(0x10, 0x10, "PN", AsBytes("Doe"));
    EXPECT_EQ(tags.AddTag(0x7FE0, 0x10, "OBX"), 1);
    EXPECT_THAT(tags.Tags(),
                ElementsAre(TRasterDICOMTag{0x10, 0x10, {'P', 'N'}, "Doe"}, TRasterDICOMTag{0x7FE0, 0x10}));
}

}  // namespace
}  // namespace reelpost::image
