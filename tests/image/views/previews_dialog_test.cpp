#include <gmock/gmock.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "image/core/settings.h"
#include "image/views/image_view.h"
#include "image/views/palette_dialog.h"
#include "image/views/previews_dialog.h"
#include "platform/base/memory_stream.h"
#include "platform/base/text.h"
#include "support/command.h"
#include "support/temp_folder.h"
#include "support/user_input.h"

namespace reelpost::image {
namespace {

using test::Eventually;
using test::WhenModal;

TRasterBitmap Picture() {
    TRasterBitmap image(96, 64, ra24RGB);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            image.SetPixelRGB(x, y, MakeRGB(x * 255 / 95, y * 4, (x * y) % 7 == 0 ? 250 : (x ^ y) * 3));
    return image;
}

template <typename T = QWidget>
T& Child(QWidget& form, const char* name) {
    T* child = form.findChild<T*>(name);
    if (child == nullptr) throw std::runtime_error(std::string("no control ") + name);
    return *child;
}

/// Picks an item as the keyboard does.
void Choose(QWidget& form, const char* name, int item) {
    auto& box = Child<QComboBox>(form, name);
    box.setFocus();
    ASSERT_TRUE(Eventually([&] { return box.hasFocus(); }));
    test::Press(Qt::Key_Home);
    for (int step = 0; step < item; ++step) test::Press(Qt::Key_Down);
    ASSERT_EQ(box.currentIndex(), item) << name;
}

/// Picks the first item, or the second when the first is already chosen.
void ChooseAnother(QWidget& form, const char* name) {
    Choose(form, name, Child<QComboBox>(form, name).currentIndex() == 0 ? 1 : 0);
}

void TypeInto(QWidget& form, const char* name, const QString& text) {
    auto& edit = Child<QLineEdit>(form, name);
    edit.setFocus();
    ASSERT_TRUE(Eventually([&] { return edit.hasFocus(); }));
    edit.selectAll();
    test::Type(text);
}

void Click(QWidget& form, const char* name) { test::ClickOn(Child(form, name)); }

/// Clicks a check box on its box, which a wide one has at its left.
void Tick(QWidget& form, const char* name) {
    auto& box = Child<QCheckBox>(form, name);
    const bool before = box.isChecked();
    test::ClickOn(box, QPoint(8, box.height() / 2));
    ASSERT_NE(box.isChecked(), before) << name;
}

/// The tab of a page, as the user clicks it.
void ShowPage(QWidget& form, const char* sheet) {
    auto& pages = Child<QTabWidget>(form, "PageControl1");
    QTabBar& bar = *pages.tabBar();
    const int index = pages.indexOf(&Child(form, sheet));
    ASSERT_TRUE(pages.isTabVisible(index)) << sheet;
    test::ClickOn(bar, bar.tabRect(index).center());
    ASSERT_EQ(pages.currentIndex(), index);
}

int64_t BytesIn(const QLabel& label) {
    const QString text = label.text();
    EXPECT_TRUE(text.endsWith(" bytes")) << text.toStdString();
    return text.chopped(6).toLongLong();
}

std::vector<TRGB> ResultPixels(TfIOPreviews& form) {
    const TRasterBitmap& image = *form.ResultView().GetRasterBitmap();
    std::vector<TRGB> pixels;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) pixels.push_back(image.GetPixelAsRGB(x, y));
    return pixels;
}

/// The pages that the form offers, by their sheets' names.
std::vector<std::string> OfferedPages(QWidget& form) {
    auto& pages = Child<QTabWidget>(form, "PageControl1");
    std::vector<std::string> names;
    for (int index = 0; index < pages.count(); ++index)
        if (pages.isTabVisible(index)) names.push_back(pages.widget(index)->objectName().toStdString());
    return names;
}

/// Text that needs more room than its control has.
std::vector<std::string> ClippedTexts(QWidget& form) {
    std::vector<std::string> clipped;
    for (QWidget* child : form.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&form) || child->window() != &form) continue;
        const auto* label = qobject_cast<QLabel*>(child);
        const auto* button = qobject_cast<QAbstractButton*>(child);
        if ((label == nullptr || label->text().isEmpty()) && (button == nullptr || button->text().isEmpty())) continue;
        if (child->width() < child->minimumSizeHint().width() || child->height() < child->minimumSizeHint().height())
            clipped.push_back(child->objectName().toStdString());
    }
    return clipped;
}

struct PreviewsDialog : testing::Test {
    static void SetUpTestSuite() { InstallPreviewsDialog(); }

    PreviewsDialog() {
        const TRasterBitmap picture = Picture();
        io.TargetBitmap()->Assign(picture);
        io.SimplifiedParamsDialogs = false;
    }

    /// Opens the form with `act` run inside it, and answers what `DoPreviews` did.
    bool Run(TPreviewPages pages, const std::function<void(TfIOPreviews&)>& act) {
        bool acted = false;
        WhenModal([&](QWidget& window) {
            auto& form = dynamic_cast<TfIOPreviews&>(window);
            act(form);
            acted = true;
            if (form.isVisible()) form.reject();
        });
        const bool result = io.DoPreviews(pages);
        EXPECT_TRUE(acted);
        return result;
    }

    TImageIO io;
};

constexpr TPreviewPages kAll = TPreviewPages::FromBits(1);
constexpr TPreviewPages kOfFileType = TPreviewPages::FromBits(2);

TEST_F(PreviewsDialog, OffersThePagesAskedForWithThatOfTheFileTypeInFront) {
    io.FormatParams().FileType = ioUnknown;
    EXPECT_FALSE(io.DoPreviews(kOfFileType));

    io.FormatParams().FileType = ioPNG;
    std::map<bool, QSize> sizes;
    for (const bool simplified : {false, true}) {
        io.SimplifiedParamsDialogs = simplified;
        Run(kAll, [&](TfIOPreviews& form) {
            sizes[simplified] = form.size();
            EXPECT_LE((form.geometry().center() - form.screen()->availableGeometry().center()).manhattanLength(), 2);
            const std::string variant = simplified ? "2" : "1";
            EXPECT_THAT(
                OfferedPages(form),
                testing::ElementsAre("TabSheetJPEG" + variant, "TabSheetTIFF" + variant, "TabSheetGIF" + variant,
                                     "TabSheetBMP1", "TabSheetPCX1", "TabSheetPNG1", "TabSheetTGA1", "TabSheetJ20001"));
            EXPECT_EQ(form.ActiveFormat(), pfPNG);
            EXPECT_EQ(Child(form, "Panel1").isHidden(), simplified);
            EXPECT_TRUE(ClippedTexts(form).empty()) << testing::PrintToString(ClippedTexts(form));
            EXPECT_EQ(Child(form, "Edit13").isHidden(), simplified);
        });
    }
    EXPECT_LT(sizes[true].width(), sizes[false].width());
    EXPECT_LT(sizes[true].height(), sizes[false].height());

    io.SimplifiedParamsDialogs = false;
    io.FormatParams().FileType = ioJ2K;
    Run(kOfFileType + TPreviewPages{ppGIF}, [&](TfIOPreviews& form) {
        EXPECT_THAT(OfferedPages(form), testing::ElementsAre("TabSheetGIF1", "TabSheetJ20001"));
        EXPECT_EQ(form.ActiveFormat(), pfJ2000);
    });
}

/// Each page, the format that its OK writes, and a setting to change on it.
struct PageCase {
    const char* sheet;
    TIOFileType written;
    const char* compressed_size;
    std::function<void(QWidget&)> change;
};

const std::vector<PageCase>& PageCases() {
    static const std::vector<PageCase> cases{
        {"TabSheetJPEG1", ioJPEG, "Label25", [](QWidget& f) { TypeInto(f, "Edit22", "15"); }},
        {"TabSheetTIFF1", ioTIFF, "Label18", [](QWidget& f) { Choose(f, "ComboBox2", 7); }},
        {"TabSheetGIF1", ioGIF, "Label30", [](QWidget& f) { Choose(f, "ComboBox5", 2); }},
        {"TabSheetBMP1", ioBMP, "Label42", [](QWidget& f) { ChooseAnother(f, "ComboBox7"); }},
        {"TabSheetPCX1", ioPCX, "Label48", [](QWidget& f) { ChooseAnother(f, "ComboBox9"); }},
        {"TabSheetPNG1", ioPNG, "Label53", [](QWidget& f) { ChooseAnother(f, "ComboBox10"); }},
        {"TabSheetTGA1", ioTGA, "Label61", [](QWidget& f) { ChooseAnother(f, "ComboBox14"); }},
        {"TabSheetJ20001", ioJ2K, "Label70", [](QWidget& f) { TypeInto(f, "Edit15", "100"); }},
    };
    return cases;
}

/// The pages that only the simplified form has.
const std::vector<PageCase>& SimplifiedPageCases() {
    static const std::vector<PageCase> cases{
        {"TabSheetJPEG2", ioJPEG, "Label76", [](QWidget& f) { TypeInto(f, "Edit16", "15"); }},
        {"TabSheetTIFF2", ioTIFF, "Label80", [](QWidget& f) { Choose(f, "ComboBox17", 2); }},
        {"TabSheetGIF2", ioGIF, "Label86", [](QWidget& f) { Choose(f, "ComboBox18", 2); }},
    };
    return cases;
}

TEST_F(PreviewsDialog, EveryPageShowsAPreviewAndTheSizeThatSavingWrites) {
    io.PreviewsParams = {ioppApplyButton, ioppDefaultLockPreview};
    const auto check_pages = [&](TfIOPreviews& form, const std::vector<PageCase>& pages) {
        for (const PageCase& page : pages) {
            SCOPED_TRACE(page.sheet);
            ShowPage(form, page.sheet);
            auto& size = Child<QLabel>(form, page.compressed_size);
            const std::vector<TRGB> before = ResultPixels(form);
            const int64_t bytes_before = BytesIn(size);
            EXPECT_GT(form.ResultView().GetRasterBitmap()->Width(), 1);
            EXPECT_TRUE(ClippedTexts(form).empty()) << testing::PrintToString(ClippedTexts(form));

            page.change(form);
            EXPECT_TRUE(Child(form, "Button4").isEnabled());
            const int64_t bytes = BytesIn(size);
            EXPECT_NE(bytes, bytes_before);
            if (page.written != ioTIFF) {
                EXPECT_NE(ResultPixels(form), before);
            }
            Click(form, "Button4");
            EXPECT_EQ(io.FormatParams().FileType, page.written);

            // What saving with the applied settings writes, from a component of its own.
            TImageIO saver;
            saver.TargetBitmap()->Assign(*io.TargetBitmap());
            saver.FormatParams().AssignSaveSettings(io.FormatParams());
            TMemoryStream saved;
            saver.SaveToStream(saved, page.written);
            EXPECT_EQ(saved.Size(), bytes);
        }
    };
    for (const TMsgLanguage language : {msEnglish, msGerman, msJapanese}) {
        io.MsgLanguage = language;
        Run(kAll, [&](TfIOPreviews& form) {
            EXPECT_EQ(form.windowTitle().toStdString(), ToUtf8(GetLocalizedWord(wdParametersPreview, language)));
            check_pages(form, PageCases());
        });
        io.FormatParams().SetDefaults();
    }
    io.SimplifiedParamsDialogs = true;
    Run(kAll, [&](TfIOPreviews& form) { check_pages(form, SimplifiedPageCases()); });
}

TEST_F(PreviewsDialog, OkStoresTheActivePageAndCancelLeavesTheRecord) {
    io.FormatParams().FileType = ioJPEG;
    io.FormatParams().JPEGQuality = 80;
    const bool cancelled = Run(kOfFileType, [&](TfIOPreviews& form) {
        TypeInto(form, "Edit22", "abc");
        EXPECT_EQ(form.WorkingValues().JPEGQuality, 50);
        EXPECT_EQ(Child<QSlider>(form, "TrackBar13").value(), 50);
        Click(form, "Button2");
    });
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(io.FormatParams().JPEGQuality, 80);

    const bool confirmed = Run(kOfFileType, [&](TfIOPreviews& form) {
        TypeInto(form, "Edit22", "33");
        Choose(form, "ComboBox1", 2);
        test::ClickOn(Child(form, "CheckBox3"));
        // The OK button, as the display's own pointer presses it.
        QWidget& ok = Child(form, "Button1");
        test::MoveRealPointer(ok.mapToGlobal(ok.rect().center()), {"click", "1"});
        ASSERT_TRUE(Eventually([&] { return !form.isVisible(); }));
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(io.FormatParams().JPEGQuality, 33);
    EXPECT_EQ(io.FormatParams().JPEGDCTMethod, jdFloat);
    EXPECT_TRUE(io.FormatParams().JPEGProgressive);
}

TEST_F(PreviewsDialog, TheFileSavedAfterOkHasTheChosenSettingsAndTheSizeShown) {
    struct Case {
        TIOFileType type;
        const char* extension;
        const char* compressed_size;
        std::function<void(QWidget&)> choose;
        std::vector<std::string> judge;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> identify{"identify", "-verbose"};
    const std::vector<Case> cases{
        {ioTIFF,
         "tif",
         "Label18",
         [](QWidget& f) {
             Choose(f, "ComboBox2", TIFFCompressionToIndex(tcPackBits, LZWAvailable()));
             Choose(f, "ComboBox4", 2);
             TypeInto(f, "Edit4", "Scan");
             TypeInto(f, "Edit5", "Left half");
             TypeInto(f, "Edit6", "Front");
             TypeInto(f, "Edit7", "2");
             TypeInto(f, "Edit8", "5");
             TypeInto(f, "Edit2", "3");
         },
         {"tiffinfo"},
         {"Compression Scheme: PackBits", "Photometric Interpretation: palette color", "Bits/Sample: 8",
          "DocumentName: Scan", "ImageDescription: Left half", "PageName: Front", "Page Number: 2-5",
          "Position: 3, 0"}},
        {ioGIF,
         "gif",
         "Label30",
         [](QWidget& f) {
             Choose(f, "ComboBox5", 3);
             Tick(f, "CheckBox5");
             TypeInto(f, "Edit12", "25");
             TypeInto(f, "Edit10", "4");
         },
         identify,
         {"Colors: 16", "Interlace: GIF", "Delay: 25x100", "Page geometry: 100x64+4+0"}},
        {ioPNG,
         "png",
         "Label53",
         [](QWidget& f) {
             Choose(f, "ComboBox10", 1);
             Tick(f, "CheckBox6");
             Choose(f, "ComboBox12", 9);
         },
         identify,
         {"png:IHDR.color_type: 3 (Indexed)", "png:IHDR.interlace_method: 1 (Adam7 method)"}},
        {ioBMP,
         "bmp",
         "Label42",
         [](QWidget& f) {
             Choose(f, "ComboBox6", 1);
             Choose(f, "ComboBox7", 2);
         },
         identify,
         {"Compression: RLE", "Type: Palette"}},
        {ioTGA,
         "tga",
         "Label61",
         [](QWidget& f) {
             Choose(f, "ComboBox14", 1);
             TypeInto(f, "Edit14", "Ident");
         },
         identify,
         {"Type: Palette", "comment: Ident"}},
        {ioJPEG,
         "jpg",
         "Label25",
         [](QWidget& f) {
             TypeInto(f, "Edit22", "33");
             Tick(f, "CheckBox3");
             Choose(f, "ComboBox13", jcGray);
         },
         identify,
         {"Quality: 33", "Interlace: JPEG", "Colorspace: Gray"}},
        {ioJ2K,
         "j2k",
         "Label70",
         [](QWidget& f) { Choose(f, "ComboBox15", j2Gray); },
         identify,
         {"Compression: JPEG2000", "Colorspace: Gray"}},
    };
    const test::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        io.FormatParams().SetDefaults();
        io.FormatParams().FileType = c.type;
        int64_t shown = 0;
        EXPECT_TRUE(Run(kOfFileType, [&](TfIOPreviews& form) {
            c.choose(form);
            Click(form, "Button3");
            shown = BytesIn(Child<QLabel>(form, c.compressed_size));
            Click(form, "Button1");
        }));
        TMemoryStream saved;
        io.SaveToStream(saved, c.type);
        EXPECT_EQ(saved.Size(), shown);
        const ByteSpan bytes = saved.Data();
        const Path file = folder.Write(std::string("saved.") + c.extension,
                                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        std::vector<std::string> command = c.judge;
        command.push_back(file.string());
        const std::string report = test::OutputOf(command);
        for (const std::string& line : c.expected) EXPECT_THAT(report, testing::HasSubstr(line));
    }
}

TEST_F(PreviewsDialog, OpeningTheFormLeavesAnImageOfDeeperPixelsAsItWas) {
    TRasterBitmap& target = *io.TargetBitmap();
    target.ChangePixelFormat(raRGB48);
    const auto rows = [](const TRasterBitmap& image) {
        std::string bytes;
        for (int y = 0; y < image.Height(); ++y)
            bytes.append(reinterpret_cast<const char*>(image.RowPointer(y)), image.RowLength());
        return bytes;
    };
    const std::string before = rows(target);
    io.FormatParams().FileType = ioPNG;
    EXPECT_FALSE(Run(kOfFileType, [&](TfIOPreviews& form) {
        EXPECT_EQ(form.SourceView().GetRasterBitmap()->Width(), target.Width());
        EXPECT_GT(BytesIn(Child<QLabel>(form, "Label53")), 0);
        Click(form, "Button2");
    }));
    EXPECT_EQ(target.PixelFormat(), raRGB48);
    EXPECT_EQ(rows(target), before);
}

TEST_F(PreviewsDialog, ProgressRunsThroughSavingAndLoadingAgainOverTheChosenBackground) {
    DialogsBackground = dbGreyStripes;
    io.FormatParams().FileType = ioJPEG;
    Run(kOfFileType, [&](TfIOPreviews& form) {
        const QBrush background = form.palette().brush(QPalette::Window);
        EXPECT_EQ(background.texture().size(), form.size());
        std::vector<int> values;
        QObject::connect(&Child<QProgressBar>(form, "ProgressBar1"), &QProgressBar::valueChanged,
                         [&](int value) { values.push_back(value); });
        Click(form, "Button3");
        ASSERT_FALSE(values.empty());
        // Saving fills the first half, loading again the second; then the bar is cleared.
        EXPECT_TRUE(std::ranges::any_of(values, [](int v) { return v > 0 && v <= 50; }));
        EXPECT_TRUE(std::ranges::any_of(values, [](int v) { return v > 50 && v <= 100; }));
        EXPECT_EQ(values.back(), 0);
    });
    DialogsBackground = dbPlain;
}

TEST_F(PreviewsDialog, ChangingPageDropsWhatWasNotApplied) {
    io.FormatParams().FileType = ioJPEG;
    Run(TPreviewPages{ppJPEG, ppTIFF}, [&](TfIOPreviews& form) {
        TypeInto(form, "Edit22", "12");
        EXPECT_EQ(form.WorkingValues().JPEGQuality, 12);
        ShowPage(form, "TabSheetTIFF1");
        ShowPage(form, "TabSheetJPEG1");
        EXPECT_EQ(Child<QLineEdit>(form, "Edit22").text(), "80");
        EXPECT_EQ(form.WorkingValues().JPEGQuality, 80);
    });
}

TEST_F(PreviewsDialog, TiffListsKeepColoursAndCompressionTogether) {
    io.FormatParams().FileType = ioTIFF;
    Run(kOfFileType, [&](TfIOPreviews& form) {
        Choose(form, "ComboBox3", tpCMYK);
        EXPECT_EQ(Child<QComboBox>(form, "ComboBox4").currentText(), "16M");
        Click(form, "Button1");
    });
    EXPECT_EQ(io.FormatParams().SamplesPerPixel, 4);
    EXPECT_EQ(io.FormatParams().BitsPerSample, 8);

    io.SimplifiedParamsDialogs = true;
    Run(kOfFileType, [&](TfIOPreviews& form) {
        Choose(form, "ComboBox16", TIFFCompressionToIndex(tcJPEG, LZWAvailable()));
        EXPECT_EQ(Child<QComboBox>(form, "ComboBox17").currentText(), "16777216");
        EXPECT_EQ(form.WorkingValues().TIFFPhotometric, tpYCbCr);
        EXPECT_EQ(form.WorkingValues().SamplesPerPixel, 3);
        Choose(form, "ComboBox17", 0);
        EXPECT_EQ(Child<QComboBox>(form, "ComboBox16").currentText(), "UNCOMPRESSED");
        EXPECT_EQ(form.WorkingValues().TIFFCompression, tcNone);
    });
}

TEST_F(PreviewsDialog, WithoutAnLzwEncoderLzwIsOfferedAsPackBits) {
    const TTIFFLZWCompressor installed = DefaultTIFFLZWCompressor;
    DefaultTIFFLZWCompressor = nullptr;
    io.FormatParams().FileType = ioTIFF;
    io.FormatParams().TIFFCompression = tcLZW;
    Run(kOfFileType, [&](TfIOPreviews& form) {
        auto& list = Child<QComboBox>(form, "ComboBox2");
        EXPECT_EQ(list.findText("LZW"), -1);
        EXPECT_EQ(list.currentText(), "PACKBITS");
        test::ClickOn(Child(form, "Edit7"));
        test::Type("3");
        Click(form, "Button1");
    });
    DefaultTIFFLZWCompressor = installed;
    EXPECT_EQ(io.FormatParams().TIFFCompression, tcPackBits);
}

TEST_F(PreviewsDialog, TheGifPaletteOffersTheColoursNowChosen) {
    io.FormatParams().FileType = ioGIF;
    io.FormatParams().BitsPerSample = 1;
    Run(kOfFileType, [&](TfIOPreviews& form) {
        const std::vector<TRGB>& palette = form.ResultView().GetIO().FormatParams().ColorMap;
        EXPECT_EQ(palette.size(), 2u);
        // With the lock off the preview stays that of two colours...
        Choose(form, "ComboBox5", 7);
        EXPECT_EQ(palette.size(), 2u);
        // ...until the palette is asked for.
        size_t offered = 0;
        WhenModal([&](QWidget& window) {
            auto& dialog = dynamic_cast<TImagePaletteDialog&>(window);
            offered = palette.size();
            test::ClickOn(dialog, QPoint(1 + 16 * 5 + 8, 1 + 8));
        });
        test::ClickOn(Child(form, "Panel4"));
        EXPECT_EQ(offered, 256u);
        EXPECT_EQ(form.WorkingValues().GIFBackground, palette.at(5));
    });
}

TEST_F(PreviewsDialog, BackgroundPanelsPickFromThePaletteOrFromAllColours) {
    io.PreviewsParams = {ioppApplyButton, ioppDefaultLockPreview};
    io.FormatParams().FileType = ioTGA;
    io.FormatParams().TGAKeyColor = TRGB{1, 2, 3};
    TRGB picked;
    EXPECT_TRUE(Run(kOfFileType, [&](TfIOPreviews& form) {
        // With 256 colours the result has a palette, and the key colour is one of it.
        Choose(form, "ComboBox14", 1);
        const std::vector<TRGB>& palette = form.ResultView().GetIO().FormatParams().ColorMap;
        ASSERT_EQ(palette.size(), 256u);
        std::string cancel;
        int chosen = -1;
        WhenModal([&](QWidget& window) {
            auto& dialog = dynamic_cast<TImagePaletteDialog&>(window);
            cancel = dialog.CancelButton().text().toStdString();
            test::ClickOn(dialog, QPoint(1 + 16 * 3 + 8, 1 + 8));
            chosen = dialog.SelectedIndex();
        });
        test::ClickOn(Child(form, "Panel5"));
        EXPECT_EQ(cancel, "&" + ToUtf8(GetLocalizedWord(wdCancel, io.MsgLanguage)));
        ASSERT_EQ(chosen, 3);
        picked = form.WorkingValues().TGAKeyColor;
        EXPECT_EQ(picked, palette.at(3));
        EXPECT_NE(picked, (TRGB{1, 2, 3}));
        test::Activate(form);

        // In full colour there is none: all colours are offered, and cancelling keeps the colour.
        Choose(form, "ComboBox14", 2);
        EXPECT_TRUE(palette.empty());
        Click(form, "Button4");
        EXPECT_FALSE(Child(form, "Button4").isEnabled());
        bool asked = false;
        WhenModal([&](QWidget& window) {
            asked = dynamic_cast<QColorDialog*>(&window) != nullptr;
            test::Press(Qt::Key_Escape);
        });
        test::ClickOn(Child(form, "Panel5"));
        EXPECT_TRUE(asked);
        EXPECT_EQ(form.WorkingValues().TGAKeyColor, picked);
        EXPECT_TRUE(Child(form, "Button4").isEnabled());
        Click(form, "Button1");
    }));
    EXPECT_EQ(io.FormatParams().TGAKeyColor, picked);
    EXPECT_EQ(io.FormatParams().BitsPerSample, 8);
    EXPECT_EQ(io.FormatParams().SamplesPerPixel, 3);
}

TEST(PreviewsValues, ListsAndRecordsAgree) {
    struct Compression {
        TTIFFCompression code;
        int with_lzw, without_lzw;
    };
    for (const Compression row : std::initializer_list<Compression>{{tcNone, 0, 0},
                                                                    {tcG4Fax, 4, 4},
                                                                    {tcLZW, 5, 6},
                                                                    {tcJPEG, 6, 5},
                                                                    {tcPackBits, 7, 6},
                                                                    {tcDeflate, 8, 7},
                                                                    {tcOldJPEG, 0, 0},
                                                                    {tcAdobeDeflate, 0, 0}}) {
        EXPECT_EQ(TIFFCompressionToIndex(row.code, true), row.with_lzw) << int(row.code);
        EXPECT_EQ(TIFFCompressionToIndex(row.code, false), row.without_lzw) << int(row.code);
    }
    EXPECT_EQ(IndexToTIFFCompression(5, false), tcJPEG);
    EXPECT_EQ(IndexToTIFFCompression(7, false), tcDeflate);
    EXPECT_EQ(IndexToTIFFCompression(8, false), tcNone);
    EXPECT_EQ(IndexToTIFFCompression(5, true), tcLZW);

    struct Written {
        TPreviewsFormat format;
        std::function<void(TPreviewsValues&)> choose;
        TIOFileType type;
        TBitsAndSamples format_written;
    };
    const std::vector<Written> rows{
        {pfBMP, [](TPreviewsValues& v) { v.BMPColors = 4; }, ioBMP, {8, 3}},
        {pfBMP, [](TPreviewsValues& v) { v.BMPColors = 1; }, ioBMP, {4, 1}},
        {pfPCX, [](TPreviewsValues& v) { v.PCXColors = 0; }, ioPCX, {1, 1}},
        {pfGIF, [](TPreviewsValues& v) { v.GIFColorBits = 1; }, ioGIF, {1, 3}},
        {pfGIF, [](TPreviewsValues& v) { v.GIFColorBits = 8; }, ioGIF, {8, 3}},
        {pfPNG, [](TPreviewsValues& v) { v.PNGColors = 1; }, ioPNG, {8, 1}},
        {pfTGA, [](TPreviewsValues& v) { v.TGAColors = 0; }, ioTGA, {1, 1}},
        {pfJ2000, [](TPreviewsValues& v) { v.J2000ColorSpace = j2Gray; }, ioJ2K, {8, 1}},
    };
    for (const Written& row : rows) {
        TIOParamsVals params;
        TPreviewsValues values;
        values.Load(params);
        row.choose(values);
        values.Write(row.format, params);
        EXPECT_EQ(params.FileType, row.type);
        EXPECT_EQ((TBitsAndSamples{params.BitsPerSample, params.SamplesPerPixel}), row.format_written) << row.type;
    }
}

}  // namespace
}  // namespace reelpost::image
