#include "platform/base/memory_stream.h"
#include "shown_tree.h"
#include "tree/lazy_draw_tree.h"
#include "tree/view/line_image.h"

namespace reelpost::tree {
namespace {

using testing::ElementsAre;

void AddPlainImages(TImageList& list, TColor color, int count = 1) {
    TBitmap strip(list.Width() * count, list.Height());
    strip.Canvas().Brush.Color = color;
    strip.Canvas().FillRect(strip.Bounds());
    list.Add(strip);
}

TEST(HitTest, AgreesWithWhatIsPainted) {
    TImageList checks(13, 13), states(10, 10), images(16, 16);
    AddPlainImages(checks, clRed, 25);
    AddPlainImages(states, clLime);
    AddPlainImages(images, clBlue);
    const std::map<TColor, TTreeHitPart> kParts{{clRed, hpOnCheckBox},
                                                {clLime, hpOnStateImage},
                                                {clBlue, hpOnNormalImage},
                                                {clAqua, hpOnButton},
                                                {clYellow, hpOnLabel}};

    for (TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        for (TAlignment alignment : {taLeftJustify, taCenter, taRightJustify}) {
            for (auto [other_width, fixed] : {std::pair{20, false}, {200, false}, {20, true}, {60, true}}) {
                SampleTree tree({other_width, 240, other_width}, 3);
                if (fixed) tree.Include(0, coFixed);
                tree.DropTheme();
                tree.SetBiDiMode(mode);
                tree.Header().SetMainColumn(1);
                tree.Columns()[1].SetAlignment(alignment);
                tree.Include({toCheckSupport});
                tree.SetCustomCheckImages(&checks);
                tree.SetCheckImageKind(ckCustom);
                tree.SetStateImages(&states);
                tree.SetImages(&images);
                tree.OnGetImageIndex = [](auto&, auto, TTreeImageKind kind, TColumnIndex column, bool&, int& index) {
                    if (kind != ikOverlay && column == 1) index = 0;
                };
                tree.SetFont({.Color = clAqua});
                tree.OnPaintText = [](auto&, TCanvas& canvas, auto...) { canvas.Font.Color = clBlack; };
                tree.Colors().SetUnfocusedSelectionColor(clYellow);
                tree.Colors().SetFocusedSelectionColor(clYellow);
                tree.TreeOptions().SetPaintOptions({toShowButtons, toShowRoot});
                tree.ToggleExpansion(tree.Row(0));
                const PLazyNode node = tree.Row(1);
                node->CheckType = ctCheckBox;
                tree.SetNodeSelected(node, true);
                tree.Show();
                tree.ScrollColumnIntoView(1, /*center=*/true);
                // Slides the main column's leading end in under the fixed one.
                if (fixed)
                    tree.SetHorizontalOffset(
                        mode == bdLeftToRight ? -25 : tree.ClientWidth() + 25 - tree.ScrollRange().Width);

                const QImage picture = tree.Picture();
                std::set<TTreeHitPart> seen;
                for (int x = 0; x < picture.width(); ++x) {
                    const auto part = kParts.find(ColorAt(picture, x, 18 + 8));
                    if (part == kParts.end()) continue;
                    const TTreeHitInfo hit = tree.HitTestAt({x, 18 + 8});
                    ASSERT_TRUE(hit.HitNode == node && hit.HitColumn == 1 && hit.HitParts.Has(part->second))
                        << int{mode} << ' ' << int{alignment} << ' ' << other_width << ' ' << fixed << " at " << x;
                    seen.insert(part->second);
                    if (part->second == hpOnLabel) {
                        EXPECT_TRUE(tree.GetCellRect(node, 1, true).Inflated(1, 0).Contains({x, 26}));
                    }
                }
                EXPECT_GE(seen.size(), 4u);
            }
        }
    }
}

TEST(HitTest, MakesRoomForTheCheckImagesThatADescendantChooses) {
    struct WideChecks : SampleTree {
        TImageList* CheckImageListFor(TCheckImageKind kind) const override {
            return kind == ckFlat ? &wide : SampleTree::CheckImageListFor(kind);
        }
        mutable TImageList wide{40, 16};
    } tree;
    tree.Include({toCheckSupport});
    tree.Row(0)->CheckType = ctCheckBox;
    const auto content_left = [&] { return tree.GetCellRect(tree.Row(0), kNoColumn, /*text_only=*/true).Left; };
    tree.SetCheckImageKind(ckLightCheck);
    const int shared_width = tree.CheckImages()->Width(), beside_shared = content_left();
    tree.SetCheckImageKind(ckFlat);
    EXPECT_EQ(tree.CheckImages(), &tree.wide);
    EXPECT_EQ(content_left() - beside_shared, 40 - shared_width);
    EXPECT_TRUE(tree.HitTestAt({content_left() - 3, 9}).HitParts.Has(hpOnCheckBox));
}

TEST(HitTest, TellsWhereThereIsNoContent) {
    SampleTree tree({100, 60, 60}, 3);
    tree.ToggleExpansion(tree.Row(0));
    tree.Show();
    EXPECT_EQ(tree.HitTestAt({-1, -1}).HitParts, (TTreeHitParts{hpToLeft, hpAbove}));
    EXPECT_EQ(tree.HitTestAt({5, 150}).HitParts, TTreeHitParts{hpNowhere});
    EXPECT_EQ(tree.HitTestAt({250, 5}).HitColumn, kInvalidColumn);
    EXPECT_EQ(tree.HitTestAt({5, 20}).HitParts, (TTreeHitParts{hpOnItem, hpOnIndent}));
    EXPECT_EQ(tree.HitTestAt({20, 20}).HitParts, (TTreeHitParts{hpOnItem, hpOnButton}));
    EXPECT_EQ(tree.GetCellRect(tree.Row(1), 1, false), (TRect{100, 18, 159, 36}));
    EXPECT_EQ(tree.GetCellRect(tree.GetFirstChildNode(tree.Row(1)), 0, false), TRect{});
    tree.Include({toReportMode});
    EXPECT_EQ(tree.HitTestAt({110, 5}).HitParts, TTreeHitParts{hpOnItem});
}

TEST(HitTest, FindsEveryRowWhereItsRectangleIs) {
    SampleTree tree({}, 8);
    tree.ExpandAll();
    int top = 0;
    for (PLazyNode node = tree.Row(0); node != nullptr; node = tree.GetNextVisibleNode(node), top += 18) {
        EXPECT_EQ(tree.GetCellRect(node, kNoColumn, false).Top, top);
        EXPECT_EQ(tree.HitTestAt({0, top + 17}).HitNode, node);
    }
}

TEST(Painting, FiresItsEventsInOrderAndSurvivesOneThatThrows) {
    SampleTree tree({50, 50}, 1);
    std::string log;
    const auto note = [&](const char* text) { return [&log, text](auto&&...) { log += text; }; };
    tree.OnBeforePaint = note("(");
    tree.OnMeasureItem = note("measure ");
    tree.OnBeforeItemPaint = note("[");
    tree.OnBeforeItemErase = note("<");
    tree.OnAfterItemErase = note(">");
    tree.OnBeforeCellPaint = note("{");
    tree.OnAfterCellPaint = note("}");
    tree.OnAfterItemPaint = note("]");
    tree.OnPaintBackground = note(" rest");
    tree.OnAfterPaint = note(")");
    TBitmap bitmap(100, 50);
    const auto render = [&] { tree.RenderTree(bitmap.Canvas(), bitmap.Bounds(), {}, kWindowPasses); };
    render();
    EXPECT_EQ(log, "(measure [<>{}{}] rest)");

    tree.OnAfterCellPaint = [&](auto&&...) {
        render();
        throw EAbort();
    };
    EXPECT_THROW(render(), EAbort);
    EXPECT_FALSE(tree.States().Has(tsPainting));
}

TEST(Painting, CanLeaveOutAllButTheSelectedBranches) {
    SampleTree tree({}, 4);
    tree.ExpandAll(nullptr);
    tree.SetNodeSelected(tree.Row(1), true);
    std::vector<PLazyNode> painted;
    tree.OnAfterItemPaint = [&](auto&, auto&, PLazyNode node, auto&) { painted.push_back(node); };
    TBitmap bitmap(100, 400);
    tree.RenderTree(bitmap.Canvas(), bitmap.Bounds(), {}, {ppSelection, ppSelectedOnly});
    EXPECT_THAT(painted, ElementsAre(tree.Row(1), tree.Row(2), tree.Row(3), tree.Row(4)));
}

TEST(Painting, DescribesTreeLinesAlikeFromAnyStartingRow) {
    SampleTree tree({}, 4);
    tree.ExpandAll(nullptr);
    TLineImage running, built;
    BuildLineImage(tree, tree.Row(0), running);
    EXPECT_THAT(running, ElementsAre(ltBottomRight));
    for (PLazyNode node = tree.Row(0); PLazyNode next = tree.GetNextVisibleNode(node); node = next) {
        AdvanceLineImage(tree, node, next, running);
        BuildLineImage(tree, next, built);
        ASSERT_EQ(running, built);
        if (next == tree.Row(4)) {
            EXPECT_THAT(built, ElementsAre(ltTopDown, ltTopDown, ltTopRight));
        }
    }
    EXPECT_THAT(built, ElementsAre(ltNone, ltTopRight));
}

TEST(Painting, KeepsDotsInStepAcrossRowsOfOddHeight) {
    SampleTree tree({}, 0);
    tree.OnInitNode = nullptr;
    tree.SetDefaultNodeHeight(17);
    tree.SetRootNodeCount(5);
    tree.Colors().SetTreeLineColor(clRed);
    tree.Show();
    const QImage picture = tree.Picture();
    for (int y = 10; y < 70; ++y) EXPECT_NE(ColorAt(picture, 9, y) == clRed, ColorAt(picture, 9, y + 1) == clRed) << y;
}

TEST(Painting, UsesEveryPixelOfADenseSurface) {
    SampleTree tree({100}, 2);
    TBitmap dense(200, 36);
    dense.SetScale(2);
    tree.RenderTree(dense.Canvas(), {0, 0, 100, 18}, {}, kWindowPasses);
    const QImage picture = ToQImage(dense);
    int differing_neighbours = 0;
    for (int x = 40; x < 200; x += 2) differing_neighbours += picture.pixel(x, 18) != picture.pixel(x + 1, 18);
    EXPECT_GT(differing_neighbours, 5);
}

TEST(Painting, PrintsWhatTheWindowShows) {
    SampleTree tree({100, 150, 150});
    tree.Include(0, coFixed);
    tree.Show();
    tree.SetScrollOffsets({-31, -25});
    const QRect area = tree.viewport()->geometry().adjusted(0, -tree.Header().Height(), 0, 0);
    TBitmap paper(area.width(), area.height());
    tree.Print(paper.Canvas());
    EXPECT_TRUE(ToQImage(paper) == tree.grab(area).toImage().convertToFormat(QImage::Format_RGB32));
}

class TextRecorder : public SampleTree {
public:
    using SampleTree::SampleTree;

    std::vector<std::u16string> Texts() {
        texts_.clear();
        TBitmap bitmap(300, 18);
        RenderTree(bitmap.Canvas(), bitmap.Bounds(), {}, kWindowPasses);
        return texts_;
    }

protected:
    void DrawCellText(const TTreePaintRecord&, const std::u16string& text, const TRect&, TTextFlags) override {
        texts_.push_back(text);
    }

private:
    std::vector<std::u16string> texts_;
};

TEST(StringTree, ShortensTextUnlessItMaySpanEmptyCells) {
    const std::u16string kLong = u"A rather long caption";
    TextRecorder tree({80, 100, 60, 60}, 1);
    tree.OnGetText = [&](auto&, auto, TColumnIndex column, auto, std::u16string& text) {
        if (column < 3) text = column == 0 ? kLong : u"";
    };
    const auto texts = tree.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[0].ends_with(u"...") && kLong.starts_with(texts[0].substr(0, texts[0].size() - 3)));
    EXPECT_EQ(texts[1], u"Node");

    tree.Include({toAutoSpanColumns});
    EXPECT_THAT(tree.Texts(), ElementsAre(kLong, u"Node"));
    const TTreeHitInfo hit = tree.HitTestAt({100, 5});
    EXPECT_TRUE(hit.HitColumn == 0 && hit.HitParts.Has(hpOnLabel));
}

TEST(StringTree, MeasuresTheMainColumnOnceUntilSomethingChanges) {
    SampleTree tree({100, 100}, 1);
    std::u16string text = u"i";
    tree.OnGetText = [&](auto&, auto, auto, auto, std::u16string& result) { result = text; };
    const auto width = [&] { return tree.MeasureNodeWidth(tree.Row(0), tree.Header().MainColumn(), nullptr); };
    const std::function<void()> kChanges[] = {
        [&] { tree.RepaintNode(tree.Row(0)); },
        [&] { tree.ReinitializeNode(nullptr, /*recursive=*/true); },
        [&] { tree.Header().SetMainColumn(1); },
        [&] { tree.SetFont({.Height = -20}); },
    };
    for (const auto& change : kChanges) {
        const int before = width();
        text += u"W";
        EXPECT_EQ(width(), before);
        change();
        EXPECT_GT(width(), before);
    }
    EXPECT_GT(tree.MultilineTextHeight(tree.Canvas(), tree.Row(0), u"several words that must wrap", 0),
              tree.Canvas().TextMetrics().Height);
}

TEST(StringTree, MeasuresARowMadeInTheRecordOfAFreedOne) {
    SampleTree tree({100, 100}, 2);
    std::u16string text = u"i";
    tree.OnGetText = [&](auto&, auto, auto, auto, std::u16string& result) { result = text; };
    const auto width = [&] { return tree.MeasureNodeWidth(tree.Row(1), tree.Header().MainColumn(), nullptr); };
    const int before = width();
    // The first row keeps the records' block, so the new second row takes the freed record.
    tree.RemoveNode(tree.Row(1));
    text = u"WWW";
    tree.SetRootNodeCount(2);
    EXPECT_GT(width(), before);
}

TEST(StringTree, CarriesCaptionsThroughANodeStream) {
    SampleTree source({}, 2), target({}, 0);
    source.SetOption(toInitOnSave, false);
    source.EnsureNodeInitialized(source.Row(1), false);
    TMemoryStream stream;
    source.SaveTreeToStream(stream);
    stream.SetPosition(0);
    std::vector<std::u16string> captions;
    target.OnNewText = [&](auto&, auto, auto, const std::u16string& text) { captions.push_back(text); };
    target.LoadTreeFromStream(stream);
    EXPECT_THAT(captions, ElementsAre(u"Cell 0/-1", u"Cell 1/-1"));
}

TEST(DrawTree, LeavesSizeAndContentToTheApplication) {
    TCustomLazyDrawTree tree;
    tree.Header().Columns().Add();
    tree.SetRootNodeCount(1);
    tree.OnQueryNodeWidth = [](auto&, auto&, auto, auto, int& width) { width += 100; };
    tree.OnQueryContentMargin = [](auto&, auto&, auto, auto, auto, TPoint& margin) { margin.X = 7; };
    EXPECT_EQ(tree.GetMaxColumnWidth(0), 18 + 4 + 108 + 7);

    TRect content;
    tree.OnDrawCellContent = [&](auto&, const TTreePaintRecord& record) { content = record.ContentRect; };
    TBitmap bitmap(50, 18);
    tree.RenderTree(bitmap.Canvas(), bitmap.Bounds(), {}, kWindowPasses);
    EXPECT_EQ(content, (TRect{22, 0, 50, 18}));
}

}  // namespace
}  // namespace reelpost::tree
