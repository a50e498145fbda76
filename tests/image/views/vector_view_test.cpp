#include <gmock/gmock.h>

#include "image/views/vector_view.h"

namespace reelpost::image {
namespace {

TRasterBitmap Filled(int width, int height, TRGB color) {
    TRasterBitmap bitmap(width, height, ra24RGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap.SetPixelRGB(x, y, color);
    return bitmap;
}

TVectObject Shape(TVectObjectKind kind, TRect rect) {
    TVectObject record;
    record.Kind = kind;
    record.SetRect(rect);
    return record;
}

TEST(VectorView, StartsWithoutObjectsAndADefaultObjectWithTheIcon) {
    TImageVectorView view;
    EXPECT_EQ(view.ObjectsCount(), 0);
    EXPECT_EQ(view.SelectedObjectsCount(), 0);
    const TVectObject& defaults = *view.GetObjectRecord(TImageVectorView::kDefaultObject);
    EXPECT_EQ(defaults.Rect(), (TRect{0, 0, 63, 63}));
    EXPECT_EQ(defaults.Flags, kAllObjectFlags);
    EXPECT_EQ(defaults.Transparency, 255);
    ASSERT_NE(view.GetSharedBitmap(defaults.BitmapIndex), nullptr);
    EXPECT_EQ(view.GetSharedBitmap(defaults.BitmapIndex)->Size(), (TSize{64, 64}));
    EXPECT_EQ(view.GetSharedBitmap(defaults.BitmapIndex)->PixelFormat(), ra24RGB);
    ASSERT_NE(defaults.Font, nullptr);
    EXPECT_STREQ(defaults.Font->FaceName.data(), "Arial");
    EXPECT_EQ(view.GetObjectRecord(TImageVectorView::kLastObject), nullptr);
    EXPECT_EQ(view.GetObjectRecord(-3), nullptr);
    EXPECT_EQ(view.GetObjectRecord(-4), nullptr);
}

TEST(VectorView, OrdersCornersOfAreasButKeepsThePointsOfLines) {
    TImageVectorView view;
    const struct {
        TVectObjectKind kind;
        TRect stored;
    } cases[] = {
        {vokBox, {10, 20, 50, 60}},       {vokEllipse, {10, 20, 50, 60}}, {vokText, {10, 20, 50, 60}},
        {vokLine, {50, 60, 10, 20}},      {vokRuler, {50, 60, 10, 20}},   {vokPolyline, {50, 60, 10, 20}},
        {vokLineLabel, {50, 60, 10, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        const int handle = view.AddObject(Shape(c.kind, {50, 60, 10, 20}));
        EXPECT_EQ(view.GetObjectRecord(handle)->Rect(), c.stored);
    }
    EXPECT_EQ(view.GetObjectsExtent(), (TRect{0, 0, 51, 61}));
}

TEST(VectorView, CopiesWhatARecordOwnsButNotItsUserData) {
    TImageVectorView view;
    TVectObject source = Shape(vokMemo, {0, 0, 40, 30});
    source.Text = "ab";
    source.MemoCharFormats = {0, 1};
    source.MemoFormats.resize(2);
    source.MemoFormats[1][7] = 9;
    source.Font = std::make_unique<TLogFont>();
    source.Font->Weight = 700;
    source.Name = "note";
    source.UserData = {1, 2, 3};
    source.SoftShadow->Enabled = true;
    source.SoftShadow->OffsetX = 5;
    const int handle = view.AddObject(source);
    source.MemoFormats[1][7] = 0;
    source.Font->Weight = 400;

    const TVectObject& copy = *view.GetObjectRecord(handle);
    EXPECT_EQ(copy.Text, "ab");
    EXPECT_THAT(copy.MemoCharFormats, testing::ElementsAre(0, 1));
    EXPECT_EQ(copy.MemoFormats.at(1)[7], 9);
    EXPECT_EQ(copy.Font->Weight, 700);
    EXPECT_EQ(view.GetObjectFontStyle(handle), TFontStyles{fsBold});
    EXPECT_EQ(copy.Name, "note");
    EXPECT_TRUE(copy.UserData.empty());
    EXPECT_TRUE(copy.SoftShadow->Enabled);
    EXPECT_EQ(copy.SoftShadow->OffsetX, 5);
    EXPECT_NE(copy.SoftShadow.get(), source.SoftShadow.get());
}

TEST(VectorView, SharesEqualBitmapsAndReusesFreedEntries) {
    TImageVectorView view;
    const int first_free = view.SharedBitmapsCount();
    const TRasterBitmap red = Filled(4, 3, {255, 0, 0}), blue = Filled(4, 3, {0, 0, 255});
    const int a = view.AddObject(Shape(vokBox, {0, 0, 9, 9}));
    const int b = view.AddObject(Shape(vokBox, {0, 0, 9, 9}));
    view.SetObjectBitmap(a, &red);
    view.SetObjectBitmap(b, &red);
    const int index = view.GetObjectRecord(a)->BitmapIndex;
    EXPECT_EQ(index, first_free);
    EXPECT_EQ(view.GetObjectRecord(b)->BitmapIndex, index);
    EXPECT_EQ(view.SharedBitmapUses(index), 2);

    view.SetObjectBitmap(a, nullptr);
    ASSERT_NE(view.GetSharedBitmap(index), nullptr);
    view.SetObjectBitmap(b, nullptr);
    EXPECT_EQ(view.GetSharedBitmap(index), nullptr);
    EXPECT_EQ(view.SharedBitmapUses(index), 0);

    view.SetObjectBitmap(a, &blue);
    EXPECT_EQ(view.GetObjectRecord(a)->BitmapIndex, index);
    EXPECT_EQ(view.SharedBitmapsCount(), first_free + 1);
}

TEST(VectorView, GivingAnObjectItsOwnBitmapAgainKeepsIt) {
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared);
        TImageVectorView view;
        view.ShareBitmaps = shared;
        const int handle = view.AddObject(Shape(vokBitmap, {0, 0, 9, 9}));
        const TRasterBitmap green = Filled(5, 5, {0, 200, 0});
        view.SetObjectBitmap(handle, &green);

        view.SetObjectBitmap(handle, view.GetSharedBitmap(view.GetObjectRecord(handle)->BitmapIndex));
        const TRasterBitmap* kept = view.GetSharedBitmap(view.GetObjectRecord(handle)->BitmapIndex);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->GetPixelRGB(2, 2), (TRGB{0, 200, 0}));

        view.SetObjectBitmapIndex(handle, view.GetObjectRecord(handle)->BitmapIndex);
        kept = view.GetSharedBitmap(view.GetObjectRecord(handle)->BitmapIndex);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->GetPixelRGB(2, 2), (TRGB{0, 200, 0}));
        EXPECT_EQ(view.SharedBitmapUses(view.GetObjectRecord(handle)->BitmapIndex), 1);
    }
}

TEST(VectorView, PackingRenumbersTheRemainingEntries) {
    TImageVectorView view;
    view.ShareBitmaps = false;
    view.SetObjectBitmap(TImageVectorView::kDefaultObject, nullptr);
    view.PackSharedBitmaps();
    ASSERT_EQ(view.SharedBitmapsCount(), 0);
    std::vector<int> handles;
    for (const TRGB color : {TRGB{1, 1, 1}, TRGB{2, 2, 2}, TRGB{3, 3, 3}}) {
        handles.push_back(view.AddObject(Shape(vokBitmap, {0, 0, 9, 9})));
        const TRasterBitmap bitmap = Filled(2, 2, color);
        view.SetObjectBitmap(handles.back(), &bitmap);
    }
    view.SetObjectBitmap(handles[0], nullptr);
    view.PackSharedBitmaps();
    EXPECT_EQ(view.SharedBitmapsCount(), 2);
    EXPECT_EQ(view.GetObjectRecord(handles[1])->BitmapIndex, 0);
    EXPECT_EQ(view.GetObjectRecord(handles[2])->BitmapIndex, 1);
    EXPECT_EQ(view.GetSharedBitmap(1)->GetPixelRGB(0, 0), (TRGB{3, 3, 3}));
}

TEST(VectorView, RemovingAllObjectsKeepsTheDefaultBitmapAsTheOnlyEntry) {
    TImageVectorView view;
    const TRasterBitmap red = Filled(4, 3, {255, 0, 0});
    const int handle = view.AddObject(Shape(vokBitmap, {0, 0, 9, 9}));
    view.SetObjectBitmap(handle, &red);
    view.SelectObject(handle);
    int changes = 0;
    view.OnVectorialChanged = [&](TComponent*) { ++changes; };
    view.RemoveAllObjects();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(view.ObjectsCount(), 0);
    EXPECT_EQ(view.SelectedObjectsCount(), 0);
    EXPECT_EQ(view.SharedBitmapsCount(), 1);
    EXPECT_EQ(view.GetObjectRecord(TImageVectorView::kDefaultObject)->BitmapIndex, 0);
    EXPECT_EQ(view.GetSharedBitmap(0)->Size(), (TSize{64, 64}));
}

TEST(VectorView, CopiesObjectsWithBitmapsOfTheirOwnIntoAnotherView) {
    TImageVectorView source, target;
    const TRasterBitmap red = Filled(4, 3, {255, 0, 0});
    const int a = source.AddObject(Shape(vokBitmap, {0, 0, 9, 9}));
    const int b = source.AddObject(Shape(vokBitmap, {5, 5, 20, 20}));
    source.SetObjectBitmap(a, &red);
    source.SetObjectBitmap(b, &red);
    source.SetObjectUserData(a, {7});
    source.CopyObjectsTo(target);
    ASSERT_EQ(target.ObjectsCount(), 2);
    const int ia = target.GetObjectRecord(0)->BitmapIndex, ib = target.GetObjectRecord(1)->BitmapIndex;
    EXPECT_NE(ia, ib);
    EXPECT_EQ(target.SharedBitmapUses(ia), 1);
    EXPECT_EQ(target.GetSharedBitmap(ib)->GetPixelRGB(1, 1), (TRGB{255, 0, 0}));
    EXPECT_TRUE(target.GetObjectRecord(0)->UserData.empty());
    EXPECT_EQ(target.GetObjectRecord(1)->Rect(), (TRect{5, 5, 20, 20}));
}

TEST(VectorView, SelectsOnlySelectableObjects) {
    TImageVectorView view;
    TVectObject fixed = Shape(vokBox, {0, 0, 5, 5});
    fixed.Flags = {vofVisible};
    const int a = view.AddObject(Shape(vokBox, {0, 0, 5, 5}));
    const int b = view.AddObject(fixed);
    int events = 0;
    view.OnSelectObject = [&](TComponent*) { ++events; };
    view.SelectObject(a);
    view.SelectObject(b);
    EXPECT_TRUE(view.IsSelected(a));
    EXPECT_FALSE(view.IsSelected(b));
    EXPECT_EQ(view.SelectedObjectsCount(), 1);
    view.AddToSelection(TImageVectorView::kLastObject);
    EXPECT_EQ(view.SelectedObjectsCount(), 1);
    view.Unselect(b);
    EXPECT_EQ(events, 2);
    view.Unselect(a);
    view.UnselectAll();
    EXPECT_EQ(events, 4);
}

TEST(VectorView, AnnouncesAChangeOnceUntilItIsReported) {
    TImageVectorView view;
    int before = 0;
    view.OnBeforeVectorialChanged = [&](TComponent*) { ++before; };
    for (int step = 0; step < 5; ++step) view.DoVectorialChanging();
    EXPECT_EQ(before, 1);
    view.DoVectorialChanged();
    view.DoVectorialChanging();
    EXPECT_EQ(before, 2);
}

TEST(VectorView, MoveResizeEventsSeeTheGripWithoutItsHighBit) {
    TImageVectorView view;
    int seen = -1;
    view.OnObjectMoveResize = [&](TComponent*, int, int grip, int& dx, int&) {
        seen = grip;
        dx = 0;
    };
    int dx = 3, dy = 4;
    view.DoObjectMoveResize(0, 0x80 | 5, dx, dy);
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(dx, 0);
}

struct Marker : TVectCustomObject {
    void SaveToStream(TStream&) override {}
    void LoadFromStream(TStream&) override {}
    std::unique_ptr<TVectCustomObject> Clone() const override { return std::make_unique<Marker>(*this); }
    void Draw(TBitmap&, int, int, int, int, double, double, bool) override {}
};

TEST(VectorView, CustomObjectsKeepPointingAtTheirRecordsAsTheListGrows) {
    TImageVectorView view;
    RegisterObjectClass({"marker", [] { return std::make_unique<Marker>(); }, typeid(Marker).name()});
    TVectObject custom = Shape(vokCustom, {0, 0, 5, 5});
    custom.CustomObject = CreateRegisteredObject("marker");
    ASSERT_NE(custom.CustomObject, nullptr);
    EXPECT_EQ(CreateRegisteredObject("Marker"), nullptr);
    EXPECT_EQ(RegisteredObjectClassName(custom.CustomObject->ClassId()), "marker");
    const int handle = view.AddObject(custom);
    for (int i = 0; i < 2000; ++i) view.AddObject(Shape(vokBox, {0, 0, 1, 1}));
    const TVectObject* record = view.GetObjectRecord(handle);
    EXPECT_EQ(record->CustomObject->Record, record);
    EXPECT_EQ(record->CustomObject->Handle, handle);
    EXPECT_EQ(record->CustomObject->Owner, &view);
    ClearObjectClasses();
    EXPECT_EQ(CreateRegisteredObject("marker"), nullptr);
}

}  // namespace
}  // namespace reelpost::image
