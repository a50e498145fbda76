#include "image/core/image_list/virtual_image_list.h"
#include "images.h"
#include "platform/graphics/canvas.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

struct ImageList : testing::Test {
    /// Lends the image, lets `change` work on it, and saves it.
    void Edit(TImageHandle handle, const std::function<void(TRasterBitmap&)>& change) {
        TRasterBitmap* bitmap = list.GetBitmap(handle);
        change(*bitmap);
        list.ReleaseBitmap(bitmap, true);
    }

    bool Holds(TImageHandle handle, const TRasterBitmap& expected) {
        const bool same = BitmapsEqual(*list.GetBitmap(handle), expected);
        list.ReleaseImageBitmap(handle, false);
        return same;
    }

    test::TempFolder folder;
    ScopedSetting<Path> temp_folder{ImageTempFolder, folder.Root()};
    TRasterVirtualImageList list{"LIST"};
};

TEST_F(ImageList, KeepsEveryFormatFromEveryLocationWithPaletteAndAlpha) {
    std::vector<std::pair<TImageHandle, TRasterBitmap>> stored;
    for (const TRasterPixelFormat format : kAllFormats) {
        for (const TRasterLocation location : {raMemory, raFile, raTBitmap}) {
            if (location == raTBitmap && BitCountOf(format) > 8 && format != ra24RGB && format != ra32RGB) continue;
            TRasterBitmap image = Converted(Waves(101, 67), format);
            if (location == raFile) image.MemoryThreshold = 0;
            image.SetLocation(location);
            ASSERT_EQ(image.Location(), location);
            image.SetAlphaPixel(100, 1, stored.size());
            stored.emplace_back(list.AddBitmap(image), std::move(image));
        }
    }
    EXPECT_EQ(list.MappedCount(), 11);
    EXPECT_GT(list.FileSize(), 512 * 1024);

    for (auto& [handle, image] : stored) {
        SCOPED_TRACE(testing::Message() << "format " << +image.PixelFormat() << " in " << +image.Location());
        EXPECT_THAT(list.GetImagePalette(handle), testing::ElementsAreArray(image.Palette()));
        EXPECT_EQ(list.GetAlphaBits(handle)[65 * 104 + 100], image.GetAlphaPixel(100, 1));
        EXPECT_TRUE(Holds(handle, image));
    }
}

TEST_F(ImageList, OffersRowsBottomUpWhereverTheyAre) {
    TRasterBitmap image = Waves(10, 10);
    image.GetAlphaChannel();
    const TImageHandle handle = list.AddBitmap(image);
    const auto top_left = [&] { return *reinterpret_cast<const TRGB*>(list.GetImageBits(handle) + 9 * 32); };
    EXPECT_EQ(top_left(), image.GetPixelRGB(0, 0));
    EXPECT_EQ(list.GetAlphaBits(handle), nullptr) << "it is opaque";

    TRasterBitmap& lent = *list.GetBitmap(handle);
    lent.SetPixelRGB(0, 0, kWhite);
    EXPECT_EQ(top_left(), kWhite);
    lent.GetPlatformCanvas().SetPixel(0, 0, clRed);
    EXPECT_EQ(top_left(), MakeRGB(255, 0, 0));
    list.ReleaseBitmap(&lent, false);
    EXPECT_EQ(top_left(), image.GetPixelRGB(0, 0));
}

TEST_F(ImageList, SavesChangesOfFormatAndSize) {
    list.MappedLimit = 0;
    const TImageHandle handle = list.AddBitmap(Waves(10, 10)), other = list.AddBitmap(Waves(5, 5));
    list.SetOriginalWidth(handle, 640);
    Edit(handle, [](TRasterBitmap& bitmap) { bitmap.ChangePixelFormat(raCIELab); });
    EXPECT_TRUE(Holds(other, Waves(5, 5)));
    EXPECT_TRUE(Holds(handle, Converted(Waves(10, 10), raCIELab)));
    EXPECT_EQ(list.GetOriginalWidth(handle), 640);

    TRasterBitmap* still_out = list.GetBitmap(handle);
    Edit(handle, [&](TRasterBitmap& bitmap) {
        EXPECT_EQ(&bitmap, still_out);
        bitmap.Assign(Waves(30, 20));
    });
    still_out->SetWidth(31);
    EXPECT_EQ(list.GetImageWidth(handle), 31);
    list.ReleaseBitmap(still_out, false);
    EXPECT_TRUE(Holds(other, Waves(5, 5)));
    EXPECT_TRUE(Holds(handle, Waves(30, 20)));
}

/// How many files that this process holds open lie in `folder`, named or not.
int OpenFilesIn(const Path& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code gone;
        count += std::filesystem::read_symlink(entry.path(), gone).string().starts_with(folder.string() + "/");
    }
    return count;
}

TEST_F(ImageList, ReusesTheSpaceOfDeletedImages) {
    const TImageHandle kept = list.AddBitmap(Waves(3, 3));
    for (int i = 0; i < 50; ++i) {
        const TImageHandle passing = list.AddBitmap(Waves(100, 100));
        list.GetBitmap(passing);
        list.Delete(passing);
        EXPECT_THROW(list.GetImageBits(passing), EInvalidOperation);
    }
    EXPECT_EQ(list.FileSize(), 256 * 1024);
    EXPECT_TRUE(Holds(kept, Waves(3, 3)));

    // The temporary file loses its name as soon as it is open, so only the process's open files show it.
    EXPECT_EQ(OpenFilesIn(folder.Root()), 1);
    list.Clear();
    EXPECT_EQ(OpenFilesIn(folder.Root()), 0);
    EXPECT_TRUE(list.GetBitmap(list.AddBitmap(TRasterBitmap()))->HasNoImage());
}

TEST_F(ImageList, LosesNothingOnAFullDisk) {
    const TImageHandle handle = list.AddBitmap(Waves(10, 10));
    {
        const test::FileSizeLimit limit(300 * 1024);
        EXPECT_EQ(list.AddBitmap(Waves(400, 400)), TImageHandle::kNone);
        EXPECT_THROW(Edit(handle, [](TRasterBitmap& bitmap) { bitmap.SetSize(400, 400); }), EStreamError);
        list.ReleaseImageBitmap(handle, false);
    }
    EXPECT_TRUE(Holds(handle, Waves(10, 10)));
    EXPECT_TRUE(Holds(list.AddBitmap(Waves(400, 400)), Waves(400, 400)));
}

}  // namespace
}  // namespace reelpost::image
