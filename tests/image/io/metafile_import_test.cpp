#include "fixtures.h"
#include "image/codecs/metafile/metafile_probes.h"
#include "image/io/detection.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/metafile_canvas.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

/// A red square on nothing, in a frame of the given size.
TMetafile RedSquare(TSize size) {
    TMetafileCanvas canvas(size);
    canvas.Brush.Color = clRed;
    canvas.Pen.Style = psClear;
    canvas.Rectangle({0, 0, size.Width / 2, size.Height / 2});
    return canvas.Finish();
}

bool Probe(bool (*probe)(TStream&), const Bytes& bytes) {
    TMemoryStream stream;
    stream.WriteBytes(bytes);
    stream.SetPosition(0);
    const bool answer = probe(stream);
    EXPECT_EQ(stream.Position(), 0);
    return answer;
}

Bytes StandardHeader(uint16_t type) {
    Bytes header(18);
    Store<uint16_t>(&header[0], type);
    Store<uint16_t>(&header[2], 9);
    return header;
}

TEST(MetafileProbes, KnowOldStyleAndEnhancedHeaders) {
    Bytes placeable{0xD7, 0xCD, 0xC6, 0x9A};
    placeable.resize(22);
    const Bytes standard = StandardHeader(1);
    placeable.insert(placeable.end(), standard.begin(), standard.end());
    EXPECT_TRUE(Probe(IsWMFStream, placeable));
    EXPECT_TRUE(Probe(IsWMFStream, standard));
    EXPECT_FALSE(Probe(IsWMFStream, StandardHeader(2)));
    Bytes with_parameters = standard;
    with_parameters[16] = 1;
    EXPECT_FALSE(Probe(IsWMFStream, with_parameters));

    const TMetafile metafile = RedSquare({10, 10});
    const Bytes emf(metafile.Data().begin(), metafile.Data().end());
    EXPECT_TRUE(Probe(IsEMFStream, emf));
    EXPECT_TRUE(Probe(IsEMFStream, Bytes(emf.begin(), emf.begin() + 44)));
    EXPECT_FALSE(Probe(IsEMFStream, Bytes(emf.begin(), emf.begin() + 43)));
    EXPECT_FALSE(Probe(IsWMFStream, emf));

    TMemoryStream stream;
    stream.WriteBytes(emf);
    stream.SetPosition(0);
    EXPECT_EQ(DetectStreamFormat(stream), ioEMF);
}

TEST(MetafileImport, LoadsAtItsOwnSizeWithTheUndrawnPartClear) {
    const test::TempFolder folder;
    const Path file = folder / "square.emf";
    RedSquare({40, 30}).SaveToFile(file);
    TImageIO io;
    io.LoadFromFile(Wide(file));
    ASSERT_FALSE(io.AbortFlag());
    const TRasterBitmap& image = *io.TargetBitmap();
    EXPECT_EQ(image.Size(), (TSize{40, 30}));
    EXPECT_EQ(io.FormatParams().FileType, ioEMF);
    EXPECT_EQ(io.FormatParams().FileName, Wide(file));
    EXPECT_EQ(image.GetPixelRGB(5, 5), (TRGB{0, 0, 255}));
    ASSERT_TRUE(image.HasAlphaChannel());
    EXPECT_EQ(image.AlphaChannel()->GetPixelByte(5, 5), 255);
    EXPECT_EQ(image.AlphaChannel()->GetPixelByte(30, 25), 0);

    // Content decides over the name, and the old format says so.
    TImageIO by_content;
    by_content.LoadFromFileAuto(Wide(folder.Write("square.dat", AsText(RedSquare({40, 30}).Data()))));
    EXPECT_EQ(by_content.FormatParams().FileType, ioEMF);
}

TEST(MetafileImport, SizesByProportionAndCapsTheLargerSide) {
    const TMetafile metafile = RedSquare({1000, 500});
    struct Case {
        int width, height;
        TSize expected;
    };
    for (const Case c : {Case{20000, -1, {8000, 4000}}, Case{-1, 100, {200, 100}}, Case{-1, -1, {1000, 500}},
                         Case{30, 40, {30, 40}}}) {
        TImageIO io;
        io.ImportMetafile(metafile, c.width, c.height, false);
        EXPECT_FALSE(io.AbortFlag());
        EXPECT_EQ(io.TargetBitmap()->Size(), c.expected) << c.width << " x " << c.height;
        EXPECT_FALSE(io.TargetBitmap()->HasAlphaChannel());
    }
    TImageIO io;
    io.SetBackground(clBlue);
    io.ImportMetafile(metafile, 0, 10, true);
    EXPECT_TRUE(io.TargetBitmap()->HasNoImage());
}

TEST(MetafileImport, DamagedFilesSetTheAbortFlag) {
    const test::TempFolder folder;
    const TMetafile metafile = RedSquare({10, 10});
    const Bytes cut(metafile.Data().begin(), metafile.Data().begin() + 60);
    for (const char* name : {"cut.emf", "cut.wmf"}) {
        TImageIO io;
        io.LoadFromFile(Wide(folder.Write(name, AsText(cut))));
        EXPECT_TRUE(io.AbortFlag()) << name;
    }
}

}  // namespace
}  // namespace reelpost::image
