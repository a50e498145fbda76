#include "image/core/metadata/exif.h"
#include "pictures.h"

namespace reelpost::image {
namespace {

void Describe(TIOParamsVals& params) {
    params.JPEGQuality = 33;
    params.EXIFMake = "Maker";
    params.EXIFContrast = 2;
    params.PNGTextKeys = {"Title"};
    params.JPEGMarkers.AddMarker(kMarkerAPP1, AsBytes(kExifHeader));
    params.EXIFThumbnail.emplace(2, 2, ra24RGB);
    params.GetImageICCProfile();
    params.GetImagingAnnot();
}

TEST(IOParams, TellsItsOwnerTheResolution) {
    int told[2] = {};
    TIOParamsVals params([&](TDpiAxis axis, int dpi) { told[axis] = dpi; });
    params.SetEXIFXResolution(71.6);
    EXPECT_THAT(told, testing::ElementsAre(72, DefaultDpiY));
    EXPECT_EQ(params.EXIFXResolution, 71.6);

    TIOParamsVals ownerless;
    ownerless.Assign(params);
    ownerless.SetDefaults();
    EXPECT_EQ(ownerless.DpiX, 72);
    EXPECT_EQ(told[daX], 72);
}

TEST(IOParams, NothingOfOnePictureStaysForTheNext) {
    for (bool by_assignment : {false, true}) {
        TIOParamsVals source, params, settings;
        Describe(source);
        params.Assign(source);
        EXPECT_TRUE(params.EXIFThumbnail && params.ImageICCProfile && params.ImagingAnnot && params.EXIFContrast == 2);

        settings.AssignSaveSettings(source);
        by_assignment ? params.Assign(settings) : params.ResetInfo();
        EXPECT_FALSE(params.EXIFThumbnail || params.ImageICCProfile || params.ImagingAnnot);
        EXPECT_TRUE(params.EXIFMake.empty() && params.PNGTextKeys.empty() && params.JPEGMarkers.Count() == 0);
        EXPECT_EQ(params.EXIFContrast, -1);
        EXPECT_EQ(params.JPEGQuality, 33);
    }
}

}  // namespace
}  // namespace reelpost::image
