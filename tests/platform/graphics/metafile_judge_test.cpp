// Metafiles made by LibreOffice, and ones that we record, play as LibreOffice renders them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>

#include "platform/base/byte_writer.h"
#include "platform/base/file_stream.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/emf_writer.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/metafile_canvas.h"
#include "platform/graphics/qt_bridge.h"
#include "support/command.h"
#include "support/locations.h"
#include "support/temp_folder.h"

namespace reelpost {
namespace {

Path Fixture(const char* name) { return test::SourceFolder() / "tests/platform/graphics/metafile_fixtures" / name; }

/// Runs LibreOffice without a display, with a profile of its own in the folder.
void RunLibreOffice(const test::TempFolder& folder, std::vector<std::string> arguments) {
    std::vector<std::string> command{"soffice", "-env:UserInstallation=file://" + (folder / "profile").string(),
                                     "--headless", "--norestore"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    test::OutputOf(command);
}

/// LibreOffice's own rendering of each file, named after it with ".png".
void RenderWithLibreOffice(const test::TempFolder& folder, const std::vector<Path>& files) {
    std::vector<std::string> arguments{"--convert-to", "png", "--outdir", (folder / "judge").string()};
    for (const Path& file : files) arguments.push_back(file.string());
    RunLibreOffice(folder, arguments);
}

QImage Judged(const test::TempFolder& folder, const std::string& name) {
    return QImage(QString::fromStdString((folder / "judge" / (name + ".png")).string()));
}

QImage PlayThroughOurs(const Path& file) {
    TMetafile metafile;
    metafile.LoadFromFile(file);
    TBitmap bitmap(metafile.Width(), metafile.Height(), pf24bit);
    bitmap.Canvas().FillRect(bitmap.Bounds());
    metafile.Draw(bitmap.Canvas(), bitmap.Bounds());
    return ToQImage(bitmap).convertToFormat(QImage::Format_RGB32);
}

int Distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

/// The smallest rectangle around every pixel that is not white.
QRect Drawn(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Distance(image.pixel(x, y), qRgb(255, 255, 255)) > 30) box |= QRect(x, y, 1, 1);
    return box;
}

struct Agreement {
    QSize ours;
    QSize theirs;
    /// Of the pixels that lie three or more pixels away from any edge in their rendering.
    double matching = 0;
    int compared = 0;
};

/// Compares what both drew, each cut to its drawn area: edges may differ by a few pixels, areas may not.
Agreement Compare(const QImage& ours_full, const QImage& theirs_full) {
    const QImage theirs_rgb = theirs_full.convertToFormat(QImage::Format_RGB32);
    const QImage ours = ours_full.copy(Drawn(ours_full));
    const QImage theirs = theirs_rgb.copy(Drawn(theirs_rgb));
    Agreement result{ours.size(), theirs.size()};
    int matching = 0;
    for (int y = 3; y + 3 < theirs.height() && y + 3 < ours.height(); ++y) {
        for (int x = 3; x + 3 < theirs.width() && x + 3 < ours.width(); ++x) {
            const QRgb centre = theirs.pixel(x, y);
            bool uniform = true;
            for (int dy = -3; dy <= 3 && uniform; ++dy)
                for (int dx = -3; dx <= 3 && uniform; ++dx)
                    uniform = Distance(theirs.pixel(x + dx, y + dy), centre) < 30;
            if (!uniform) continue;
            ++result.compared;
            if (Distance(ours.pixel(x, y), centre) < 60) ++matching;
        }
    }
    result.matching = result.compared ? double(matching) / result.compared : 0;
    return result;
}

void ExpectAgreement(const QImage& ours, const QImage& theirs, const std::string& what) {
    ASSERT_FALSE(theirs.isNull()) << what;
    const Agreement a = Compare(ours, theirs);
    EXPECT_NEAR(a.ours.width(), a.theirs.width(), 3) << what;
    EXPECT_NEAR(a.ours.height(), a.theirs.height(), 3) << what;
    EXPECT_GT(a.compared, 5000) << what;
    EXPECT_GT(a.matching, 0.98) << what;
}

/// Each file as we play it and as LibreOffice renders it.
void ExpectSameAsLibreOffice(const test::TempFolder& folder, const std::vector<std::string>& names) {
    std::vector<Path> files;
    for (const std::string& name : names) files.push_back(folder / name);
    RenderWithLibreOffice(folder, files);
    for (const std::string& name : names)
        ExpectAgreement(PlayThroughOurs(folder / name), Judged(folder, Path(name).stem().string()), name);
}

TEST(MetafileJudged, LibreOfficeExportsPlayAsLibreOfficeRendersThem) {
    const test::TempFolder folder;
    const Path svg = folder / "drawing.svg";
    std::filesystem::copy_file(Fixture("drawing.svg"), svg);
    RunLibreOffice(folder, {"--convert-to", "emf", "--outdir", folder.Root().string(), svg.string()});
    RunLibreOffice(folder, {"--convert-to", "wmf", "--outdir", folder.Root().string(), svg.string()});
    // The judge names each picture after its file, whatever its extension.
    std::filesystem::rename(folder / "drawing.wmf", folder / "old_style.wmf");
    ExpectSameAsLibreOffice(folder, {"drawing.emf", "old_style.wmf"});
}

TEST(MetafileJudged, InkscapeExportsPlayAsLibreOfficeRendersThem) {
    const test::TempFolder folder;
    const std::string svg = Fixture("drawing.svg").string();
    for (const char* type : {"emf", "wmf"}) {
        const std::string name = std::string("inkscape_") + type + "." + type;
        test::OutputOf(
            {"inkscape", svg, std::string("--export-type=") + type, "--export-filename=" + (folder / name).string()});
    }
    ExpectSameAsLibreOffice(folder, {"inkscape_emf.emf", "inkscape_wmf.wmf"});
}

/// A drawing of every kind of call, in logical units of a fifth of a pixel.
TMetafile RecordDrawing() {
    TMetafileCanvas canvas({400, 300});
    canvas.SetMapMode(MM_ANISOTROPIC);
    canvas.SetWindowExt({2000, 1500});
    canvas.SetViewportExt({400, 300});

    canvas.Brush.Color = clRed;
    canvas.Pen.Width = 10;
    canvas.Rectangle({100, 100, 700, 500});

    canvas.BeginPath();
    canvas.MoveTo(800, 500);
    const TPoint curve[] = {{900, 50}, {1100, 50}, {1200, 500}};
    canvas.PolyBezierTo(curve);
    canvas.LineTo(1000, 700);
    canvas.CloseFigure();
    canvas.EndPath();
    canvas.Brush.Color = clBlue;
    canvas.Pen.Color = clPurple;
    canvas.StrokeAndFillPath();

    canvas.SaveDC();
    canvas.IntersectClipRect({1400, 100, 1700, 700});
    canvas.Brush.Color = clLime;
    canvas.Pen.Style = psClear;
    canvas.Ellipse({1300, 50, 1950, 700});
    canvas.RestoreDC();

    canvas.Font.Name = u"DejaVu Sans";
    canvas.Font.Height = -120;
    canvas.Font.Color = clNavy;
    canvas.Brush.Style = bsClear;
    canvas.TextOut(150, 800, u"Reelpost");

    TBitmap quadrants(4, 4, pf24bit);
    const TColor colors[] = {clRed, clLime, clBlue, clYellow};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) quadrants.Canvas().SetPixel(x, y, colors[(y / 2) * 2 + x / 2]);
    canvas.StretchDraw({1200, 800, 1800, 1400}, quadrants);

    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clFuchsia;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Color = clBlack;
    const TPoint triangle[] = {{100, 1400}, {500, 1000}, {900, 1400}};
    canvas.Polygon(triangle);

    // Arcs, chords and pies, a turned square, and a second mapping.
    canvas.Pen.Width = 5;
    canvas.Brush.Color = clTeal;
    canvas.Chord({750, 750, 1000, 950}, {1000, 850}, {750, 850});
    canvas.Brush.Color = clOlive;
    canvas.Pie({950, 1000, 1150, 1200}, {1150, 1100}, {1050, 1000});
    canvas.Arc({950, 1200, 1150, 1400}, {1150, 1300}, {950, 1300});
    canvas.SaveDC();
    canvas.SetWorldTransform({0.7071f, 0.7071f, -0.7071f, 0.7071f, 1850, 100});
    canvas.Brush.Color = clNavy;
    canvas.Rectangle({0, 0, 100, 100});
    canvas.RestoreDC();
    canvas.SetMapMode(MM_LOMETRIC);
    canvas.SetViewportOrg({0, 300});
    canvas.Brush.Color = clGray;
    canvas.Ellipse({900, 50, 1000, 150});

    return canvas.Finish();
}

TEST(MetafileJudged, RecordedDrawingRendersAsDrawn) {
    const test::TempFolder folder;
    RecordDrawing().SaveToFile(folder / "recorded.emf");
    RenderWithLibreOffice(folder, {folder / "recorded.emf"});
    ExpectAgreement(PlayThroughOurs(folder / "recorded.emf"), Judged(folder, "recorded"), "recorded");
}

/// How a mapping of one logical unit a pixel may flip the axes about the middle of a frame of 200 pixels.
struct Flip {
    const char* name;
    TSize window;
    TSize viewport;
    /// Turned into a world transform of the same flips, for text of the advanced graphics mode.
    bool by_world = false;
    /// The flip of the window's extent whose picture by LibreOffice judges text under this one: it turns text under
    /// a flipped window as the device shows the turn, and leaves it unturned under other flips.
    const char* text_judge = name;
};

constexpr Flip kFlips[] = {
    {"none", {1, 1}, {1, 1}},
    {"x_window", {-1, 1}, {1, 1}},
    {"y_window", {1, -1}, {1, 1}},
    {"both_window", {-1, -1}, {1, 1}},
    {"x_viewport", {1, 1}, {-1, 1}, false, "x_window"},
    {"y_viewport", {1, 1}, {1, -1}, false, "y_window"},
    {"both_viewport", {1, 1}, {-1, -1}, false, "both_window"},
    {"x_world", {-1, 1}, {1, 1}, true, "x_window"},
    {"y_world", {1, -1}, {1, 1}, true, "y_window"},
};

/// A frame of 200 x 200 pixels whose logical point (0, 0) lies in its middle, flipped as asked.
Bytes FlippedMetafile(const Flip& flip, const std::function<void(EmfWriter&)>& records) {
    EmfWriter w;
    w.IncludeBounds({0, 0, 199, 199});
    w.Add(EMR_SETMAPMODE, {MM_ANISOTROPIC});
    const TSize window = flip.by_world ? TSize{1, 1} : flip.window;
    w.Add(EMR_SETWINDOWEXTEX, {100 * window.Width, 100 * window.Height});
    w.Add(EMR_SETVIEWPORTEXTEX, {100 * flip.viewport.Width, 100 * flip.viewport.Height});
    w.Add(EMR_SETVIEWPORTORGEX, {100, 100});
    if (flip.by_world) {
        ByteWriter& out = w.Begin(EMR_SETWORLDTRANSFORM);
        for (const float v : {float(flip.window.Width), 0.f, 0.f, float(flip.window.Height), 0.f, 0.f})
            out.Write<float>(v);
        w.End();
    }
    records(w);
    return w.Finish({0, 0, 5291, 5291}, 2);
}

/// What both drew, cut to its drawn area and shrunk to a few cells of grey: agree in most of them.
double Likeness(const QImage& ours, const QImage& theirs) {
    const auto cells = [](const QImage& image) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        return rgb.copy(Drawn(rgb)).scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const QImage a = cells(ours), b = cells(theirs);
    int alike = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) alike += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) < 80;
    return alike / 576.0;
}

/// The colours in the middles of the quarters of what was drawn, each channel as on or off.
std::string Quarters(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRect drawn = Drawn(rgb);
    std::string quarters;
    for (const double y : {0.25, 0.75})
        for (const double x : {0.25, 0.75}) {
            const QRgb pixel = rgb.pixel(drawn.left() + int(drawn.width() * x), drawn.top() + int(drawn.height() * y));
            quarters +=
                std::string(" ") + "-r"[qRed(pixel) > 128] + "-g"[qGreen(pixel) > 128] + "-b"[qBlue(pixel) > 128];
        }
    return quarters;
}

TEST(MetafileJudged, TextStandsUprightAndTurnsItsWayUnderEveryFlip) {
    const test::TempFolder folder;
    // A block at the reference point, and text turned by 30 degrees from it, written by both text records.
    const auto drawing = [](const Flip& flip, bool wide) {
        return FlippedMetafile(flip, [&](EmfWriter& w) {
            w.Add(EMR_SELECTOBJECT, {int32_t(BLACK_BRUSH)});
            w.Add(EMR_RECTANGLE, {-4, -4, 4, 4});
            ByteWriter& font = w.Begin(EMR_EXTCREATEFONTINDIRECTW);
            for (const int v : {1, -28, 0, 300, 300, 400, 0, 0}) font.Write<int32_t>(v);
            const std::u16string face = u"DejaVu Sans";
            for (int i = 0; i < 32; ++i) font.Write<uint16_t>(i < int(face.size()) ? face[size_t(i)] : 0);
            w.End();
            w.Add(EMR_SELECTOBJECT, {1});
            const std::u16string text = u"Ab\u2192";
            ByteWriter& out = w.Begin(wide ? EMR_EXTTEXTOUTW : EMR_EXTTEXTOUTA);
            w.WriteRect({0, 0, -1, -1});
            out.Write<uint32_t>(flip.by_world ? 2 : 1);  // the graphics mode
            out.Write<float>(1);
            out.Write<float>(1);
            for (const int v : {0, 0, 3, 76, 0, 0, 0, -1, -1, 0}) out.Write<int32_t>(v);
            for (const char16_t c : wide ? text : std::u16string(u"Abc"))
                wide ? out.Write<uint16_t>(c) : out.Write<uint8_t>(uint8_t(c));
            out.WriteZeros(wide ? 2 : 1);
            w.End();
        });
    };
    std::vector<Path> files;
    for (const bool wide : {true, false})
        for (const Flip& flip : kFlips) {
            const Path file = folder / (std::string(flip.name) + (wide ? "_w" : "_a") + ".emf");
            folder.Write(file.filename(), AsText(drawing(flip, wide)));
            if (flip.text_judge == flip.name) files.push_back(file);
        }
    RenderWithLibreOffice(folder, files);
    for (const bool wide : {true, false})
        for (const Flip& flip : kFlips) {
            const std::string suffix = wide ? "_w" : "_a";
            const std::string judge = flip.text_judge + suffix;
            EXPECT_GT(
                Likeness(PlayThroughOurs(folder / (std::string(flip.name) + suffix + ".emf")), Judged(folder, judge)),
                0.9)
                << flip.name << suffix;
        }
}

TEST(MetafileJudged, TransfersMirrorByTheSignsOfTheirSizesUnderEveryFlip) {
    const test::TempFolder folder;
    // A picture of four colours, two pixels by two stored from the bottom up: blue and yellow, then red and lime.
    const auto write_picture = [](ByteWriter& out) {
        for (const uint32_t v : {40u, 2u, 2u, 0x180001u, 0u, 16u, 0u, 0u, 0u, 0u}) out.Write<uint32_t>(v);
        for (const uint8_t byte : {255, 0, 0, 0, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0}) out.Write<uint8_t>(byte);
    };
    // Each record covers 120 x 120 logical units about the middle, as its sizes run.
    const auto drawing = [&](const Flip& flip, uint32_t type, uint32_t rop, TSize size) {
        return FlippedMetafile(flip, [&](EmfWriter& w) {
            const int x = size.Width > 0 ? -60 : 60, y = size.Height > 0 ? -60 : 60;
            ByteWriter& out = w.Begin(type);
            w.WriteRect({0, 0, -1, -1});
            if (type == EMR_STRETCHDIBITS) {
                for (const int v : {x, y, 0, 0, 2, 2, 80, 40, 120, 16, 0, int(rop), size.Width, size.Height})
                    out.Write<int32_t>(v);
            } else {
                for (const int v : {x, y, size.Width, size.Height, int(rop), 0, 0}) out.Write<int32_t>(v);
                for (const float v : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) out.Write<float>(v);
                for (const uint32_t v : {0u, 0u, 108u, 40u, 148u, 16u, 2u, 2u}) out.Write<uint32_t>(v);
            }
            write_picture(out);
            w.End();
        });
    };
    // Copied as they stand, and combined with the white below them, which shows them too.
    std::vector<std::string> names;
    for (const Flip& flip : kFlips) {
        if (flip.by_world) continue;
        for (const auto& [kind, type, rop] :
             {std::tuple{"stretched", EMR_STRETCHBLT, SRCCOPY}, std::tuple{"combined", EMR_STRETCHBLT, SRCAND},
              std::tuple{"dib", EMR_STRETCHDIBITS, SRCCOPY}})
            for (const TSize size : {TSize{120, 120}, TSize{120, -120}, TSize{-120, 120}}) {
                names.push_back(std::string(flip.name) + "_" + kind + "_" + std::to_string(size.Width) + "_" +
                                std::to_string(size.Height) + ".emf");
                folder.Write(names.back(), AsText(drawing(flip, type, rop, size)));
            }
    }
    std::vector<Path> files;
    for (const std::string& name : names) files.push_back(folder / name);
    RenderWithLibreOffice(folder, files);
    // LibreOffice smooths the picture as it stretches it; the colours of its quarters and its size tell its way.
    for (const std::string& name : names) {
        const QImage ours = PlayThroughOurs(folder / name), theirs = Judged(folder, Path(name).stem().string());
        EXPECT_EQ(Quarters(ours), Quarters(theirs)) << name;
        EXPECT_NEAR(Drawn(ours).height(), Drawn(theirs.convertToFormat(QImage::Format_RGB32)).height(), 2) << name;
    }
}

TEST(MetafileConvert, PlaysIntoPicturesOrMoviesAndRefusesWhatItCannotDo) {
    const test::TempFolder folder;
    RecordDrawing().SaveToFile(folder / "drawing.emf");
    const std::string tool = (test::BuildFolder() / "tools/metafile-convert").string();
    const std::string picture = (folder / "drawing.png").string();
    ASSERT_EQ(test::RunCommand({tool, "--width", "200", (folder / "drawing.emf").string(), picture}).status, 0);
    EXPECT_EQ(QImage(QString::fromStdString(picture)).size(), QSize(200, 150));

    const test::CommandResult movie = test::RunCommand({tool, (folder / "drawing.emf").string(), picture + ".swf"});
    EXPECT_EQ(movie.status, 0) << movie.errors;
    EXPECT_EQ(folder.Read("drawing.png.swf").substr(0, 3), "CWS");
    const test::CommandResult other = test::RunCommand({tool, (folder / "drawing.emf").string(), picture + ".gif"});
    EXPECT_EQ(other.status, 1);
    EXPECT_THAT(other.errors, testing::HasSubstr(".swf"));
    const test::CommandResult damaged =
        test::RunCommand({tool, folder.Write("damaged.emf", "not a metafile").string(), picture});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_THAT(damaged.errors, testing::HasSubstr("not valid"));
    EXPECT_EQ(test::RunCommand({tool, "--width", "wide", (folder / "drawing.emf").string(), picture}).errors,
              "metafile-convert: --width takes a whole number, not \"wide\"\n");
}

}  // namespace
}  // namespace reelpost
