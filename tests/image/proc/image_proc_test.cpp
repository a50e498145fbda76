#include "image/proc/image_proc.h"

#include "../core/buffer/images.h"

namespace reelpost::image {
namespace {

using testing::ElementsAre;

class LayeredView : public AttachableView, public ProcessingHost {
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
    void SaveSelection(TStream&) override {}
    void RestoreSelection(TStream&) override {}
    int LayerCount() const override { return layers.size(); }
    int CurrentLayer() const override { return current; }
    TRasterBitmap& LayerImage(int index) override { return layers[index].image; }
    TLayerId LayerId(int index) const override { return {layers[index].id}; }
    void SaveLayer(int index, TStream& stream, bool) override {
        stream.WriteValue<uint32_t>(21);
        stream.WriteBytes(LayerId(index));
        stream.WriteValue<uint8_t>(layers[index].opacity);
    }
    void RestoreLayer(int index, TStream& stream) override { layers[index].opacity = stream.ReadBytes(21).back(); }

    std::deque<Layer> layers{{1}, {2}};
    int current = 1;
    int updates = 0;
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

}  // namespace
}  // namespace reelpost::image
