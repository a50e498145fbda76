#include <gmock/gmock.h>

#include <set>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include "image/views/thumbnails/image_multi_view.h"
#include "platform/base/memory_stream.h"
#include "platform/base/text.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/qt_bridge.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

TColor ColorOfFile(int number) { return RGB(number % 256, 40 + number / 256 * 50, 200); }

TSize TextExtentOf(const TFont& font, std::u16string_view text) {
    TBitmap measure(1, 1);
    measure.Canvas().Font = font;
    return measure.Canvas().TextExtent(text);
}
int TextWidthOf(const TFont& font, std::u16string_view text) { return TextExtentOf(font, text).Width; }
int TextHeightOf(const TFont& font, std::u16string_view text) { return TextExtentOf(font, text).Height; }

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

TEST_F(Thumbnails, TheStyleChoosersBoxesAreHitWhereTheyLie) {
    Show({{.ThumbWidth = 280, .ThumbHeight = 40}, mdGrid, 1, 35, 8, ssVertical}, 3);
    view_->SetStyle(ramsFlat);
    const std::pair<TPoint, int> hits[] = {
        {{35, 8}, 0},   {{314, 47}, 0}, {{34, 20}, -1},  {{315, 20}, -1}, {{100, 52}, -1},
        {{100, 56}, 1}, {{314, 95}, 1}, {{314, 96}, -1}, {{35, 104}, 2},
    };
    for (const auto& [point, index] : hits) EXPECT_EQ(view_->ImageAtPos(point), index) << point.X << ", " << point.Y;
    Click({100, 52});
    Click({100, 60});
    EXPECT_THAT(events_, ElementsAre(1));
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

TEST_F(Thumbnails, AFileThatFailsShowsItsTypesIconOrAQuestionMark) {
    const auto colours_of = [](const TRasterBitmap& picture) {
        std::set<TColor> colours;
        for (int y = 0; y < picture.Height(); ++y) {
            for (int x = 0; x < picture.Width(); ++x) colours.insert(TRGBToColor(picture.GetPixelRGB(x, y)));
        }
        return colours;
    };
    for (const bool icon : {true, false}) {
        Show({.GridWidth = 4, .ShowShellIconOnError = icon});
        const int index = view_->AppendImage();
        EXPECT_FALSE(view_->SetImageFromFile(index, u"/no/such/picture.png"));
        const TRasterBitmap& picture = *view_->GetRasterBitmap();
        const std::set<TColor> colours = colours_of(picture);
        if (icon) {
            EXPECT_EQ(picture.Size(), (TSize{32, 32}));
            EXPECT_GT(colours.size(), 2u);
            const TRasterBitmap* alpha = picture.AlphaChannel();
            ASSERT_NE(alpha, nullptr);
            int clear = 0, coloured = 0;
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 32; ++x) {
                    if (alpha->RowPointer(y)[x] > 0) continue;
                    ++clear;
                    coloured += TRGBToColor(picture.GetPixelRGB(x, y)) != clWhite;
                }
            }
            EXPECT_EQ(coloured, 0) << "clear pixels that are not white";
            EXPECT_GT(clear, 0) << "the icon fills its square";
        } else {
            EXPECT_EQ(picture.Size(), (TSize{100, 100}));
            for (const TColor colour : {clWhite, clBlue, clGray}) EXPECT_TRUE(colours.contains(colour)) << colour;
        }
    }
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

TEST_F(Thumbnails, EachCaptionOwnsACopyOfTheViewsFont) {
    const TFont first{.Name = u"DejaVu Sans Mono", .Height = -13, .Color = clNavy};
    view_->SetFont(first);
    Show({.GridWidth = 4}, 2);
    view_->Entry(1).TopCaption.Font.Edit().Color = clRed;
    view_->Entry(1).BottomCaption = view_->Entry(1).TopCaption;
    view_->Entry(1).BottomCaption.Font.Edit().Height = -20;
    view_->SetFont({.Name = u"DejaVu Serif", .Height = -11});
    view_->InsertImageEx(2);

    const auto fonts = [this](int index) {
        const ImageEntry& entry = view_->Entry(index);
        return std::vector<TFont>{entry.TopCaption.Font, entry.InfoCaption.Font, entry.BottomCaption.Font};
    };
    TFont red = first, larger = first;
    red.Color = clRed;
    larger.Color = clRed;
    larger.Height = -20;
    EXPECT_THAT(fonts(0), ElementsAre(first, first, first));
    EXPECT_THAT(fonts(1), ElementsAre(red, first, larger));
    EXPECT_EQ(fonts(2)[0].Name, u"DejaVu Serif");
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

TEST_F(Thumbnails, ShortensCaptionsByWhatIsDrawnAndKeepsRoomForTheBottomOne) {
    const std::u16string letters = u"ABCDEFGHIJ";
    const TFont font{.Name = u"DejaVu Sans", .Height = 24, .Color = clBlack};
    // What a band of the box shows, drawn once more here.
    const auto band = [&](const std::u16string& text, TColor background) {
        TBitmap bitmap(100, 30, pf24bit);
        bitmap.Canvas().Brush = {.Color = background};
        bitmap.Canvas().FillRect(bitmap.Bounds());
        bitmap.Canvas().Font = font;
        bitmap.Canvas().TextOut((100 - bitmap.Canvas().TextWidth(text)) / 2, 0, text);
        return ToQImage(bitmap);
    };
    const auto fitting = [&](TTruncationSide side) {
        for (size_t k = 2; k < letters.size(); ++k) {
            const std::u16string text = side == TTruncationSide::kKeepEnd
                                            ? u"..." + letters.substr(k)
                                            : letters.substr(0, letters.size() - k) + u"...";
            if (TextWidthOf(font, text) <= 100) return text;
        }
        return std::u16string();
    };
    Show({.GridWidth = 4,
          .Style = ramsFlat,
          .SelectionStyle = rassFramed,
          .HighlightColor = clYellow,
          .HighlightTextColor = clBlack});
    view_->SetImage(view_->AppendImage(), TRasterBitmap(100, 100, ra24RGB));
    view_->Entry(0).BottomCaption = {.Caption = u"low", .Font = font, .Background = clWhite};

    struct CaptionCase {
        TTruncationSide side;
        bool selected;
        std::u16string drawn;
        TColor background;
    };
    const CaptionCase cases[] = {
        {TTruncationSide::kKeepEnd, false, fitting(TTruncationSide::kKeepEnd), clWhite},
        {TTruncationSide::kKeepStart, false, fitting(TTruncationSide::kKeepStart), clWhite},
        {TTruncationSide::kKeepEnd, true, fitting(TTruncationSide::kKeepEnd), clYellow},
    };
    for (const auto& [side, selected, drawn, background] : cases) {
        ASSERT_FALSE(drawn.empty());
        selected ? view_->SelectImage(0) : view_->Deselect();
        view_->Entry(0).TopCaption = {.Caption = letters, .Font = font, .Background = clWhite, .TruncationSide = side};
        view_->Update();
        const QImage picture = Picture();
        const int height = TextHeightOf(font, drawn);
        EXPECT_EQ(picture.copy(4, 4, 100, height).convertToFormat(QImage::Format_RGB32),
                  band(drawn, background).convertToFormat(QImage::Format_RGB32).copy(0, 0, 100, height))
            << ToUtf8(drawn);
    }
    // The black picture fills what the bottom caption leaves, and is centred in it.
    const int room = 100 - TextHeightOf(font, u"low");
    EXPECT_EQ(ColorAt({4 + (100 - room) / 2 + 1, 4 + room - 1}), clBlack);
    EXPECT_EQ(ColorAt({4 + (100 - room) / 2 - 1, 4 + room / 2}), clYellow);
}

TEST_F(Thumbnails, TellsWhereEachPictureWasDrawnAndLetsTheBoxShrink) {
    Show({.GridWidth = 4, .UpperGap = 4, .BottomGap = 4});
    view_->SetImage(view_->AppendImage(), TRasterBitmap(200, 100, ra24RGB));
    std::vector<TRect> drawn;
    view_->OnImageDraw2 = [&](int, TPoint, const TRect& picture, TCanvas&) { drawn.push_back(picture); };
    view_->Repaint();
    view_->OnBeforeImageDrawEx = [](int, TPoint, TBitmap&, TRect& box) { box = {10, 20, 90, 80}; };
    view_->Update();
    view_->Repaint();
    // Between the gaps, the first box leaves 100 x 92 pixels and the shrunk one 80 x 52; each picture is centred there.
    EXPECT_THAT(drawn, ElementsAre(TRect{4, 29, 104, 79}, TRect{14, 34, 94, 74}));
}

TEST_F(Thumbnails, DrawsTransparencyAlikeWhenTheThumbnailIsMadeAndWhenItIsKept) {
    TRasterBitmap image(20, 20, ra24RGB);
    image.FillWithValue(clRed);
    image.GetAlphaChannel()->FillRegion(0, 0, 9, 19, 0);
    // Without the alpha channel, what lies under a transparent pixel is the grey that resampling leaves there.
    for (const auto& [alpha, expected] : {std::pair{true, clWhite}, {false, RGB(128, 128, 128)}}) {
        Show({.GridWidth = 4, .Style = ramsFlat, .ThumbnailsBackground = clWhite, .EnableAlphaChannel = alpha});
        view_->SetImage(view_->AppendImage(), image);
        EXPECT_EQ(ColorAt(CenterOf(view_->SelectedImage()) - QPoint(25, 0)), expected) << "when made";
        view_->Repaint();
        EXPECT_EQ(ColorAt(CenterOf(view_->SelectedImage()) - QPoint(25, 0)), expected) << "when kept";
    }
}

TEST_F(Thumbnails, KeepsTheColoursOfPaletteImages) {
    TRasterBitmap image(300, 300, ra8p);
    image.SetPaletteEntry(0, MakeRGB(0, 160, 80));
    image.FillWithValue(0);
    for (const TRasterStoreType store : {ratNormal, ratThumb}) {
        Show({{.StoreType = store}, mdGrid, 4});
        view_->SetImage(view_->AppendImage(), image);
        EXPECT_EQ(ColorAt(CenterOf(view_->SelectedImage())), RGB(0, 160, 80)) << store;
        view_->Repaint();
        EXPECT_EQ(ColorAt(CenterOf(view_->SelectedImage())), RGB(0, 160, 80)) << store;
    }
}

TEST_F(Thumbnails, KeepsAnImageThatIsHandedOutWhileItIsFarFromView) {
    Show({.GridWidth = 4, .ThreadPoolSize = 0, .KeepLoadedMargin = 0});
    for (int i = 0; i < 40; ++i) {
        view_->InsertImageEx(i);
        view_->Entry(i).FileName = WriteFile(std::to_string(i) + ".png", clRed);
    }
    view_->SelectImage(0);
    TRasterBitmap* handed_out = view_->GetRasterBitmap();
    ASSERT_NE(handed_out, nullptr);
    handed_out->FillWithValue(clBlue);
    view_->SetViewY(9 * 104);
    view_->Repaint();
    EXPECT_EQ(view_->ImageOriginalSize(1), TSize{}) << "a neighbour that nobody holds stays loaded";
    EXPECT_EQ(view_->GetRasterBitmap(), handed_out);
    view_->SelectImage(1);
    view_->SetViewY(0);
    EXPECT_EQ(ColorAt(CenterOf(0)), clBlue);
}

TEST_F(Thumbnails, ShowsAFrameOfAFileAndTakesItsDelay) {
    const std::string gif = (folder_ / "frames.gif").native();
    const test::CommandResult made = test::RunCommand(
        {"convert", "-delay", "7", "-size", "8x8", "xc:red", "-delay", "9", "xc:lime", "xc:blue", gif});
    if (made.status != 0) GTEST_SKIP() << "no ImageMagick: " << made.errors;
    Show({.GridWidth = 4, .ThreadPoolSize = 0});
    for (const auto& [name, color, delay] :
         {std::tuple{u"::1", clLime, 90}, {u"::2", clBlue, 90}, {u"::0", clRed, 70}, {u"::x", clRed, 70}}) {
        const int index = view_->ImageCount();
        view_->InsertImageEx(index);
        view_->Entry(index).FileName = ToUtf16(gif) + name;
        EXPECT_EQ(ColorAt(CenterOf(index)), color) << ToUtf8(name);
        EXPECT_EQ(view_->Entry(index).DelayTime, delay) << ToUtf8(name);
    }
}

TEST_F(Thumbnails, ShowsFramesOfVideosAsFfmpegDecodesThem) {
    Show({.GridWidth = 4, .ThreadPoolSize = 0});
    for (const std::string name : {"clip.avi", "clip.mp4"}) {
        SCOPED_TRACE(name);
        const std::string clip = folder_ / name;
        test::OutputOf({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=40x30:rate=15", "-frames:v", "24",
                        "-g", "8", "-c:v", name.ends_with(".avi") ? "mjpeg" : "libx264", clip});
        for (const int frame : {9, 2, 23}) {
            const int index = view_->ImageCount();
            view_->InsertImageEx(index);
            view_->Entry(index).FileName = ToUtf16(clip + "::" + std::to_string(frame));
            const TRasterBitmap* bitmap = view_->GetBitmap(index);
            ASSERT_NE(bitmap, nullptr);
            std::string rows;
            for (int y = 0; y < bitmap->Height(); ++y)
                rows.append(reinterpret_cast<const char*>(bitmap->RowPointer(y)), size_t(bitmap->Width()) * 3);
            const std::string expected = test::OutputOf({"ffmpeg", "-v", "error", "-i", clip, "-vf",
                                                         "select=eq(n\\," + std::to_string(frame) + ")", "-frames:v",
                                                         "1", "-f", "rawvideo", "-pix_fmt", "bgr24", "-"});
            EXPECT_TRUE(rows == expected) << frame;
            EXPECT_EQ(view_->Entry(index).DelayTime, 67);
            view_->ReleaseBitmap(index, false);
        }
    }
    // A frame beyond the end shows the error picture.
    const int index = view_->ImageCount();
    view_->InsertImageEx(index);
    view_->Entry(index).FileName = ToUtf16((folder_ / "clip.mp4").native()) + u"::24";
    const TRasterBitmap* bitmap = view_->GetBitmap(index);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_NE(bitmap->Size(), (TSize{40, 30}));
}

TEST_F(Thumbnails, LendsTheSelectedImageToItsProcessorAndPassesItsEventsOn) {
    Show({.GridWidth = 4});
    int finished = 0, progress = 0;
    view_->SetOnFinishWork([&](TComponent*) { ++finished; });
    view_->SetOnProgress([&](TComponent*, int) { ++progress; });
    for (int i = 0; i < 2; ++i) view_->SetImageFromFile(view_->AppendImage(), WriteFile("a.png", clRed));
    view_->Deselect();
    TImageProc& proc = view_->GetProc();
    EXPECT_EQ(view_->SelectedImage(), 0);
    proc.Fill(clBlue);
    EXPECT_EQ(ColorAt(CenterOf(0)), clBlue);
    view_->SelectImage(1);
    view_->Update();
    EXPECT_EQ(ColorAt(CenterOf(0)), clBlue) << "the change was stored when the selection moved";
    EXPECT_EQ(ColorAt(CenterOf(1)), clRed);
    EXPECT_EQ(finished, 1);
    EXPECT_GT(progress, 0);
    view_->GetMIO().DoFinishWork();
    EXPECT_EQ(finished, 2);
}

TEST_F(Thumbnails, SettersLayTheBoxesOutAgainAndWaitForAPlayToEnd) {
    Show({.GridWidth = 4, .PlayLoop = false}, 6);
    view_->SetGridWidth(2);
    view_->SetThumbWidth(50);
    EXPECT_EQ(view_->ImageAtPos({4 + 54 + 10, 4 + 104 + 10}), 3);
    view_->SetPlaying(true);
    view_->SetDisplayMode(mdGrid);
    EXPECT_EQ(view_->DisplayMode(), mdSingle);
    view_->SetPlaying(false);
    EXPECT_EQ(view_->DisplayMode(), mdGrid);
}

TEST_F(Thumbnails, TheWheelMovesOneRowATurnAndFiresOnlyForTheUser) {
    Show({.GridWidth = 4}, 40);
    int changes = 0;
    view_->OnViewChange = [&] { ++changes; };
    for (const int step : {120, 240, -120, 120}) {
        QWheelEvent wheel({50, 50}, view_->viewport()->mapToGlobal(QPointF(50, 50)), {}, {0, -step}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view_->viewport(), &wheel);
    }
    EXPECT_EQ(view_->ViewY(), 2 * 104);
    view_->SetViewY(0);
    EXPECT_EQ(changes, 4);
}

}  // namespace
}  // namespace reelpost::image
