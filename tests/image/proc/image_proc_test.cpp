#include "image/proc/image_proc.h"

#include "../core/buffer/images.h"

namespace reelpost::image {
namespace {

using testing::ElementsAre;

class LayeredView : public AttachableView, public ProcessingHost, public ObjectHost {
public:
    struct Layer {
        uint8_t id;
        uint8_t opacity = 255;
        TRasterBitmap image = Flat(4, 2, kWhite);
    };

    ~LayeredView() override { DetachListeners(); }

    TColor Background() const override { return clLime; }
    TRasterBitmap* GetRasterBitmap() override { return &layers[current].image; }
    int DpiX() const override { return 96; }
    int DpiY() const override { return 96; }
    void SetDpiX(int) override {}
    void SetDpiY(int) override {}
    void Update() override { ++updates; }
    void Post(std::function<void()> call) override { call(); }

    const TRasterMask& SelectionMask() const override { return mask; }
    bool HasActiveSelection() const override { return !mask.IsEmpty(); }
    std::span<const TPoint> SelectionPolygon() const override { return {}; }
    void SaveSelection(TStream& stream) override {
        for (int x = 0; x < 4; ++x) stream.WriteValue<uint8_t>(mask.GetPixel(x, 0));
    }
    void RestoreSelection(TStream& stream) override {
        mask.Clear();
        for (int x = 0; x < 4; ++x) mask.SetPixel(x, 0, stream.ReadValue<uint8_t>());
    }
    void SaveObjects(TStream& stream) override { stream.WriteBytes(AsBytes(objects)); }
    void RestoreObjects(TStream& stream) override {
        const Bytes bytes = stream.ReadBytes(stream.Remaining());
        objects.assign(bytes.begin(), bytes.end());
    }
    int LayerCount() const override { return layers.size(); }
    int CurrentLayer() const override { return current; }
    TRasterBitmap& LayerImage(int index) override { return layers[index].image; }
    TLayerId LayerId(int index) const override { return {layers[index].id}; }
    void SaveLayer(int index, TStream& stream, bool with_image) override {
        saved_with_image.push_back(with_image);
        stream.WriteValue<uint32_t>(21);
        stream.WriteBytes(LayerId(index));
        stream.WriteValue<uint8_t>(layers[index].opacity);
    }
    void RestoreLayer(int index, TStream& stream) override { layers[index].opacity = stream.ReadBytes(21).back(); }

    std::deque<Layer> layers{{1}, {2}};
    int current = 1;
    int updates = 0;
    std::string objects;
    std::vector<bool> saved_with_image;
    TRasterMask mask{4, 2, 1};
};

TEST(ImageProc, UndoAndRedoRestoreEveryOperationExactly) {
    const std::pair<const char*, void (*)(TImageProc&)> operations[] = {
        {"ImageResize 50,9", [](TImageProc& proc) { proc.ImageResize(50, 9, rhCenter, rvBottom, 0); }},
        {"Resample -1,7", [](TImageProc& proc) { proc.Resample(-1, 7, rfLanczos3); }},
        {"Rotate 12.5", [](TImageProc& proc) { proc.Rotate(12.5, true, amBicubic); }},
        {"Crop", [](TImageProc& proc) { proc.Crop(3, 2, 20, 9); }},
        {"Clear", [](TImageProc& proc) { proc.Clear(); }},
        {"ConvertTo 2", [](TImageProc& proc) { proc.ConvertTo(2, false); }},
        {"ConvertToPalette", [](TImageProc& proc) { EXPECT_EQ(proc.ConvertToPalette(5, false).size(), 5u); }},
    };
    const auto state_of = [](const TRasterBitmap& image) {
        return std::tuple(image.PixelFormat(), image.Width(), RGBBytesOf(image), RGBBytesOf(*image.AlphaChannel()));
    };
    for (const TRasterPixelFormat format : kAllFormats) {
        for (const auto& [caption, run] : operations) {
            SCOPED_TRACE(testing::Message() << caption << " in format " << +format);
            TRasterBitmap image = Converted(Waves(31, 14), format);
            image.SetAlphaPixel(4, 4, 9);
            TComponent owner;
            auto& proc = owner.AddComponent<TImageProc>();
            proc.AttachBitmap(&image);

            const auto before = state_of(image);
            run(proc);
            const auto after = state_of(image);
            const bool stays_bilevel = format == ra1g && caption == std::string_view("ConvertTo 2");
            EXPECT_EQ(after == before, stays_bilevel);
            EXPECT_EQ(proc.UndoCaptionAt(0), caption);
            proc.Undo(/*save_redo=*/true);
            EXPECT_TRUE(state_of(image) == before);
            proc.Redo();
            EXPECT_TRUE(state_of(image) == after);
            EXPECT_EQ(proc.UndoCount(), 1);
        }
    }
}

TEST(ImageProc, RefusedOperationsLeaveNoTrace) {
    TRasterBitmap image = Converted(Waves(30, 20), ra8g);
    TImageProc proc;
    proc.AttachBitmap(&image);
    proc.SetAutoUndo(true);
    proc.AutoConvertFormat = false;
    int finishes = 0;
    proc.OnFinishWork = [&](TComponent*) { ++finishes; };

    proc.Resample(-1, -1, rfNone);
    proc.Crop(0, 0, 29, 19);
    proc.Crop(9, 9, 2, 2);
    proc.ImageResize(0, 5);
    proc.ConvertTo(2, true);
    proc.CropToOpaqueArea();
    EXPECT_EQ(finishes + proc.UndoCount(), 0);

    proc.ImageResize(40, 40, rhCenter, rvCenter, 0);
    proc.CropToOpaqueArea();
    EXPECT_TRUE(RGBBytesOf(image) == RGBBytesOf(Converted(Waves(30, 20), ra8g)));
    EXPECT_EQ(proc.UndoCaptionAt(0), "ImageResize 40,40");

    finishes = 0;
    proc.Resample(-1, 10, rfNone);
    EXPECT_EQ(SizeText(image.Size()), "15x10");
    EXPECT_EQ(finishes, 2);
}

TEST(ImageProc, KeepsToTheSelectionAndUndoesIntoTheSameLayer) {
    TImageProc proc;
    auto view = std::make_unique<LayeredView>();
    proc.SetAttachedView(view.get());
    proc.SetAutoUndo(true);
    proc.UndoLimit = 2;
    view->mask.SetPixel(1, 0, 1);
    view->mask.SetPixel(3, 0, 1);
    proc.Fill(clBlack);
    EXPECT_THAT(LevelsOf(view->LayerImage(1)), ElementsAre(255, 0, 255, 0));
    EXPECT_EQ(view->updates, 1);

    view->current = 0;
    view->CallBitmapChangeListeners();
    proc.Undo();
    EXPECT_THAT(LevelsOf(view->LayerImage(1)), ElementsAre(255, 255, 255, 255));

    proc.SaveUndo(rauLayer);
    EXPECT_EQ(proc.UndoSourceAt(0), rauImage);
    view->layers.pop_front();
    view->CallBitmapChangeListeners();
    view->layers[0].opacity = 3;
    proc.Undo();
    EXPECT_EQ(view->layers[0].opacity, 255);

    view.reset();
    proc.Clear();
    EXPECT_TRUE(proc.WorkBitmap()->HasNoImage());
}

TEST(ImageProc, ChangesAnAttachedPictureInPlaceAndOutlivesIt) {
    struct Holder : PictureHolder {
        TPicture& Picture() override { return picture; }
        TPicture picture;
    };
    auto holder = std::make_unique<Holder>();
    TImageProc proc;
    proc.SetAttachedTImage(holder.get());
    holder->picture.Bitmap().SetSize(8, 4);
    proc.Rotate(90, false, amShear);
    proc.Resample(2, -1, rfNone);
    EXPECT_EQ(SizeText(holder->picture.Bitmap().Bounds().Size()), "2x4");

    holder.reset();
    proc.Rotate(30, false, amShear);
    EXPECT_TRUE(proc.WorkBitmap()->HasNoImage());
}

TEST(ImageProc, UndoesAndRedoesSelectionsObjectsAndLayersOfTheView) {
    TImageProc proc;
    LayeredView view;
    proc.SetAttachedView(&view);
    proc.UndoLimit = 3;
    std::vector<TRasterUndoSource> saved;
    proc.OnSaveUndo = [&](TComponent*, TRasterUndoSource source) { saved.push_back(source); };
    const auto selection = [&] { return std::vector{view.mask.GetPixel(0, 0), view.mask.GetPixel(1, 0)}; };

    view.mask.SetPixel(0, 0, 1);
    proc.SaveUndo(rauSelection);
    view.objects = "two circles";
    proc.SaveUndo(rauObject);
    view.layers[0].opacity = 40;
    proc.SaveUndo(rauFullLayer);
    EXPECT_EQ(view.saved_with_image, (std::vector<bool>{false, true}));
    EXPECT_THAT(saved, ElementsAre(rauSelection, rauObject, rauFullLayer));
    EXPECT_THAT((std::vector{proc.UndoSourceAt(0), proc.UndoSourceAt(2), proc.UndoSourceAt(3)}),
                ElementsAre(rauSelection, rauFullLayer, rauUnknown));

    view.mask.Clear();
    view.mask.SetPixel(1, 0, 1);
    view.objects = "a square";
    view.layers[0].opacity = 90;
    proc.UndoAt(2, /*save_redo=*/true);
    EXPECT_THAT(selection(), ElementsAre(1, 0));
    proc.Redo();
    EXPECT_THAT(selection(), ElementsAre(0, 1));
    proc.UndoAt(1);
    EXPECT_EQ(view.objects, "two circles");
    const int updates = view.updates;
    proc.Undo();
    EXPECT_EQ(view.layers[0].opacity, 40);
    EXPECT_EQ(view.updates, updates + 1);
    EXPECT_EQ(proc.UndoCount(), 3);

    proc.UndoLimit = 0;
    proc.SaveUndo(rauSelection);
    EXPECT_EQ(saved.size(), 3u);
    proc.AttachBitmap(&view.layers[1].image);
    proc.UndoLimit = 3;
    proc.SaveUndo(rauObject);
    EXPECT_EQ(saved.size(), 4u);
    EXPECT_EQ(proc.UndoSourceAt(2), rauFullLayer);
}

}  // namespace
}  // namespace reelpost::image
