#include "driven_tree.h"
#include "tree/input/string_edit_link.h"

namespace reelpost::tree {
namespace {

using testing::ElementsAre;

TTreeEdit* Editor() { return dynamic_cast<TTreeEdit*>(QApplication::focusWidget()); }

TEST(TreeEditing, EnterCommitsAllCharactersAndEscapeDiscards) {
    DrivenTree tree(toEditable);
    tree.names[0] = u"樹\u00A0😀";
    std::vector<std::string> events;
    tree.OnEdited = [&](auto&, PLazyNode, TColumnIndex) { events.push_back("edited"); };
    tree.OnEditCancelled = [&](auto&, TColumnIndex) { events.push_back("cancelled"); };
    tree.Click(tree.Label(0));
    tree.Key(Qt::Key_F2, Qt::ShiftModifier);
    ASSERT_FALSE(tree.IsEditingNode());
    for (Qt::Key last : {Qt::Key_Escape, Qt::Key_Return}) {
        tree.Key(Qt::Key_F2);
        ASSERT_NE(Editor(), nullptr);
        const int width = Editor()->width();
        tree.Key(Qt::Key_End);
        tree.Type(" longer");
        EXPECT_GT(Editor()->width(), width);
        tree.Key(last);
        EXPECT_TRUE(tree.hasFocus());
    }
    EXPECT_EQ(tree.names[0], u"樹\u00A0😀 longer");
    EXPECT_THAT(events, ElementsAre("cancelled", "edited"));
}

TEST(TreeEditing, ASecondClickEditsAndAPressElsewhereCommits) {
    DrivenTree tree(toEditable);
    tree.TreeOptions().SetStringOptions({});
    tree.EditDelay = 1;
    tree.Click(tree.Label(0));
    EXPECT_FALSE(tree.States().Has(tsEditPending));
    tree.Click(tree.Label(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.IsEditingNode(); }, kPatience));
    tree.Type("pear");
    tree.Click(tree.Label(3));
    EXPECT_EQ(tree.names[0], u"pear");
    EXPECT_THAT(tree.Selected(), ElementsAre(3));
}

TEST(TreeEditing, LosingTheFocusFollowsTheOption) {
    for (bool accepts : {false, true}) {
        DrivenTree tree(toEditable);
        if (!accepts) tree.TreeOptions().SetStringOptions({});
        ASSERT_TRUE(tree.EditCell(tree.Row(0), kNoColumn));
        tree.Type("pear");
        Editor()->clearFocus();
        EXPECT_FALSE(tree.IsEditingNode());
        EXPECT_EQ(tree.names[0] == u"pear", accepts);
    }
}

TEST(TreeEditing, AMultilineNodeTakesEnterAsALineBreak) {
    DrivenTree tree(toEditable);
    tree.Row(0)->States.Include(nsMultiline);
    ASSERT_TRUE(tree.EditCell(tree.Row(0), kNoColumn));
    tree.Type("a\rb");
    tree.Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(tree.names[0], u"a\nb");
}

TEST(TreeEditing, SurvivesFailuresAndTheLossOfItsNode) {
    DrivenTree tree(toEditable);
    tree.OnCreateEditor = [](auto&, PLazyNode, TColumnIndex, auto&) {};
    EXPECT_THROW(tree.EditCell(tree.Row(0), kNoColumn), ELazyTreeError);
    tree.OnCreateEditor = nullptr;
    tree.OnNewText = [](auto&, PLazyNode, TColumnIndex, const auto&) { throw Exception(u"No."); };
    ASSERT_TRUE(tree.EditCell(tree.Row(0), kNoColumn));
    tree.Type("pear");
    EXPECT_THROW(tree.FinishEditing(), Exception);
    EXPECT_TRUE(tree.IsEditingNode());

    tree.OnNewText = [&](auto&, PLazyNode node, TColumnIndex, const auto&) { tree.RemoveNode(node); };
    tree.Key(Qt::Key_Return);
    EXPECT_FALSE(tree.IsEditingNode());
    EXPECT_EQ(tree.RootNodeCount(), 39);
    // Destroyed with its editor open.
    EXPECT_TRUE(tree.EditCell(tree.Row(0), kNoColumn));
}

}  // namespace
}  // namespace reelpost::tree
