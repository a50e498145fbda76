#include <gmock/gmock.h>

#include "image/codecs/camera_raw/camera_raw.h"
#include "image/core/streams/wide_file_stream.h"
#include "image/io/detection.h"
#include "image/io/image_io.h"
#include "platform/base/text.h"
#include "raw_files.h"
#include "support/locations.h"
#include "support/temp_folder.h"

namespace reelpost::image::test {
namespace {

TEST(CameraRawDetection, NoSampleOfAnotherFormatIsTakenForACameraFile) {
    int files = 0;
    for (const char* kind :
         {"bmp", "bmp-damaged", "dicom", "gif", "ico", "jpeg", "jpeg2000", "png", "pnm", "swf", "tga", "tiff"}) {
        for (const Path& path : reelpost::test::SampleFiles(kind)) {
            TRasterWideFileStream file(ToUtf16(path.string()), fmOpenRead);
            EXPECT_NE(DetectStreamFormat(file), ioCameraRAW) << path;
            ++files;
        }
    }
    if (files == 0) GTEST_SKIP() << "no samples";
}

TEST(CameraRawDetection, EveryBuiltCameraFileIsKnownByItsContent) {
    const reelpost::test::TempFolder folder;
    const std::pair<std::string, std::string> files[] = {{"leaf.gif", LeafFile(64, 48, kPatches)},
                                                         {"casio.png", CasioFile()},
                                                         {"kodak.jpg", KodakFile()},
                                                         {"rollei.bmp", RolleiFile()},
                                                         {"camera.nef", LeafFile(64, 48, kPatches)}};
    for (const auto& [name, content] : files)
        EXPECT_EQ(DetectFileFormat(ToUtf16(folder.Write(name, content).string())), ioCameraRAW) << name;
    constexpr Patches kBits{{{40, 16, 34, 0}, {28, 30, 28, 0}, {30, 16, 44, 0}, {32, 24, 32, 0}}};
    EXPECT_EQ(DetectFileFormat(ToUtf16(folder.Write("dc40.png", Dc4050File(true, kBits)).string())), ioCameraRAW);
    for (const char* model : {"FinePix S5000", "FinePix E550", "FinePix F700", "FinePixS2Pro"}) {
        const std::string path = folder.Write("fuji.jpg", FujiFile(model, kTwelveBitPatches)).string();
        EXPECT_EQ(DetectFileFormat(ToUtf16(path)), ioCameraRAW) << model;
    }
    for (const FamilyFile& (*build)() :
         {CanonPs600File,     CanonA5File,    CanonCompressedFile, NikonPackedFile,     NikonInterlacedFile,
          NikonBlockFile,     OlympusFile,    NucoreFile,          PhaseOneFile,        SonyFile,
          PentaxOptioFile,    ContaxFile,     CasioPacked10File,   CasioUnpackedFile,   OlympusUnpackedFile,
          PentaxUnpackedFile, KonicaFile,     IxpressFile,         KodakDc120File,      KodakDc20File,
          KodakDc25File,      NikonE4300File, NikonE990File,       NikonCompressedFile, Kodak65000File,
          KodakYuvFile}) {
        const std::string path = folder.Write("family.png", build().file).string();
        EXPECT_EQ(DetectFileFormat(ToUtf16(path)), ioCameraRAW) << build().width << " x " << build().height;
    }
}

TEST(CameraRawDetection, TheComponentLoadsACameraFileByItsName) {
    const reelpost::test::TempFolder folder;
    const std::u16string name = ToUtf16(folder.Write("shot.nef", LeafFile(64, 48, kPatches)).string());
    TImageIO io;
    io.LoadFromFile(name);
    EXPECT_FALSE(io.AbortFlag());
    EXPECT_EQ(io.TargetBitmap()->Size(), (TSize{62, 46}));
    EXPECT_EQ(io.FormatParams().FileType, ioCameraRAW);
    io.ParamsFromFile(name);
    EXPECT_EQ(io.FormatParams().RAWCamera, "Leaf Valeo 6 ");
    io.LoadFromFile(ToUtf16(folder.Write("broken.nef", "II*\0 nothing else").string()));
    EXPECT_TRUE(io.AbortFlag());
}

}  // namespace
}  // namespace reelpost::image::test
