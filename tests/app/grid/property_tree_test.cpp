#include <gmock/gmock.h>

#include <QTest>

#include "app/grid/property_editors.h"
#include "app/grid/style_fields.h"
#include "app/project/project.h"
#include "platform/base/scope_exit.h"
#include "platform/base/text.h"
#include "platform/graphics/qt_bridge.h"
#include "tree/view/accessible_tree.h"

namespace reelpost::app {
namespace {

using testing::ElementsAre;

class Grid : public testing::Test {
protected:
    void SetUp() override {
        grid_.OnNewText = [this](auto&, tree::PLazyNode node, auto&&...) {
            StoreFieldInStyle(*grid_.NodeField(node), style_);
            ++commits_;
        };
        FillPropertyTree(style_, grid_);
        grid_.resize(380, 240);
        grid_.show();
        grid_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid_));
    }

    tree::PLazyNode NodeOf(std::u16string_view name) {
        const TField* field = &grid_.Fields.at(style_.Find(name) - style_.Params.data());
        tree::PLazyNode node = grid_.GetFirstNode();
        while (grid_.NodeField(node) != field) node = grid_.GetNextNode(node);
        return node;
    }

    QRect ValueCell(tree::PLazyNode node) { return ToQRect(grid_.GetCellRect(node, 1, false, true)); }

    /// Clicks an option's value, and answers the editor that takes the focus.
    QWidget* Edit(std::u16string_view name) {
        grid_.ScrollNodeIntoView(NodeOf(name), false);
        QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, ValueCell(NodeOf(name)).center());
        return QApplication::focusWidget();
    }

    std::u16string ValueOf(std::u16string_view name) { return style_.Find(name)->Value.SlotText(); }

    TStyleRecord style_ = LoadStyles().front();
    TLazyPropertyTree grid_;
    int commits_ = 0;
    std::vector<std::u16string> messages_;
    /// Like a real message box, it takes the focus.
    ScopedMessageHandler handler_{[this](const MessageRequest& request) {
        messages_.push_back(request.text);
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        return mrOk;
    }};
};

TEST_F(Grid, OpensWithOnlyTheFirstCategoryExpanded) {
    ASSERT_EQ(grid_.Categories().front().Name, u"Movie Options");
    EXPECT_EQ(grid_.VisibleCount(), grid_.Categories().size() + grid_.Categories().front().Items.size());
}

TEST_F(Grid, ANumberIsCommittedOnceByTabReturnOrLeavingAndNeverByEscape) {
    for (const auto& [text, key] : {std::pair{"700", Qt::Key_Tab}, {"800", Qt::Key_Return}, {"900", Qt::Key_Escape}}) {
        auto* edit = qobject_cast<QLineEdit*>(Edit(u"movieWidth"));
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, key);
        EXPECT_TRUE(grid_.hasFocus());
    }
    EXPECT_EQ(ValueOf(u"movieWidth"), u"800");
    QTest::keyClicks(Edit(u"movieHeight"), "450");
    Edit(u"movieWidth");
    EXPECT_EQ(ValueOf(u"movieHeight"), u"450");
    EXPECT_EQ(commits_, 3);
}

TEST_F(Grid, ARejectedNumberGivesOneMessageAndKeepsTheValue) {
    for (const char* text : {"12a", "8193"}) {
        auto* edit = qobject_cast<QLineEdit*>(Edit(u"movieWidth"));
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(edit->text(), "640");
    }
    EXPECT_THAT(messages_, ElementsAre(u"\"12a\" is not a valid number!", u"Value must be in range of 2 - 8192!"));
    EXPECT_EQ(commits_, 0);
}

TEST_F(Grid, AChoiceIsCommittedAtOnce) {
    QTest::keyClick(Edit(u"autoPlayOnStartup"), Qt::Key_Down);
    EXPECT_EQ(ValueOf(u"autoPlayOnStartup"), u"False");
}

TEST_F(Grid, OfFieldsWithOneCaptionOnlyThatOfTheSameCategoryChanges) {
    tree::PLazyNode node = NodeOf(u"textColor");
    ASSERT_TRUE(grid_.StoreFieldText(node, u"255, 128, 0"));
    StoreFieldInStyle(*grid_.NodeField(node), style_);
    EXPECT_TRUE(SameText(ValueOf(u"textColor"), u"0xFF8000"));
    EXPECT_EQ(ValueOf(u"backgroundColor"), u"0x000000");
}

TEST_F(Grid, TheEditorFollowsScrollingAndAPendingEditDiesWithItsStyle) {
    grid_.ExpandAll();
    QWidget* editor = Edit(u"movieHeight");
    grid_.SetVerticalOffset(-25);
    EXPECT_EQ(editor->pos(), ValueCell(NodeOf(u"movieHeight")).topLeft());
    QTest::keyClicks(editor, "99");
    FillPropertyTree({}, grid_);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(commits_, 0);
}

TEST(GridAccessibility, ShowsEachOptionAsARowOfItsCaptionAndItsValue) {
    tree::InstallTableAccessibility();
    const ScopeExit restore([] { tree::AccessibilityFactoryInstance().Providers.clear(); });
    TStyleRecord style = LoadStyles().front();
    TLazyPropertyTree grid;
    FillPropertyTree(style, grid);
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(&grid)->tableInterface();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), static_cast<int>(grid.VisibleCount()));
    ASSERT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Name).toStdU16String(), u"Movie Options");
    EXPECT_TRUE(table->cellAt(0, 0)->state().expanded);

    const TField& first = grid.Fields.at(0);
    EXPECT_EQ(table->cellAt(1, 0)->text(QAccessible::Name).toStdU16String(), first.Caption);
    EXPECT_EQ(table->cellAt(1, 1)->text(QAccessible::Name).toStdU16String(), style.Params.at(0).Value.SlotText());
}

}  // namespace
}  // namespace reelpost::app
