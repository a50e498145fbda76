#include <gtest/gtest.h>

#include "image/views/thumbnails/thumbnail_source.h"
#include "platform/graphics/metafile_canvas.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

TEST(MetafileThumbnails, DrawMetafilesAsWideAsAThumbnailInTheirProportions) {
    const test::TempFolder folder;
    TMetafileCanvas canvas({1000, 500});
    canvas.Brush.Color = clRed;
    canvas.Rectangle({0, 0, 500, 500});
    const TMetafile metafile = canvas.Finish();
    for (const char* name : {"wide.EMF", "wide.wmf.emf"}) {
        metafile.SaveToFile(folder / name);
        LoadRequest request;
        request.file_name = (folder / name).u16string();
        request.storage.ThumbWidth = 120;
        const LoadedImage loaded = LoadForThumbnail(request);
        ASSERT_FALSE(loaded.failed) << name;
        EXPECT_EQ(loaded.bitmap.Size(), (TSize{120, 60})) << name;
        ASSERT_TRUE(loaded.bitmap.HasAlphaChannel()) << name;
        EXPECT_EQ(loaded.bitmap.AlphaChannel()->GetPixelByte(100, 30), 0) << name;
        EXPECT_EQ(loaded.bitmap.AlphaChannel()->GetPixelByte(30, 30), 255) << name;
    }
}

}  // namespace
}  // namespace reelpost::image
