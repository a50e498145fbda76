#include <gmock/gmock.h>

#include <QTest>

#include "image/views/thumbnails/image_multi_view.h"
#include "platform/base/memory_stream.h"
#include "platform/base/text.h"
#include "platform/graphics/qt_bridge.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

TColor ColorOfFile(int number) { return RGB(number % 256, 40 + number / 256 * 50, 200); }

class Thumbnails : public testing::Test {
protected:
    void Show(const ThumbnailSettings& settings, int empty_entries = 0) {
        view_->Configure(settings);
        for (int i = 0; i < empty_entries; ++i) view_->InsertImageEx(i);
        view_->OnImageSelect = [this](int index) { events_.push_back(index); };
        view_->resize(440, 340);
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    }

    std::u16string WriteFile(const std::string& name, TColor color, QSize size = {16, 16}) const {
        QImage image(size, QImage::Format_RGB32);
        image.fill(ToQColor(color));
        EXPECT_TRUE(image.save(ToQString((folder_ / name).native())));
        return ToUtf16((folder_ / name).native());
    }

    void Click(QPoint point, Qt::KeyboardModifiers keys = {}) {
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, keys, point);
    }
    QImage Picture() const { return view_->viewport()->grab().toImage(); }
    TColor ColorAt(QPoint point) const { return ToColor(Picture().pixelColor(point)); }
    /// With the default boxes, in four columns.
    QPoint CenterOf(int index) const { return {54 + index % 4 * 104, 54 + index / 4 * 104 - view_->ViewY()}; }

    test::TempFolder folder_;
    std::unique_ptr<TImageMultiView> view_ = std::make_unique<TImageMultiView>();
    std::vector<int> events_;
};

TEST_F(Thumbnails, OnlyTheUsersClicksOnBoxesFire) {
    Show({.GridWidth = 4}, 6);
    view_->SelectImage(2);
    Click({106, 50});
    EXPECT_THAT(events_, ElementsAre());
    Click(CenterOf(5));
    EXPECT_THAT(events_, ElementsAre(5));
    Click(CenterOf(5));
    QTest::keyClick(view_.get(), Qt::Key_Up);
    QTest::keyClick(view_.get(), Qt::Key_Up);
    EXPECT_THAT(events_, ElementsAre(5, 5, 1));
}

TEST_F(Thumbnails, SelectsRangesAndRegionsThatSurviveAnInsertion) {
    Show({.GridWidth = 4, .EnableMultiSelect = true}, 12);
    Click(CenterOf(2));
    Click(CenterOf(5), Qt::ShiftModifier);
    Click(CenterOf(3), Qt::ControlModifier);
    view_->InsertImageEx(4);
    EXPECT_THAT(view_->MultiSelectedImages(), ElementsAre(2, 5, 6));

    view_->Configure({.GridWidth = 4, .EnableMultiSelect = true, .MultiSelectionOptions = {ramoRegion}});
    Click(CenterOf(1));
    Click(CenterOf(10), Qt::ShiftModifier);
    EXPECT_THAT(view_->MultiSelectedImages(), UnorderedElementsAre(1, 2, 5, 6, 9, 10));
}

TEST_F(Thumbnails, FitsAPosterAndCentresIt) {
    Show({{.ThumbWidth = 160, .ThumbHeight = 120, .StoreType = ratThumb}, mdSingle});
    ThumbnailSettings flat = view_->Settings();
    flat.Style = ramsFlat;
    view_->Configure(flat);
    ASSERT_TRUE(view_->SetImageFromFile(view_->AppendImage(), WriteFile("poster.png", clRed, {1000, 500})));
    EXPECT_EQ(view_->ImageOriginalSize(0), (TSize{1000, 500}));
    EXPECT_EQ(view_->GetMIO().GetParams(0)->FileType, ioPNG);
    const QImage picture = Picture();
    QRect red;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            red |= picture.pixelColor(x, y) == Qt::red ? QRect(x, y, 1, 1) : QRect();
    }
    EXPECT_EQ(red, QRect(0, 20, 160, 80));
}

TEST_F(Thumbnails, BadFilesShowTheErrorPictureOrAreRemoved) {
    Show({.GridWidth = 4}, 2);
    view_->OnWrongImage = [](TRasterBitmap& picture, int) {
        picture.FillWithValue(clLime);
        return true;
    };
    TMemoryStream garbage(Bytes(300, 7));
    EXPECT_FALSE(view_->SetImageFromStream(0, garbage));
    EXPECT_FALSE(view_->SetImageFromFile(1, u"/no/such/file.png"));
    EXPECT_EQ(ColorAt(CenterOf(0)), clLime);
    EXPECT_EQ(ColorAt(CenterOf(1)), clLime);

    view_->Configure({.GridWidth = 4, .ThreadPoolSize = 0, .RemoveCorrupted = true});
    view_->OnWrongImage = nullptr;
    view_->InsertImageEx(0);
    view_->Entry(0).FileName = u"/no/such/file.png";
    Picture();
    EXPECT_EQ(view_->ImageCount(), 2);
}

TEST_F(Thumbnails, EachLazyLoadReachesItsOwnEntryWhileTheListChanges) {
    Show({.GridWidth = 4, .LookAheadCount = 4, .KeepLoadedMargin = 4});
    std::vector<int> numbers;
    const auto insert = [&](int index, int number) {
        view_->InsertImageEx(index);
        view_->Entry(index).FileName = WriteFile(std::to_string(number) + ".png", ColorOfFile(number));
        numbers.insert(numbers.begin() + index, number);
    };
    for (int i = 0; i < 300; ++i) insert(i, i);
    for (int row = 0; row < 70; row += 7) {
        view_->SetViewY(row * 104);
        view_->Repaint();
        insert(row * 4 + 1, 300 + row);
        view_->DeleteImage(row * 4 + 6);
        numbers.erase(numbers.begin() + row * 4 + 6);
        for (int index = row * 4; index < row * 4 + 12; ++index) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return ColorAt(CenterOf(index)) == ColorOfFile(numbers[index]); }, 30000))
                << index;
        }
    }
    EXPECT_EQ(view_->ImageOriginalSize(0), TSize{}) << "an image far from view stayed loaded";
    EXPECT_EQ(view_->ImageOriginalSize(299), TSize{}) << "an image never in view was loaded";
    view_->SetViewY(3 * 104);
    view_->Repaint();
    view_.reset();
}

TEST_F(Thumbnails, KeepsAnImageThatIsStoredOverItself) {
    Show({.GridWidth = 4});
    view_->SetImageFromFile(view_->AppendImage(), WriteFile("a.png", clRed));
    view_->GetRasterBitmap()->FillWithValue(clBlue);
    view_->SetImage(0, *view_->GetRasterBitmap());
    EXPECT_EQ(ColorAt(CenterOf(0)), clBlue);
}

TEST_F(Thumbnails, StoppingAFinishedPlayRestoresModeAndSelection) {
    Show({.GridWidth = 4, .PlayLoop = false}, 3);
    view_->SelectImage(1);
    view_->OnPlayFrame = [this](int frame) { events_.push_back(frame); };
    view_->SetPlaying(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view_->Playing(); }, 30000));
    EXPECT_THAT(events_, ElementsAre(0, 1, 2));
    EXPECT_EQ(view_->Settings().DisplayMode, mdSingle);
    view_->SetPlaying(false);
    EXPECT_EQ(view_->Settings().DisplayMode, mdGrid);
    EXPECT_EQ(view_->SelectedImage(), 1);
}

TEST_F(Thumbnails, RoundsCornersAndCastsAShadow) {
    ThumbnailSettings settings{.GridWidth = 4,
                               .Style = ramsFlat,
                               .ThumbnailsBackground = clWhite,
                               .ThumbnailCornerDivisor = 4,
                               .VisibleSelection = false};
    Show(settings);
    view_->SetImageFromFile(view_->AppendImage(), WriteFile("a.png", clRed));
    EXPECT_EQ(ColorAt({5, 5}), clWhite);
    EXPECT_EQ(ColorAt({102, 102}), clWhite);
    EXPECT_EQ(ColorAt({54, 5}), clRed);
    settings.SoftShadow.Enabled = true;
    view_->Configure(settings);
    EXPECT_LT(GetRValue(ColorAt({54, 97})), 200);
    EXPECT_GT(GetGValue(ColorAt({54, 8})), 240);
}

}  // namespace
}  // namespace reelpost::image
