#include "../view/shown_tree.h"
#include "tree/transfer/accessibility_factory.h"

namespace {
std::vector<QAccessible::Event> events;
}

// Qt drops all events while no screen reader listens, so this takes the place of its function.
void QAccessible::updateAccessibility(QAccessibleEvent* event) { events.push_back(event->type()); }

namespace reelpost::tree {
namespace {

using testing::ElementsAre;

/// Makes objects of one role, or none.
struct RoleProvider : IAccessibleObjectProvider {
    explicit RoleProvider(QAccessible::Role made) : role(made) {}

    std::unique_ptr<TreeAccessible> MakeAccessibleObject(TBaseLazyTree& tree) override {
        return role == QAccessible::NoRole ? nullptr : std::make_unique<TreeAccessible>(&tree, role);
    }

    QAccessible::Role role;
};

TEST(Accessibility, ProvidersMakeTheObjectsAndSwitchOnTheEvents) {
    auto& providers = AccessibilityFactoryInstance().Providers;
    const ScopeExit restore([&] { providers.clear(); });

    SampleTree silent;
    QAccessible::queryAccessibleInterface(&silent);
    events.clear();
    silent.MoveFocusTo(silent.Row(1));
    EXPECT_EQ(silent.ClientAccessible(), nullptr);
    EXPECT_THAT(events, ElementsAre());

    for (auto role : {QAccessible::Tree, QAccessible::ListItem, QAccessible::TreeItem, QAccessible::NoRole}) {
        providers.push_back(std::make_shared<RoleProvider>(role));
    }
    SampleTree tree;
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&tree)->role(), QAccessible::Tree);
    ASSERT_NE(tree.ItemAccessible(), nullptr);
    EXPECT_EQ(tree.ItemAccessible()->role(), QAccessible::TreeItem);
    events.clear();
    tree.MoveFocusTo(tree.Row(1));
    tree.ToggleExpansion(tree.Row(0));
    EXPECT_THAT(events, ElementsAre(QAccessible::LocationChanged, QAccessible::NameChanged, QAccessible::ValueChanged,
                                    QAccessible::StateChanged, QAccessible::Selection, QAccessible::Focus,
                                    QAccessible::StateChanged));
}

TEST(Accessibility, AnswersQuestionsAboutItems) {
    SampleTree tree;
    PLazyNode node = tree.Row(0);
    tree.ToggleExpansion(node);
    tree.MoveFocusTo(node);
    tree.SetNodeSelected(node, true);
    tree.OnGetImageIndex = [](auto&, PLazyNode, TTreeImageKind kind, TColumnIndex, bool&, int& index) {
        if (kind == ikState) index = 2;
    };
    tree.OnGetText = [](auto&, PLazyNode, TColumnIndex, auto, std::u16string& text) { text = u"abc中"; };

    char text[6];
    TreeItem item{.Mask = {ifText, ifState, ifImage, ifChildren}, .Node = node, .Text = text};
    EXPECT_FALSE(tree.QueryItem(item));
    item.Mask.Include(ifHandle);
    ASSERT_TRUE(tree.QueryItem(item));
    EXPECT_EQ(std::tuple(item.State, item.Image, item.Children), std::tuple(0x3023u, -1, 3u));
    EXPECT_STREQ(text, "abc");

    EXPECT_EQ(tree.QueryRelatedItem(ItemRelation::kParent, node), nullptr);
    EXPECT_EQ(tree.QueryRelatedItem(ItemRelation::kParent, tree.Row(1)), node);
    EXPECT_EQ(tree.QueryRelatedItem(ItemRelation::kChild), nullptr);
    EXPECT_EQ(tree.QueryRelatedItem(static_cast<ItemRelation>(11), node), nullptr);
    EXPECT_EQ(tree.QueryItemRect(tree.Row(2), false)->Top, 36);
}

}  // namespace
}  // namespace reelpost::tree
