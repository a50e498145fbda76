#include "letter_tree.h"
#include "platform/base/memory_stream.h"
#include "stream_layout.h"
#include "support/temp_folder.h"

namespace reelpost::tree {
namespace {

Bytes Name(uint8_t letter) { return Chunk(4, {letter}); }

int Load(LetterTree& tree, const Bytes& bytes) {
    ViewStream stream(bytes);
    return TreeErrorOf([&] { tree.LoadTreeFromStream(stream); });
}

Bytes Save(TBaseLazyTree& tree, PLazyNode node = nullptr) {
    TMemoryStream stream;
    tree.SaveTreeToStream(stream, node);
    return stream.Take();
}

TEST(NodeStream, ReadsAndWritesTheCurrentLayout) {
    const Bytes hidden = Anchor({Base({.states = 0x0001}), Name('c')});
    const Bytes checked =
        Anchor({Base({.height = 40, .states = 0x0181, .align = 7, .check_state = 2, .check_type = 2}), Name('b')});
    const Bytes file =
        TreeFile({Anchor({Base({.states = 0x00E1}, {checked, hidden}), Name('a')}), Anchor({Base(), Name('d')})});

    LetterTree tree("x y");
    tree.SetOption(toMultiSelect);
    tree.OnNodeCopied = tree.Logger("copied");
    tree.OnInitNode = tree.Logger("init");
    const test::TempFolder folder;
    tree.LoadTreeFromFile(folder.Write("tree", AsText(file)));
    EXPECT_EQ(tree.Outline(), "a(b c) d");
    EXPECT_EQ(tree.Letters(Recount(tree).rows), "abd");
    EXPECT_EQ(tree.Selected(), "b");
    EXPECT_EQ(tree['b']->CheckState, csCheckedNormal);
    EXPECT_EQ(tree['a']->TotalHeight, 58u);

    tree['b']->States += {nsHeightMeasured, nsMarkedForCutCopy, nsHasUserData};
    EXPECT_EQ(Save(tree), file);
    EXPECT_EQ(Save(tree, tree['b']), TreeFile({checked}));
    EXPECT_EQ(tree.TakeLog(), "copied-");

    tree.SetOption(toMultiSelect, false);
    EXPECT_EQ(Load(tree, file), 0);
    EXPECT_EQ(tree.Selected(), "");
    EXPECT_EQ(Load(tree, TreeFile({})), 0);
    EXPECT_EQ(Save(tree), TreeFile({}));
}

TEST(NodeStream, ReadsTheFirstVersionToTheEndOfTheStream) {
    const Bytes child = Anchor({Base({.height = 25, .states = 0x81, .check_type = 3, .version = 1}), Name('b')});
    Bytes file = Join({Signature(1), Anchor({Base({.states = 0x61, .version = 1}, {child}), Name('a')}),
                       Anchor({Base({.states = 0x01, .version = 1}), Name('c')})});
    file[8] = '!';
    LetterTree tree;
    tree.SetOption(toMultiSelect);
    EXPECT_EQ(Load(tree, file), 0);
    EXPECT_EQ(tree.Outline(), "a(b) c");
    EXPECT_EQ(tree.VisibleCount(), 3u);
    EXPECT_EQ(tree.Selected(), "b");
    EXPECT_EQ(tree['b']->CheckType, ctRadio);
}

TEST(NodeStream, SkipsWhatItDoesNotKnowAndDropsPassingStates) {
    LetterTree tree;
    const Bytes odd = Base({.states = 0x7ED7, .check_state = 200, .check_type = 200}, {Anchor({Base(), Name('b')})});
    EXPECT_EQ(Load(tree, TreeFile({Anchor({Chunk(99, {1, 2, 3}), odd, Chunk(4, {'a', 'x', 'x'}), Chunk(4, {})})})), 0);
    EXPECT_EQ(tree['a']->CheckState, csUncheckedNormal);
    tree.ToggleExpansion(tree['a']);
    EXPECT_EQ(tree.Outline(), "a(b)");
}

TEST(NodeStream, RefusesDamageAndKeepsWhatItCan) {
    const Bytes a = Anchor({Base(), Name('a')});
    const auto cut = [](Bytes bytes, size_t count) {
        bytes.resize(bytes.size() - count);
        return bytes;
    };
    Bytes deep = a;
    for (int level = 0; level < 2000; ++level) deep = Anchor({Base({}, {deep})});
    const struct {
        const char* what;
        Bytes file;
        int error;
        const char* outline;
    } kCases[] = {
        {"short header", cut(Signature(2), 1), 2004, "x"},
        {"no node count", Signature(2), 2004, "x"},
        {"another kind of file", Bytes(40, 'V'), 2002, "x"},
        {"later version", Join({Signature(3), Int32(0)}), 2003, "x"},
        {"fewer nodes than counted", Join({Signature(2), Int32(2), a}), 2004, "a"},
        {"ends within a node", cut(TreeFile({a, a}), 3), 2004, "a"},
        {"no anchor", TreeFile({a, Base()}), 2005, "a"},
        {"negative anchor size", TreeFile({a, Chunk(1, {}, -8)}), 2006, "a"},
        {"negative chunk size", TreeFile({Anchor({Name('a'), Chunk(9, {}, -8)})}), 2006, "a"},
        {"chunk beyond its node", TreeFile({Anchor({Name('a'), Chunk(9, {}, 4)}), a}), 2006, "a"},
        {"child beyond its parent", TreeFile({Anchor({Name('a'), Base({}, {Chunk(1, {}, 9)})}), a}), 2006, "a"},
        {"stray bytes", TreeFile({Anchor({Name('a'), Bytes(3)}), a}), 2006, "a"},
        {"endless nesting", TreeFile({deep}), 2002, nullptr},
    };
    for (const auto& [what, file, error, outline] : kCases) {
        SCOPED_TRACE(what);
        LetterTree tree("x");
        EXPECT_EQ(Load(tree, file), error);
        EXPECT_TRUE(outline == nullptr || tree.Outline() == outline) << tree.Outline();
        EXPECT_EQ(tree.UpdateCount(), 0);
    }
}

TEST(NodeStream, WritesOnlyItsOwnBytesAndOnlyChildrenThatItCounts) {
    TBaseLazyTree tree;
    tree.SetOption(toInitOnSave, false);
    tree.SetRootNodeCount(1);
    tree.ChangeChildCount(tree.GetFirstNodeNoInit(), 3);
    TMemoryStream stream(Bytes(100, 0xEE));
    tree.SaveTreeToStream(stream);
    const Bytes expected = TreeFile({Anchor({Base({.states = 0x00C0})})});
    EXPECT_EQ(stream.Position(), std::ssize(expected));
    EXPECT_EQ(stream.Take(), Join({expected, Bytes(100 - expected.size(), 0xEE)}));

    tree.SetOption(toInitOnSave);
    const Bytes leaf = Anchor({Base()});
    EXPECT_EQ(Save(tree), TreeFile({Anchor({Base({.states = 0x00C1}, {leaf, leaf, leaf})})}));
}

}  // namespace
}  // namespace reelpost::tree
