#include <dlfcn.h>

#include <random>

#include "fixtures.h"
#include "platform/base/scope_exit.h"
#include "platform/graphics/picture.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;

/// The abort flag as each finish of `operation` saw it.
std::vector<bool> Finishes(bool on_worker, const std::function<void(TImageIO&)>& operation) {
    TRasterBitmap image;
    TImageIO io;
    io.SetAttachedRasterBitmap(&image);
    io.RunAsync = on_worker;
    std::vector<bool> flags;
    io.OnFinishWork = [&](TComponent*) { flags.push_back(io.AbortFlag()); };
    try {
        operation(io);
    } catch (const EFOpenError&) {
        EXPECT_FALSE(on_worker);
    }
    io.WaitWorkers();
    return flags;
}

TEST(ImageIO, BadInputFinishesOnceWithTheFlagSet) {
    std::string noise(500, 0);
    std::ranges::generate(noise, std::minstd_rand(7));
    std::vector<std::string> contents{"", noise, "RIFF....AVI ....", "GIF89a\1\0\1\0\0\0\0;"s};
    for (const TIOFileType id : {ioJPEG, ioPNG, ioGIF, ioBMP}) contents.emplace_back(AsText(Encoded(id)).substr(0, 60));

    const test::TempFolder folder;
    for (const bool on_worker : {false, true}) {
        for (const char* name : {"a.jpg", "a.png", "a.gif", "a.bmp", "a.psd", "a"}) {
            const auto missing = Wide(folder / "missing" / name);
            EXPECT_THAT(Finishes(on_worker, [&](TImageIO& io) { io.LoadFromFileAuto(missing); }), ElementsAre(true));
            for (const std::string& content : contents) {
                SCOPED_TRACE(name + " "s + content.substr(0, 4));
                const auto file = Wide(folder.Write(name, content));
                EXPECT_THAT(Finishes(on_worker, [&](TImageIO& io) { io.LoadFromFileAuto(file); }), ElementsAre(true));
                EXPECT_THAT(Finishes(on_worker, [&](TImageIO& io) { io.LoadFromFile(file); }), ElementsAre(true));
                EXPECT_THAT(Finishes(on_worker, [&](TImageIO& io) { io.LoadFromBuffer(AsBytes(content)); }),
                            ElementsAre(true));
            }
        }
        const Bytes good = Encoded(ioPNG);
        EXPECT_THAT(Finishes(on_worker, [&](TImageIO& io) { io.LoadFromBuffer(good); }), ElementsAre(false));
    }
}

TEST(ImageIO, LoadFromFileTrustsTheExtensionAndParamsLeaveThePixels) {
    const test::TempFolder folder;
    const auto file = Wide(folder.Write("png.jpg", AsText(Encoded(ioPNG))));
    TImageIO io;
    io.LoadFromFile(file);
    EXPECT_TRUE(io.AbortFlag());
    io.ParamsFromFile(file);
    EXPECT_EQ(io.FormatParams().FileType, ioUnknown);
    io.LoadFromFileFormat(Wide(folder.Write("a.png", AsText(Encoded(ioPNG)))), ioPDF);
    EXPECT_FALSE(io.AbortFlag());
    EXPECT_EQ(io.FormatParams().FileType, ioPNG);

    for (const TIOFileType id : {ioJPEG, ioPNG, ioGIF, ioBMP}) {
        TImageIO reader;
        TMemoryStream stream(Encoded(id));
        reader.ParamsFromStream(stream);
        EXPECT_EQ(reader.FormatParams().FileType, id);
        EXPECT_EQ(reader.FormatParams().Height, 30);
        EXPECT_TRUE(reader.TargetBitmap()->HasNoImage());
    }
}

TEST(ImageIO, AStoppedSaveKeepsTheOldFile) {
    const test::TempFolder folder;
    TImageIO io;
    io.TargetBitmap()->Assign(Solid(50, 50, clRed));
    io.OnProgress = [&](TComponent*, int) { io.SetAbortFlag(true); };
    io.SaveToFile(Wide(folder.Write("a.bmp", "old")));
    EXPECT_EQ(folder.Read("a.bmp"), "old");
}

TEST(ImageIO, AWorkerReachesTheViewOnlyThroughItsQueue) {
    const Bytes png = Encoded(ioPNG);
    FakeView view;
    auto io = std::make_unique<TImageIO>();
    io->SetAttachedView(&view);
    io->RunAsync = true;
    int finishes = 0;
    io->OnFinishWork = [&](TComponent*) { ++finishes; };

    io->LoadFromBuffer(png);
    io->WaitWorkers();
    EXPECT_EQ(finishes + view.updates, 0);
    view.RunPosted();
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(view.updates, 1);
    EXPECT_EQ(view.dpi, (TPoint{300, 300}));
    EXPECT_EQ(view.image.GetPixelAsRGB(3, 3), MakeRGB(255, 0, 0));
    EXPECT_EQ(io->Background(), clTeal);

    io->LoadFromBuffer(png);
    io.reset();
    view.RunPosted();
    EXPECT_EQ(finishes, 1);
}

/// Squaring the resolution reaches the view only through the load's last steps, which icon and cursor stream loads
/// leave out; the reader has told the view its own resolution already.
TEST(ImageIO, IconStreamLoadsLeaveTheViewTheResolutionTheyRead) {
    const auto encoded = [](TIOFileType id) {
        TImageIO io;
        io.TargetBitmap()->Assign(Solid(32, 32, clRed));
        io.FormatParams().SetDpiX(150);
        io.FormatParams().SetDpiY(300);
        TMemoryStream stream;
        io.SaveToStream(stream, id);
        return stream.Take();
    };
    Bytes cursor = encoded(ioICO);
    cursor[2] = 2;
    struct Case {
        TIOFileType id;
        Bytes file;
        const char* name;
        bool stream_sets_dpi;
    };
    const Case cases[] = {
        {ioICO, encoded(ioICO), "a.ico", false},
        {ioCUR, cursor, "a.cur", false},
        {ioBMP, encoded(ioBMP), "a.bmp", true},
    };
    const test::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeView view;
        TImageIO io;
        io.SetAttachedView(&view);
        io.AutoAdjustDPI = true;
        io.LoadFromBuffer(c.file, c.id);
        ASSERT_FALSE(io.AbortFlag());
        const TPoint squared{io.FormatParams().DpiX, io.FormatParams().DpiY};
        EXPECT_EQ(squared.X, squared.Y);
        EXPECT_EQ(view.dpi == squared, c.stream_sets_dpi);
        if (!c.stream_sets_dpi) {
            EXPECT_EQ(view.dpi, (TPoint{150, 300}));
        }

        view.dpi = {};
        io.LoadFromFileFormat(Wide(folder.Write(c.name, AsText(c.file))), c.id);
        ASSERT_FALSE(io.AbortFlag());
        EXPECT_EQ(view.dpi, squared);
    }
}

struct Holder : PictureHolder {
    TPicture& Picture() override { return picture; }
    TPicture picture;
};

TEST(ImageIO, NeverReleasesWhatItBorrowed) {
    TImageIO io;
    {
        FakeView view;
        Holder holder;
        io.SetAttachedView(&view);
        io.LoadFromBuffer(Encoded(ioBMP));
        io.SetAttachedTImage(&holder);
        io.LoadFromBuffer(Encoded(ioGIF, clBlue));
        EXPECT_EQ(view.image.GetPixelAsRGB(0, 0), MakeRGB(255, 0, 0));
        EXPECT_EQ(holder.picture.Width(), 40);
    }
    EXPECT_TRUE(io.TargetBitmap()->HasNoImage());

    const Bytes png = Encoded(ioPNG);
    io.RunAsync = true;
    {
        FakeView view;
        io.SetAttachedView(&view);
        io.LoadFromBuffer(png);
    }
    EXPECT_EQ(io.AttachedView(), nullptr);
    EXPECT_TRUE(io.TargetBitmap()->HasNoImage());
}

TEST(ImageIO, MakesPixelsSquare) {
    const struct {
        TSize size;
        TPoint dpi;
        TSize expected;
        int expected_dpi;
    } cases[] = {{{200, 100}, {300, 150}, {200, 200}, 300},
                 {{100, 200}, {150, 300}, {200, 200}, 300},
                 {{100, 200}, {300, 150}, {50, 200}, 150}};
    for (const bool filtered : {false, true}) {
        for (const auto& row : cases) {
            TImageIO io;
            io.TargetBitmap()->Assign(Solid(row.size.Width, row.size.Height, clRed));
            io.TargetBitmap()->GetAlphaChannel()->FillWithValue(99);
            io.FormatParams().SetDpiX(row.dpi.X);
            io.FormatParams().SetDpiY(row.dpi.Y);
            TMemoryStream stream;
            io.SaveToStreamPNG(stream);
            io.AutoAdjustDPI = true;
            io.FilteredAdjustDPI = filtered;
            io.LoadFromBuffer(stream.Data());
            EXPECT_EQ(io.TargetBitmap()->Size(), row.expected);
            EXPECT_EQ(io.FormatParams().DpiX, row.expected_dpi);
            EXPECT_EQ(io.TargetBitmap()->GetAlphaPixel(40, 190), 99);
        }
    }
}

TEST(ImageMultiIO, FollowsTheViewsList) {
    FakeView view;
    view.count = 3;
    TImageMultiIO io;
    io.SetAttachedMView(&view);
    const auto qualities = [&] {
        std::vector<int> result;
        for (int i = 0; io.GetParams(i); ++i) result.push_back(io.GetParams(i)->JPEGQuality);
        return result;
    };
    for (int i = 0; i < 3; ++i) io.GetParams(i)->JPEGQuality = i;

    view.InsertImageEx(1);
    view.InsertImageEx(4);
    io.GetParams(2)->JPEGQuality = 9;
    EXPECT_THAT(qualities(), ElementsAre(0, 1, 9, 2, 2));
    view.Announce(ckMoved, 0, 7);
    view.Announce(ckExchanged, 0, 1);
    view.Announce(ckDeleted, 2);
    EXPECT_THAT(qualities(), ElementsAre(9, 1, 2, 0));
    EXPECT_THROW(io.ExchangeImageParams(0, 4), EListError);
}

TEST(ImageMultiIO, InsertsAcquiredImagesOneAfterAnother) {
    TImageMultiIO io;
    FakeView view;
    io.SetAttachedMView(&view);
    std::vector<int> indexes;
    io.OnAfterAcquireBitmap = [&](TComponent*, int index) { indexes.push_back(index); };
    io.OnAcquireBitmap = [](TComponent*, TRasterBitmap& image, bool& handled) { handled = image.Width() == 2; };
    io.AcquirePosition = 7;
    for (const int width : {1, 2, 3}) {
        TRasterBitmap image = Solid(width, 1, clRed);
        io.DoAcquireBitmap(image);
    }
    EXPECT_THAT(indexes, ElementsAre(0, 1));
    EXPECT_EQ(view.image.Width(), 3);
    EXPECT_EQ(view.delay, 100);
}

TEST(ScannerParams, ReleaseTheSourceManagerEvenWhenTheLogFails) {
    const test::TempFolder folder;
    const ScopeExit no_log([] { ScannerLogFileName.clear(); });
    const auto load = [](ScannerSharedState& state) {
        state.Library = dlopen(nullptr, RTLD_NOW);
        state.ProxyWindow = std::make_unique<TComponent>();
    };

    ScannerLogFileName = folder.Write("log", "");
    load(std::make_unique<TImageIO>()->ScannerParams.SharedState);
    EXPECT_THAT(folder.Read("log"), testing::MatchesRegex(".* : DestroyProxyWindow\n.* : destroyed\n"
                                                          ".* : TwainUnloadSourceManager\n.* : Unload OK\n"));

    ScannerLogFileName = folder / "missing";
    load(std::make_unique<TImageIO>()->ScannerParams.SharedState);
    ScannerSharedState state;
    load(state);
    EXPECT_THROW(ReleaseScannerSharedState(state), EInOutError);
    EXPECT_EQ(state.Library, nullptr);
    EXPECT_EQ(state.ProxyWindow, nullptr);
}

}  // namespace
}  // namespace reelpost::image
