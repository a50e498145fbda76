#include <QMenu>
#include <iostream>
#include <set>

#include "letter_tree.h"
#include "platform/base/form_stream.h"
#include "platform/base/memory_stream.h"
#include "tree/header/header.h"
#include "tree/lazy_string_tree.h"

namespace reelpost::tree {
namespace {

TEST(Settings, OptionsHaveTheirStoredBits) {
    TBaseLazyTree tree;
    const OptionSets& sets = tree.TreeOptions().Sets();
    EXPECT_EQ(sets.Paint.Bits(), 0x1B60u);
    EXPECT_EQ(sets.Auto.Bits(), 0x0149);
    EXPECT_EQ(sets.Misc.Bits(), 0x01A9);
    EXPECT_EQ(TStringTreeOptions(tree).StringOptions().Bits(), 5);
}

TEST(Settings, AnOldFormsOptionsReplaceAllSets) {
    struct OldForm : TPersistent {
        void DefineProperties(TFiler& filer) override {
            filer.DefineProperty(
                "Options", {},
                [](TWriter& out) {
                    out.WriteSet({"voMultiSelect", "voUnheardOf", "VOSHOWBUTTONS"});
                },
                true);
        }
    } form;
    TMemoryStream stream;
    TWriter(stream).WriteProperties(form);
    stream.SetPosition(0);
    TBaseLazyTree tree;
    tree.SetAnimationDuration(100);
    TReader(stream).ReadProperties(tree);
    EXPECT_EQ(tree.TreeOptions().Sets(), (OptionSets{{toShowButtons}, {}, {}, {toMultiSelect}, {}}));
}

TEST(Settings, NodesAreMadeWhenLoadingEndsEvenIfReadOnly) {
    LetterTree tree;
    tree.BeginLoading();
    tree.SetRootNodeCount(10);
    tree.SetOption(toReadOnly);
    tree.SetDefaultNodeHeight(25);
    EXPECT_EQ(tree.RootNodeCount(), 10u);
    EXPECT_EQ(tree.GetFirstNode(), nullptr);
    tree.Loaded();
    EXPECT_EQ(tree.VisibleCount(), 10u);
    EXPECT_EQ(tree.GetLastNodeNoInit()->NodeHeight, 25);
    EXPECT_TRUE(tree.HasOption(toReadOnly));
}

TEST(Settings, AssignCopiesSettingsButNotNodes) {
    LetterTree source("a(b) c"), copy("x");
    QMenu menu;
    source.SetPopupMenu(&menu);
    source.SetDefaultNodeHeight(30);
    source.Colors().SetHotColor(clRed);
    source.ScrollBarOptions().SetScrollBars(ssVertical);
    source.SetOption(toGridExtensions);
    copy.Assign(source);
    EXPECT_EQ(copy.Outline(), "x ?");
    EXPECT_EQ(copy.GetLastNode()->NodeHeight, 30);
    EXPECT_EQ(copy.Colors().HotColor(), clRed);
    EXPECT_EQ(copy.ScrollBarOptions().ScrollBars(), ssVertical);
    EXPECT_EQ(copy.TreeOptions().Sets(), source.TreeOptions().Sets());
    EXPECT_EQ(copy.PopupMenu(), &menu);

    EXPECT_THROW(copy.Assign(source.Colors()), EConvertError);
    EXPECT_THROW(copy.Colors().Assign(source.TreeOptions()), EConvertError);
    copy.SetOption(toReadOnly);
    EXPECT_THROW(copy.Assign(source), EConvertError);
}

TEST(Settings, TheWindowFollowsItsOptions) {
    LetterTree tree;
    tree.show();
    EXPECT_TRUE(tree.States().Has(tsUseThemes));
    EXPECT_TRUE(tree.viewport()->acceptDrops());
    tree.SetOption(toThemeAware, false);
    tree.SetOption(toAcceptOLEDrop, false);
    EXPECT_FALSE(tree.States().Has(tsUseThemes));
    EXPECT_FALSE(tree.viewport()->acceptDrops());

    tree.ChangeScale(3, 2);
    tree.SetOption(toAutoChangeScale);
    tree.ChangeScale(3, 2);
    EXPECT_EQ(tree.DefaultNodeHeight(), 27u);
}

TEST(Settings, WhileLoadingOnlyTheSelectionOptionsActAtOnce) {
    LetterTree tree("a b c");
    for (int i = 0; i < 3; ++i) tree.Header().Columns().Add().SetWidth(50);
    tree.Header().SetMainColumn(1);
    tree.TreeOptions().SetSelectionOptions({toExtendedFocus, toMultiSelect});
    tree.show();
    tree.FocusCell(tree['a'], 2);
    tree.SelectNodeRange(tree['b'], tree['c'], false);

    tree.BeginLoading();
    tree.SetOption(toAcceptOLEDrop, false);
    tree.ScrollBarOptions().SetAlwaysVisible(true);
    tree.SetOption(toExtendedFocus, false);
    EXPECT_EQ(tree.FocusedColumn(), 1);
    EXPECT_EQ(tree.Selected(), "bc");
    tree.SetOption(toSiblingSelectConstraint);
    EXPECT_EQ(tree.Selected(), "");
    EXPECT_TRUE(tree.viewport()->acceptDrops());
    EXPECT_EQ(tree.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    tree.Loaded();
    EXPECT_FALSE(tree.viewport()->acceptDrops());
    EXPECT_EQ(tree.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST(Settings, ADestroyedCheckImageListIsForgotten) {
    TBaseLazyTree tree;
    TImageList* const standard = tree.CheckImages();
    {
        TImageList images;
        tree.SetCustomCheckImages(&images);
        EXPECT_EQ(tree.CheckImages(), standard);
        tree.SetCheckImageKind(ckCustom);
        EXPECT_EQ(tree.CheckImages(), &images);
    }
    EXPECT_EQ(tree.CustomCheckImages(), nullptr);
    EXPECT_EQ(tree.CheckImages(), standard);
}

TEST(ClipboardFormats, AreOfferedByClassAndPriority) {
    struct ChartTree : TBaseLazyTree {};
    ChartTree chart;
    TBaseLazyTree plain;
    static const TClipboardFormat kChart =
        RegisterTreeFormatByName("Chart", IsTreeOf<ChartTree>, 10, {.Media = {tmStream}});
    const TClipboardFormatList& registry = RegisteredClipboardFormats();
    const TFormatEtc tree_data{.Format = TreeDataFormat()}, chart_data{.Format = kChart, .Media = {tmStream}};
    EXPECT_EQ(registry.FormatsForClass(plain), TFormatEtcArray{tree_data});
    EXPECT_EQ(registry.FormatsForClass(chart), (TFormatEtcArray{chart_data, tree_data}));
    TLazyStringTree text;
    std::vector<uint32_t> priorities;
    for (const TFormatEtc& form : registry.FormatsForClass(text)) {
        priorities.push_back(registry.FindByDescription(ClipboardFormatName(form.Format))->Priority);
    }
    EXPECT_EQ(priorities, (std::vector<uint32_t>{50, 80, 84, 85, 90, 95, 100}));
    EXPECT_EQ(text.ClipboardFormats().Add("csv"), 0);

    EXPECT_EQ(plain.ClipboardFormats().Add("Chart"), -1);
    chart.SetClipboardFormats({"lazy tree data", "Unheard of", "Lazy Tree Data"});
    EXPECT_EQ(registry.FormatsForClass(chart, &chart.ClipboardFormats()), TFormatEtcArray{tree_data});
    EXPECT_EQ(chart.ClipboardFormats().Add("CHART"), 0);
    EXPECT_EQ(chart.ClipboardFormats().Descriptions().size(), 2u);
}

TEST(ClipboardFormatsDeathTest, RunOutRatherThanReuseANumber) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto fill_up = [] {
        const auto fail = [](const char* why) {
            std::cerr << why;
            std::_Exit(1);
        };
        SetUpSharedTreeResources();
        const TClipboardFormat tree_data = TreeDataFormat();
        std::set<TClipboardFormat> numbers{tree_data,
                                           TreeReferenceFormat(),
                                           HtmlClipboardFormat(),
                                           RtfNoObjectsClipboardFormat(),
                                           RtfClipboardFormat(),
                                           CsvClipboardFormat()};
        for (int i = 0;; ++i) {
            const TClipboardFormat format = RegisterClipboardFormat("Format " + std::to_string(i));
            if (format == 0) break;
            if (format < 0xC000 || !numbers.insert(format).second) fail("a number was given twice");
        }
        if (numbers.size() != 0x4000) fail("not every number was given");
        if (RegisterClipboardFormat("Another") != 0) fail("a number was given beyond the last");
        if (RegisterClipboardFormat("lazy tree data") != tree_data) fail("a known name lost its number");
        if (RegisterTreeFormatByName("Too late", IsTreeOf<TBaseLazyTree>, 1) != 0 ||
            RegisteredClipboardFormats().FindByDescription("Too late") != nullptr) {
            fail("a format without a number was registered");
        }
        std::_Exit(0);
    };
    EXPECT_EXIT(fill_up(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace reelpost::tree
