#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "tree/base_lazy_tree.h"
#include "tree/view/node_widths.h"

namespace reelpost::tree {
namespace {

TEST(NodeWidths, AgreeWithAMapThroughStoresForgetsAndGrowth) {
    TBaseLazyTree tree;
    tree.SetRootNodeCount(3000);
    std::vector<PLazyNode> nodes;
    for (PLazyNode node = tree.GetFirstNodeNoInit(); node != nullptr; node = tree.GetNextNodeNoInit(node)) {
        nodes.push_back(node);
    }
    NodeWidths widths;
    std::map<PLazyNode, int32_t> expected;
    const auto agree = [&](size_t count) {
        ASSERT_EQ(widths.Count(), expected.size());
        for (size_t i = 0; i < count; ++i) {
            const auto found = expected.find(nodes[i]);
            ASSERT_EQ(widths.Find(nodes[i]), found != expected.end() ? found->second : 0) << i;
        }
    };
    // Growing from the first size to thousands, and forgetting half again.
    for (size_t i = 0; i < nodes.size(); ++i) widths.Store(nodes[i], expected[nodes[i]] = int32_t(i + 1));
    agree(nodes.size());
    for (size_t i = 0; i < nodes.size(); i += 2) {
        widths.Forget(nodes[i]);
        expected.erase(nodes[i]);
    }
    agree(nodes.size());
    // A few nodes in the smallest table: long runs of probes, wrapping at its end, are where forgetting goes wrong.
    // Neighbouring nodes spread too evenly to make such runs, so each round takes others.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(nodes.begin(), nodes.end(), random);
        widths.Clear();
        expected.clear();
        for (int step = 0; step < 1000; ++step) {
            const PLazyNode node = nodes[random() % 45];
            const int32_t width = static_cast<int32_t>(random() % 500);
            if (random() % 4 == 0 || width == 0) {
                widths.Forget(node);
                expected.erase(node);
            } else {
                widths.Store(node, width);
                expected[node] = width;
            }
            agree(45);
        }
    }
    widths.Clear();
    EXPECT_EQ(widths.Count(), 0u);
    EXPECT_EQ(widths.Find(nodes[0]), 0);
    EXPECT_EQ(widths.Find(nullptr), 0);
}

}  // namespace
}  // namespace reelpost::tree
