// Photoshop documents' layers, loaded into a view's stack and saved from it, judged by ImageMagick.
#include "image/codecs/psd/psd.h"
#include "image/io/image_io.h"
#include "image_view_fixtures.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

/// Opaque where x + y is even, half transparent elsewhere.
TRasterBitmap LeafImage() {
    TRasterBitmap image = Pattern(6, 4, [](int x, int y) { return MakeRGB(255, 128 + x, y); });
    TRasterBitmap& alpha = *image.GetAlphaChannel();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) alpha.RowPointer(y)[x] = (x + y) % 2 ? 128 : 255;
    alpha.Full = false;
    return image;
}

TPSDLayer DocumentLayer(const TRasterBitmap& image, int x, int y, std::string name) {
    TPSDLayer layer;
    layer.Bitmap.Assign(image);
    layer.PosX = x;
    layer.PosY = y;
    layer.Name = std::move(name);
    return layer;
}

/// A document written by our own writer: a ground of 24 x 16 and a leaf over it, or only the leaf, away from the
/// corner.
std::string OurDocument(bool with_ground) {
    std::vector<TPSDLayer> layers;
    if (with_ground) layers.push_back(DocumentLayer(Coordinates(24, 16), 0, 0, "Ground"));
    layers.push_back(DocumentLayer(LeafImage(), 5, 3, "Leaf"));
    layers.back().Opacity = 200;
    TMemoryStream out;
    TIOParamsVals params;
    params.DpiX = params.DpiY = 150;
    TProgressRecord progress;
    WritePSDStream(out, params, progress, layers, Coordinates(24, 16));
    EXPECT_FALSE(progress.Aborted());
    return std::string(AsText(out.Data()));
}

/// The same two layers, as ImageMagick writes them.
std::string ImageMagickDocument() {
    // The leaf's transparency falls from the top row to the bottom one.
    const std::vector<std::string> leaf{
        "(",    "-size",  "6x4",  "xc:#ff8000", "(",           "-size",      "6x4",     "gradient:white-black",
        ")",    "-alpha", "off",  "-compose",   "CopyOpacity", "-composite", "-repage", "+5+3",
        "-set", "label",  "Leaf", ")"};
    std::vector<std::string> command{"convert-im6", "-size",      "24x16", "xc:#204060", "(",      "-size",
                                     "24x16",       "xc:#204060", "-set",  "label",      "Ground", ")"};
    command.insert(command.end(), leaf.begin(), leaf.end());
    command.push_back("psd:-");
    return test::OutputOf(command);
}

/// What ImageMagick reads of each image of a document: the merged one first, then each layer.
std::vector<std::string> JudgedImages(std::string_view file, const std::string& format) {
    const std::string text = test::OutputOf({"identify-im6", "-format", format + "\n", "psd:-"}, file);
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::string JudgedRGBA(std::string_view file, int index) {
    return test::OutputOf({"convert-im6", "psd:-[" + std::to_string(index) + "]", "-depth", "8", "rgba:-"}, file);
}

std::string RGBAOf(const TRasterBitmap& image) {
    std::string bytes;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const TRGB pixel = image.GetPixelRGB(x, y);
            const TRasterBitmap* alpha = image.AlphaChannel();
            bytes +=
                std::string{char(pixel.R), char(pixel.G), char(pixel.B), char(alpha ? alpha->GetPixelByte(x, y) : 255)};
        }
    return bytes;
}

struct LayeredDocuments : testing::Test {
    LayeredDocuments() : shown(120, 90) {
        // Layers that the load must replace.
        view.GetRasterBitmap()->Assign(Coordinates(40, 30));
        view.AddLayer();
        view.GetRasterBitmap()->Assign(Coordinates(7, 7));
        view.SetDpi(300, 300);
        io.FormatParams().PSDLoadLayers = true;
    }

    /// Runs a load or save, on a worker when asked, and waits for its finish.
    void Run(bool on_worker, const std::function<void()>& work) {
        int finished = 0;
        io.OnFinishWork = [&](TComponent*) { ++finished; };
        io.RunAsync = on_worker;
        work();
        if (on_worker) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return finished > 0; }, 20'000));
        }
        io.WaitWorkers();
        EXPECT_EQ(finished, 1);
        io.OnFinishWork = nullptr;
    }

    void Load(std::string_view file, bool on_worker) {
        const Path path = folder.Write("layers.psd", file);
        Run(on_worker, [&] { io.LoadFromFile(path.u16string()); });
    }

    test::TempFolder folder;
    ShownView shown;
    ExposedView& view = *shown.view;
    TImageIO& io = view.GetIO();
};

TEST_F(LayeredDocuments, LoadsTheLayersOfADocumentInPlaceOfTheViewsOwn) {
    const std::string ours = OurDocument(true), judged = ImageMagickDocument();
    const struct {
        const std::string& file;
        bool on_worker;
    } cases[] = {{ours, false}, {ours, true}, {judged, false}, {judged, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (&c.file == &ours ? "ours" : "ImageMagick's") << " worker " << c.on_worker);
        Load(c.file, c.on_worker);
        ASSERT_FALSE(io.AbortFlag());
        ASSERT_EQ(view.LayersCount(), 2);
        const TRasterLayer &ground = view.GetLayer(0), &leaf = view.GetLayer(1);
        EXPECT_EQ(ground.Name, "Ground");
        EXPECT_EQ(ground.Bitmap().Size(), (TSize{24, 16}));
        EXPECT_EQ(leaf.Name, "Leaf");
        EXPECT_EQ(TPoint(leaf.PosX, leaf.PosY), TPoint(5, 3));
        EXPECT_EQ(leaf.Bitmap().Size(), (TSize{6, 4}));
        if (&c.file == &ours) {
            EXPECT_TRUE(RGBAOf(ground.Bitmap()) == RGBAOf(Coordinates(24, 16)));
            EXPECT_TRUE(RGBAOf(leaf.Bitmap()) == RGBAOf(LeafImage()));
            EXPECT_EQ(leaf.Transparency, 200);
            EXPECT_EQ(io.FormatParams().DpiX, 150);
            EXPECT_EQ(view.DpiX(), 150);
        } else {
            EXPECT_TRUE(RGBAOf(ground.Bitmap()) == JudgedRGBA(c.file, 1));
            EXPECT_TRUE(RGBAOf(leaf.Bitmap()) == JudgedRGBA(c.file, 2));
            EXPECT_EQ(leaf.Bitmap().AlphaChannel()->GetPixelByte(5, 3), 0);
        }
        // The component works on the view's layers from now on, and keeps the file's resolution.
        EXPECT_EQ(io.TargetBitmap(), view.GetRasterBitmap());
        EXPECT_EQ(io.FormatParams().Width, 24);
    }
}

TEST_F(LayeredDocuments, PutsAFirstLayerAwayFromTheCornerOverATransparentPage) {
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace);
        io.FormatParams().PSDReplaceLayers = replace;
        const int before = view.LayersCount();
        Load(OurDocument(false), false);
        ASSERT_FALSE(io.AbortFlag());
        const int page = replace ? 0 : before;
        ASSERT_EQ(view.LayersCount(), page + 2);
        const TRasterLayer& ground = view.GetLayer(page);
        EXPECT_TRUE(ground.Locked);
        EXPECT_EQ(ground.Bitmap().Size(), (TSize{24, 16}));
        EXPECT_EQ(ground.Bitmap().AlphaChannel()->GetPixelByte(10, 10), 0);
        EXPECT_EQ(TPoint(view.GetLayer(page + 1).PosX, view.GetLayer(page + 1).PosY), TPoint(5, 3));
        if (!replace) {
            EXPECT_EQ(view.GetLayer(0).Bitmap().Size(), (TSize{24, 16}));
        }
    }
}

TEST_F(LayeredDocuments, KeepsTheImageOfADocumentWithoutLayers) {
    TRasterBitmap image = Coordinates(9, 5);
    TMemoryStream file;
    TImageIO plain;
    plain.TargetBitmap()->Assign(image);
    plain.SaveToStream(file, ioPSD);
    // Without layers in the file, the merged image lands in the base layer.
    Bytes bytes = file.Take();
    Load(AsText(bytes), false);
    ASSERT_FALSE(io.AbortFlag());
    EXPECT_EQ(view.LayersCount(), 1);
    EXPECT_TRUE(RGBAOf(view.GetLayer(0).Bitmap()) == RGBAOf(image));
}

TEST_F(LayeredDocuments, SavesTheViewsLayersAndTheirMergedImage) {
    view.ClearLayers();
    view.GetRasterBitmap()->Assign(Coordinates(24, 16));
    view.CurrentLayerObject().Name = "Ground";
    view.AddLayer();
    view.GetRasterBitmap()->Assign(LeafImage());
    TRasterLayer& leaf = view.CurrentLayerObject();
    leaf.PosX = 5;
    leaf.PosY = 3;
    leaf.Name = "Leaf";
    TRasterBitmap merged;
    view.RenderLayersTo(merged);

    for (const bool on_worker : {false, true}) {
        SCOPED_TRACE(on_worker);
        Run(on_worker, [&] { io.SaveToFile((folder / "saved.psd").u16string()); });
        ASSERT_FALSE(io.AbortFlag());
        const std::string file = folder.Read("saved.psd");
        EXPECT_EQ(JudgedImages(file, "%w %h %X %Y %l"),
                  (std::vector<std::string>{"24 16 +0 +0 ", "24 16 +0 +0 Ground", "6 4 +5 +3 Leaf"}));
        EXPECT_TRUE(JudgedRGBA(file, 1) == RGBAOf(Coordinates(24, 16)));
        EXPECT_TRUE(JudgedRGBA(file, 2) == RGBAOf(LeafImage()));
        EXPECT_TRUE(JudgedRGBA(file, 0) == RGBAOf(merged));
        // The view's own layers are untouched.
        EXPECT_EQ(view.LayersCount(), 2);
        EXPECT_EQ(view.GetLayer(1).Bitmap().PixelFormat(), ra24RGB);
    }
}

TEST_F(LayeredDocuments, CarriesALayersMaskBothWays) {
    view.ClearLayers();
    view.GetRasterBitmap()->Assign(Coordinates(24, 16));
    view.AddLayer();
    view.GetRasterBitmap()->Assign(Coordinates(6, 4, 9));
    view.CurrentLayerObject().PosX = 5;
    view.CurrentLayerObject().PosY = 3;
    view.CurrentLayerObject().Transparency = 90;
    view.AddLayer();
    TRasterBitmap mask(3, 2, ra8g);
    for (int x = 0; x < 3; ++x) mask.RowPointer(0)[x] = mask.RowPointer(1)[x] = uint8_t(x * 100);
    view.GetRasterBitmap()->Assign(mask);
    TRasterLayer& mask_layer = view.CurrentLayerObject();
    mask_layer.IsMask = true;
    mask_layer.Visible = false;
    mask_layer.PosX = 6;
    mask_layer.PosY = 4;
    TMemoryStream saved;
    io.SaveToStream(saved, ioPSD);
    ASSERT_FALSE(io.AbortFlag());

    view.ClearLayers();
    Load(AsText(saved.Data()), false);
    ASSERT_FALSE(io.AbortFlag());
    ASSERT_EQ(view.LayersCount(), 3);
    EXPECT_EQ(view.GetLayer(1).Transparency, 90);
    const TRasterLayer& loaded = view.GetLayer(2);
    EXPECT_TRUE(loaded.IsMask);
    EXPECT_FALSE(loaded.Visible);
    EXPECT_EQ(TPoint(loaded.PosX, loaded.PosY), TPoint(6, 4));
    EXPECT_TRUE(loaded.Bitmap().WriteRawImage() == mask.WriteRawImage());
}

TEST(LayeredDocumentsWithoutAView, SaveTheImageAndLoadTheMergedOne) {
    TImageIO io;
    io.TargetBitmap()->Assign(Coordinates(24, 16));
    TMemoryStream saved;
    io.SaveToStream(saved, ioPSD);
    ASSERT_FALSE(io.AbortFlag());
    // The image alone, as the only layer and merged.
    const std::string written(AsText(saved.Data()));
    EXPECT_EQ(JudgedImages(written, "%w %h %X %Y"), (std::vector<std::string>{"24 16 +0 +0", "24 16 +0 +0"}));
    EXPECT_TRUE(JudgedRGBA(written, 0) == RGBAOf(Coordinates(24, 16)));
    EXPECT_TRUE(JudgedRGBA(written, 1) == RGBAOf(Coordinates(24, 16)));

    // Asking for layers with no view to take them still gives the image.
    io.FormatParams().PSDLoadLayers = true;
    const std::string document = OurDocument(true);
    TMemoryStream file;
    file.WriteBytes(AsBytes(document));
    file.SetPosition(0);
    io.LoadFromStreamFormat(file, ioPSD);
    ASSERT_FALSE(io.AbortFlag());
    EXPECT_TRUE(RGBAOf(*io.TargetBitmap()) == RGBAOf(Coordinates(24, 16)));
}

}  // namespace
}  // namespace reelpost::image
