#include "fixtures.h"
#include "image/io/preset_images.h"
#include "image/io/raster_wia.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

TEST(PresetImages, AreFourPngFilesOfTheirSizesAndKinds) {
    BuildPresetImages();
    BuildPresetImages();
    ASSERT_NE(PresetImages, nullptr);
    ASSERT_EQ(PresetImages->size(), 4u);
    struct Expected {
        TSize size;
        const char* kind;
        TRect opening;
        std::vector<std::string> chunks;
    };
    const Expected expected[] = {
        {{162, 159}, "RGB+alpha", {18, 29, 140, 119}, {"IHDR", "bKGD", "pHYs", "IDAT", "IEND"}},
        {{112, 100}, "RGB,", {13, 1, 95, 98}, {"IHDR", "bKGD", "pHYs", "IDAT", "IEND"}},
        {{163, 108}, "palette", {30, 14, 147, 92}, {"IHDR", "PLTE", "tRNS", "bKGD", "pHYs", "IDAT", "IEND"}},
        {{150, 150}, "palette", {17, 17, 131, 131}, {"IHDR", "PLTE", "bKGD", "pHYs", "IDAT", "IEND"}},
    };
    const test::TempFolder folder;
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i + 1);
        const TRasterPresetImage& preset = *(*PresetImages)[i];
        EXPECT_EQ(preset.Format, ioPNG);
        EXPECT_EQ(preset.Opening, expected[i].opening);
        const std::string file = folder.Write("frame" + std::to_string(i) + ".png",
                                              {reinterpret_cast<const char*>(preset.Data), preset.Size});
        const std::string report = test::OutputOf({"pngcheck", "-v", file});
        const std::string size =
            std::to_string(expected[i].size.Width) + " x " + std::to_string(expected[i].size.Height);
        EXPECT_THAT(report, testing::HasSubstr(size));
        EXPECT_THAT(report, testing::HasSubstr(expected[i].kind));
        std::vector<std::string> chunks;
        for (size_t at = report.find("chunk "); at != report.npos; at = report.find("chunk ", at + 1))
            if (chunks.empty() || chunks.back() != report.substr(at + 6, 4)) chunks.push_back(report.substr(at + 6, 4));
        EXPECT_EQ(chunks, expected[i].chunks);
        // The opening is where the picture is plain: all one colour, and opaque.
        TImageIO io;
        io.LoadFromBuffer({preset.Data, preset.Size});
        const TRasterBitmap& image = *io.TargetBitmap();
        ASSERT_EQ(image.Size(), expected[i].size);
        const TRect o = preset.Opening;
        const auto pixel = [&](int x, int y) { return reinterpret_cast<const TRGB*>(image.RowPointer(y))[x]; };
        EXPECT_EQ(pixel(o.Left, o.Top), pixel(o.Right - 1, o.Bottom - 1));
        if (image.HasAlphaChannel()) {
            EXPECT_EQ(image.AlphaChannel()->RowPointer(o.Top)[o.Left], 255);
        }
    }
    FreePresetImages();
    EXPECT_EQ(PresetImages, nullptr);
}

/// A device manager that delivers events to whoever subscribed.
class FakeDeviceManager : public WiaDeviceManager {
public:
    struct Subscription : Registration {
        Subscription(FakeDeviceManager& manager, WiaEventId event, std::shared_ptr<TWiaEventCallBack> callback)
            : manager(manager), event(event), callback(std::move(callback)) {
            manager.subscriptions.push_back(this);
        }
        ~Subscription() override { std::erase(manager.subscriptions, this); }
        FakeDeviceManager& manager;
        WiaEventId event;
        std::shared_ptr<TWiaEventCallBack> callback;
    };

    std::unique_ptr<Registration> RegisterEventCallback(const WiaEventId& event,
                                                        std::shared_ptr<TWiaEventCallBack> callback) override {
        return std::make_unique<Subscription>(*this, event, std::move(callback));
    }

    void Deliver(const WiaEventId& id) {
        for (Subscription* subscription : subscriptions)
            if (subscription->event == id) {
                EXPECT_EQ(subscription->callback->ImageEventCallback({.id = id}), 0);
            }
    }

    std::vector<Subscription*> subscriptions;
};

TEST(RasterWia, FollowsThreeEventsOfEveryDeviceUntilItGoes) {
    FakeDeviceManager manager;
    const auto make = [&] {
        // The object owns its manager; this one only forwards to the shared fake.
        struct Forward : WiaDeviceManager {
            explicit Forward(FakeDeviceManager& to) : to(to) {}
            std::unique_ptr<Registration> RegisterEventCallback(const WiaEventId& event,
                                                                std::shared_ptr<TWiaEventCallBack> callback) override {
                return to.RegisterEventCallback(event, std::move(callback));
            }
            FakeDeviceManager& to;
        };
        return std::make_unique<TRasterWia>(nullptr, std::make_unique<Forward>(manager));
    };
    auto first = make();
    auto second = make();
    EXPECT_EQ(manager.subscriptions.size(), 6u);
    std::vector<std::pair<TRasterWia*, int>> events;
    for (TRasterWia* wia : {first.get(), second.get()})
        wia->OnDeviceEvent = [&](TRasterWia* sender) { events.emplace_back(sender, sender->LastEventKind); };

    manager.Deliver(kWiaEventItemDeleted);
    manager.Deliver(kWiaEventTreeUpdated);
    manager.Deliver(kWiaEventItemCreated);
    WiaEventId unknown = kWiaEventItemCreated;
    unknown[15] ^= 1;
    EXPECT_EQ(TWiaEventCallBack(first.get()).ImageEventCallback({.id = unknown}), 0);
    EXPECT_EQ(TWiaEventCallBack(nullptr).ImageEventCallback({.id = kWiaEventTreeUpdated}), 0);
    EXPECT_EQ(events, (std::vector<std::pair<TRasterWia*, int>>{{first.get(), 3},
                                                                {second.get(), 3},
                                                                {first.get(), 1},
                                                                {second.get(), 1},
                                                                {first.get(), 2},
                                                                {second.get(), 2}}));

    first.reset();
    EXPECT_EQ(manager.subscriptions.size(), 3u);
    second.reset();
    EXPECT_TRUE(manager.subscriptions.empty());
}

TEST(RasterWia, WithoutTheServiceIsUsableAndSubscribesToNothing) {
    TImageIO io;
    TRasterWia& wia = io.GetWIA();
    EXPECT_EQ(&io.GetWIA(), &wia);
    EXPECT_FALSE(wia.HasDeviceManager());
    EXPECT_EQ(wia.Owner(), &io);
    EXPECT_EQ(wia.LastEventKind, 0);
    EXPECT_TRUE(wia.Devices().empty());
    EXPECT_EQ(wia.RootItem(), nullptr);
    std::vector<int> progress;
    io.OnProgress = [&](TComponent*, int percent) { progress.push_back(percent); };
    EXPECT_TRUE(wia.ProgressHook(40));
    io.SetAbortFlag(true);
    EXPECT_FALSE(wia.ProgressHook(50));
    EXPECT_EQ(progress, (std::vector{40, 50}));

    TImageMultiIO multi;
    TRasterWia& multi_wia = multi.GetWIA();
    EXPECT_EQ(&multi.GetWIA(), &multi_wia);
    EXPECT_EQ(multi_wia.Owner(), &multi);
    EXPECT_TRUE(multi_wia.ProgressHook(10));
    multi.AbortFlag = true;
    EXPECT_FALSE(multi_wia.ProgressHook(20));
}

}  // namespace
}  // namespace reelpost::image
