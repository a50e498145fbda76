#include <gmock/gmock.h>

#include "image/core/metadata/imaging_annotations.h"

namespace reelpost::image {
namespace {

TRasterImagingObject& AddMark(TRasterImagingAnnot& annot, int type) {
    TRasterImagingObject& mark = annot.Objects.emplace_back();
    mark.Attributes.fill(annot.Objects.size());
    mark.SetType(TImagingMarkType(type));
    mark.SetFontHeight(-13);
    return mark;
}

TRasterImagingAnnot OneOfEachKind() {
    TRasterImagingAnnot annot;
    AddMark(annot, imFreehandLine).Points = {{1, -2}, {30, 40}};
    AddMark(annot, imAttachedNote).Text = "Approved";
    AddMark(annot, imEmbeddedImage).Image.emplace(3, 2, ra24RGB).SetPixelRGB(2, 0, MakeRGB(9, 8, 7));
    AddMark(annot, 6);
    return annot;
}

TEST(Annotations, WritesTheStoredLayout) {
    TRasterImagingAnnot annot;
    EXPECT_TRUE(annot.WriteToTagData().empty());
    const TRasterImagingObject& mark = AddMark(annot, imTypedText);
    annot.Objects[0].Text = "Hi";
    const std::string expected =
        "00000000 01000000"
        "02000000 0C000000 4F6947726F757000 02000000 3000"
        "02000000 0C000000 4F69496E64657800 02000000 3100"
        "05000000 A4000000" +
        BytesToHex(mark.Attributes) +
        "06000000 0C000000 4F69416E54657874 13000000 00000000 E8030000 EE020000 02000000 486900"
        "06000000 0C000000 4F6947726F757000 02000000 3000"
        "06000000 0C000000 4F69496E64657800 02000000 3000";
    EXPECT_EQ(annot.WriteToTagData(), HexToBytes(expected));
}

TEST(Annotations, ComeBackAsWrittenAndCopyDeeply) {
    const TRasterImagingAnnot written = OneOfEachKind();
    TRasterImagingAnnot read, copy;
    EXPECT_TRUE(read.ReadFromTagData(written.WriteToTagData()));
    copy.Assign(read);
    read.Objects.at(2).Image->FillWithValue(0);

    ASSERT_EQ(copy.Objects.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(copy.Objects[i].Attributes, written.Objects[i].Attributes);
    EXPECT_EQ(copy.Objects[0].Points, written.Objects[0].Points);
    EXPECT_EQ(copy.Objects[1].Text, "Approved");
    EXPECT_EQ(copy.Objects[2].Image->GetPixelRGB(2, 0), MakeRGB(9, 8, 7));
}

TEST(Annotations, ReadsTheWideFormatAndScalesFontsToThisScreen) {
    TRasterImagingAnnot source, read;
    const std::string text_at_200_dpi =
        "06000000 0C000000 4F69416E54657874 12000000 FFFFFFFF"
        "00000000 E8030000 68010000 01000000 4100";
    AddMark(source, imTextStamp).SetFontHeight(24);
    AddMark(source, 0);
    const std::string attributes = "05000000 A4000000";
    EXPECT_TRUE(
        read.ReadFromTagData(HexToBytes("00000000 00000000" + text_at_200_dpi + "09000000 00000000" + attributes +
                                        BytesToHex(source.Objects[0].Attributes) + text_at_200_dpi + attributes +
                                        BytesToHex(source.Objects[1].Attributes))));
    ASSERT_EQ(read.Objects.size(), 1u);
    EXPECT_EQ(read.Objects[0].Text, "A");
    EXPECT_EQ(read.Objects[0].FontHeight(), 50);
}

TEST(Annotations, KeepsTheMarksAroundDamage) {
    Bytes data = OneOfEachKind().WriteToTagData();
    const size_t point_count = AsText(data).find("OiAnoDat") + 16;
    Store<int32_t>(&data[point_count], INT32_MAX);
    data.resize(data.size() - 100);

    TRasterImagingAnnot read;
    EXPECT_FALSE(read.ReadFromTagData(data));
    ASSERT_EQ(read.Objects.size(), 3u);
    EXPECT_TRUE(read.Objects[0].Points.empty());
    EXPECT_EQ(read.Objects[1].Text, "Approved");
}

}  // namespace
}  // namespace reelpost::image
