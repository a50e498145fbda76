#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <random>

#include "platform/gui/clipboard.h"
#include "selecting.h"

namespace reelpost::tree {
namespace {

std::string Marked(const LetterTree& tree) { return tree.Letters(tree.CollectCutCopyNodes(false)); }

bool PasteAt(LetterTree& tree, char letter, TTreeNodeAttachMode mode) {
    tree.MoveFocusTo(tree[letter]);
    tree.DefaultPasteMode = mode;
    return tree.PasteClipboard();
}

TEST(Clipboard, NodesKeepTheirOrderInEveryMode) {
    const std::tuple<char, TTreeNodeAttachMode, std::string> cases[] = {{'x', amInsertBefore, "a(b) c x(y)"},
                                                                        {'x', amInsertAfter, "x(y) a(b) c"},
                                                                        {'x', amAddChildFirst, "x(a(b) c y)"},
                                                                        {'x', amAddChildLast, "x(y a(b) c)"},
                                                                        {'-', amInsertBefore, "a(b) c x(y)"},
                                                                        {'-', amInsertAfter, "x(y) a(b) c"},
                                                                        {'x', amNoWhere, "x(y)"}};
    for (const auto& [letter, mode, expected] : cases) {
        for (bool cut : {false, true}) {
            LetterTree source("a(b) c d"), target("x(y)");
            Select(source, "abc");
            cut ? source.CutSelectionToClipboard() : source.CopySelectionToClipboard();
            EXPECT_TRUE(PasteAt(target, letter, mode));
            EXPECT_EQ(target.Outline(), expected) << mode << cut;
            EXPECT_EQ(source.Outline(), cut && mode != amNoWhere ? "d" : "a(b) c d");
            EXPECT_EQ(Marked(source), cut ? "" : "abc");
        }
    }
}

TEST(Clipboard, ACutWithinATreeMovesAndLeavesNoMarks) {
    LetterTree tree("a(b) c d(e)");
    Select(tree, "abd");
    tree.CutSelectionToClipboard();
    PLazyNode a = tree['a'];
    EXPECT_TRUE(PasteAt(tree, 'e', amInsertAfter));
    EXPECT_EQ(tree.Outline(), "c d(e a(b))") << "a node cannot move into itself";
    EXPECT_EQ(tree['a'], a);
    EXPECT_EQ(Marked(tree), "");
    EXPECT_FALSE(tree.States().Has(tsCutPending));
}

TEST(Clipboard, ARefusedMoveSurvivesAndAFreedNodeIsSkipped) {
    LetterTree source("a(b) c d"), target("x");
    source.OnNodeMoving = [&](auto&, PLazyNode node, PLazyNode, bool& allowed) {
        allowed = source.Letter(node) != 'a';
        if (!allowed) source.RemoveNode(source['c']);
    };
    Select(source, "abcd");
    source.CutSelectionToClipboard();
    PasteAt(target, 'x', amInsertBefore);
    EXPECT_EQ(source.Outline(), "a(b)");
    EXPECT_EQ(target.Outline(), "d x");
}

TEST(Clipboard, ARefusedCopyLeavesNothingBehind) {
    LetterTree source("a b c"), target("x y");
    target.OnNodeCopying = [&](auto&, PLazyNode node, PLazyNode at, bool& allowed) {
        target.Log({target.Letter(node), '>', target.Letter(at)});
        allowed = target.Letter(node) != 'b';
    };
    target.OnNodeCopied = target.Logger("+");
    Select(source, "abc");
    source.CopySelectionToClipboard();
    PasteAt(target, 'x', amInsertAfter);
    EXPECT_EQ(target.Outline(), "x a c y");
    EXPECT_EQ(target.TakeLog(), "a>x +a b>a c>a +c");
}

TEST(Clipboard, TheMarksLastAsLongAsTheOffer) {
    LetterTree tree("a b");
    Select(tree, "a");
    tree.CutSelectionToClipboard();
    Select(tree, "b");
    tree.CopySelectionToClipboard();
    EXPECT_EQ(Marked(tree), "b");
    EXPECT_FALSE(tree.States().Has(tsCutPending));

    SetClipboardText(u"other");
    EXPECT_EQ(Marked(tree), "");
    EXPECT_FALSE(tree.PasteClipboard());

    tree.CopySelectionToClipboard();
    tree.DeleteAllNodes();
    EXPECT_FALSE(QGuiApplication::clipboard()->ownsClipboard());
}

TEST(Clipboard, AReadOnlyTreeNeitherCutsNorPastes) {
    LetterTree tree("a");
    Select(tree, "a");
    tree.SetOption(toReadOnly);
    tree.CutSelectionToClipboard();
    EXPECT_EQ(Marked(tree), "");
    tree.CopySelectionToClipboard();
    EXPECT_FALSE(tree.PasteClipboard());
    EXPECT_EQ(tree.Outline(), "a");
}

TEST(Clipboard, AnotherProgramsNodesAreCopiedIfTheyAreWhole) {
    const QString type = "application/x-reelpost-tree-data";
    LetterTree source("a(b)"), target;
    Select(source, "a");
    source.CutSelectionToClipboard();
    const QByteArray block = QGuiApplication::clipboard()->mimeData()->data(type);
    const auto paste = [&](const QByteArray& bytes) {
        auto* mime = new QMimeData;
        mime->setData(type, bytes);
        QGuiApplication::clipboard()->setMimeData(mime);
        return target.PasteClipboard();
    };
    EXPECT_FALSE(paste(block.chopped(1)));
    EXPECT_FALSE(paste("ab"));
    EXPECT_EQ(TreeErrorOf([&] { paste(block.left(4) + QByteArray(block.size(), 'x')); }), 2005);
    EXPECT_TRUE(paste(block));
    EXPECT_EQ(target.Outline(), "a(b)");
    EXPECT_EQ(source.Outline(), "a(b)");
}

TEST(Clipboard, RandomPastesKeepTheTotalsAndCutsLoseNoNode) {
    std::mt19937 random(7);
    LetterTree trees[] = {LetterTree("a(b c[d e]) f g(h)"), LetterTree("p[q r] s(t(u))")};
    const auto total = [&] { return trees[0].RootNode()->TotalCount + trees[1].RootNode()->TotalCount; };
    for (int step = 0; step < 300; ++step) {
        LetterTree &source = trees[random() % 2], &target = trees[random() % 2];
        Select(source, "");
        for (PLazyNode node = source.GetFirstNode(); node != nullptr; node = source.GetNextNode(node)) {
            source.SetNodeSelected(node, random() % 6 == 0);
        }
        if (source.SelectedCount() == 0) continue;
        const auto before = total();
        const bool cut = before > 100 || random() % 4 != 0;
        cut ? source.CutSelectionToClipboard() : source.CopySelectionToClipboard();
        PasteAt(target, 'a' + random() % 21, static_cast<TTreeNodeAttachMode>(random() % 5));
        ASSERT_TRUE(!cut || total() == before) << step;
        ASSERT_EQ(Recount(source).fault + Recount(target).fault, "") << step;
    }
}

}  // namespace
}  // namespace reelpost::tree
