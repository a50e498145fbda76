#include <QApplication>
#include <QDropEvent>

#include "../view/shown_tree.h"
#include "other_program.h"
#include "selecting.h"
#include "tree/transfer/drag_image.h"
#include "tree/transfer/mime_bridge.h"
#include "tree/transfer/tree_data_object.h"

namespace reelpost::tree {
namespace {

void AcceptDrops(TBaseLazyTree& tree) {
    tree.OnDragOver = [](auto&, QObject*, TShiftState, TDragState, TPoint, TDropMode, TDropEffect&, bool& accept) {
        accept = true;
    };
}

/// Plays the desktop's part in a drag over a tree.
class Hand {
public:
    Hand(TBaseLazyTree& source, TBaseLazyTree& target)
        : mime_(std::make_shared<TTreeDataObject>(source, false)), target_(target) {
        Send<QDragEnterEvent>({1, 1});
    }
    ~Hand() {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(target_.viewport(), &leave);
    }

    template <typename Event = QDragMoveEvent>
    Qt::DropAction Send(QPoint point, Qt::KeyboardModifiers keys = {}) {
        Event event(point, allowed, &mime_, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(target_.viewport(), &event);
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }

    Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction;

private:
    DataObjectMime mime_;
    TBaseLazyTree& target_;
};

TEST(DropTarget, ChoosesTheEffectFromSourceAndKeys) {
    SampleTree tree, other;
    tree.Show();
    EXPECT_EQ(Hand(other, tree).Send({40, 9}), Qt::IgnoreAction) << "without a handler";
    AcceptDrops(tree);
    EXPECT_EQ(Hand(other, tree).Send({40, 9}), Qt::CopyAction);
    EXPECT_EQ(Hand(other, tree).Send({40, 9}, Qt::ShiftModifier), Qt::MoveAction);
    Hand hand(tree, tree);
    EXPECT_EQ(hand.Send({40, 9}), Qt::MoveAction);
    EXPECT_EQ(hand.Send({40, 9}, Qt::ControlModifier), Qt::CopyAction);
    EXPECT_EQ(hand.Send({40, 9}, Qt::ControlModifier | Qt::ShiftModifier), Qt::MoveAction);
    hand.allowed |= Qt::LinkAction;
    EXPECT_EQ(hand.Send({40, 9}, Qt::ControlModifier | Qt::ShiftModifier), Qt::LinkAction);

    tree.OnDragDrop = [](auto&&...) { throw HandlerFailure(); };
    EXPECT_EQ(hand.Send<QDropEvent>({40, 9}), Qt::IgnoreAction) << "a failed drop is no move";
    EXPECT_EQ(tree.DropTargetNode(), nullptr);
}

TEST(DropTarget, TracksTheNodeAndTheSide) {
    SampleTree tree;
    tree.Show();
    Hand hand(tree, tree);
    const std::tuple<QPoint, int, TDropMode> cases[] = {
        {{40, 20}, 1, dmOnNode}, {{200, 20}, 1, dmAbove}, {{200, 50}, 2, dmBelow}};
    for (const auto& [point, row, mode] : cases) {
        hand.Send(point);
        EXPECT_EQ(tree.DropTargetNode(), tree.Row(row));
        EXPECT_EQ(tree.LastDropMode(), mode);
    }
    tree.SetOption(toShowDropmark, false);
    hand.Send({200, 50});
    EXPECT_EQ(tree.LastDropMode(), dmOnNode);
    tree.SetOption(toReportMode);
    hand.Send({200, 50});
    EXPECT_EQ(tree.LastDropMode(), dmNowhere);
}

TEST(DropTarget, ARestingDragExpandsAndScrolls) {
    SampleTree tree;
    tree.AutoExpandDelay = tree.AutoScrollDelay = 1;
    tree.SetOption(toAutoScroll);
    tree.Show();
    Hand hand(tree, tree);
    hand.Send({40, 60});
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree.Row(3)->States.Has(nsExpanded); }, kPatience));
    hand.Send({40, tree.ClientHeight() - 3});
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree.VerticalOffset() < -100; }, kPatience));
}

/// Two trees side by side, and the display's own pointer.
class RealDrag : public testing::Test {
protected:
    RealDrag() {
        int x = 0;
        for (LetterTree* tree : {&left, &right}) {
            tree->setGeometry(std::exchange(x, 300), 0, 250, 200);
            tree->SetOption(toFullRowSelect);
            tree->SetOption(toFullRowDrag);
            tree->DragMode = dmAutomatic;
            AcceptDrops(*tree);
            tree->OnDragDrop = [this](TBaseLazyTree& target, QObject* source, IDataObject* data, auto&, TShiftState,
                                      TPoint, TDropEffect& effect, TDropMode) {
                dropped_from = source;
                if (data == nullptr) return;
                target.InsertTransferredNodes(dynamic_cast<TBaseLazyTree*>(source), *data, target.DropTargetNode(),
                                              amInsertAfter, optimized && effect.Has(doMove));
            };
            tree->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(tree, kPatience));
        }
        left.OnEndDrag = [this](auto&, QObject* target, TPoint) { ended_on = target; };
    }

    static void MoveTo(LetterTree& tree, char letter, int x) {
        const TPoint point = tree.ClientToScreen({x, tree.GetCellRect(tree[letter], kNoColumn, false).Top + 9});
        test::OutputOf({"xdotool", "mousemove", std::to_string(point.X), std::to_string(point.Y)});
    }

    /// From the left tree. The drag runs its own event loop, so a timer does each step once the last has arrived.
    void Drag(char from, LetterTree& target, char to) {
        ended_on.reset();
        MoveTo(left, from, 100);
        test::OutputOf({"xdotool", "mousedown", "1"});
        int moves = 0, on_target = 0;
        QTimer steps;
        QObject::connect(&steps, &QTimer::timeout, [&] {
            if (target.DropTargetNode() != target[to] || ++on_target < 3) return MoveTo(target, to, 150 + ++moves % 9);
            test::OutputOf({"xdotool", "mouseup", "1"});
            steps.stop();
        });
        steps.start(20);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended_on.has_value(); }, kPatience));
        EXPECT_FALSE(left.Dragging());
        EXPECT_FALSE(left.States().Has(tsLeftButtonDown));
    }

    LetterTree left{"a(b) c d"}, right{"x y"};
    bool optimized = true;
    QObject* dropped_from = nullptr;
    std::optional<QObject*> ended_on;
};

TEST_F(RealDrag, CopiesIntoAnotherTree) {
    Select(left, "ac");
    Drag('a', right, 'x');
    EXPECT_EQ(right.Outline(), "x a(b) c y");
    EXPECT_EQ(left.Outline(), "a(b) c d");
    EXPECT_EQ(dropped_from, &left);
    EXPECT_EQ(ended_on, &right);
}

TEST_F(RealDrag, NodesThatWereMovedOrRefusedAreNotDeleted) {
    left.OnNodeMoving = [&](auto&, PLazyNode node, PLazyNode, bool& allowed) { allowed = left.Letter(node) != 'c'; };
    Select(left, "ac");
    Drag('a', left, 'd');
    EXPECT_EQ(left.Outline(), "c d a(b)");
}

TEST_F(RealDrag, AMoveThatTheTargetCopiedDeletesTheOriginals) {
    optimized = false;
    left.DragOperations = {doMove};
    Select(left, "ac");
    Drag('c', right, 'y');
    EXPECT_EQ(right.Outline(), "x y a(b) c");
    EXPECT_EQ(left.Outline(), "d");
}

TEST_F(RealDrag, ALocalDragReachesATreeThatIsClosedToTheDesktop) {
    left.DragType = dtLocal;
    right.SetOption(toAcceptOLEDrop, false);
    Drag('d', right, 'y');
    EXPECT_EQ(dropped_from, &left);
    EXPECT_EQ(right.Outline(), "x y");
    EXPECT_FALSE(right.States().Has(tsLocalDragging));
    EXPECT_FALSE(right.viewport()->acceptDrops());
}

TEST(DragImage, FollowsTheMouseWithinItsRestriction) {
    QWidget owner;
    TTreeDragImage image(owner);
    image.MoveRestriction = dmrHorizontalOnly;
    image.PrepareImage(TBitmap(40, 20), {100, 100}, nullptr, {110, 110});
    EXPECT_TRUE(image.VisibleBounds().IsEmpty());
    image.ShowImage();
    EXPECT_FALSE(image.MoveImageTo({110, 150}, false));
    EXPECT_TRUE(image.MoveImageTo({115, 160}, false));
    EXPECT_EQ(image.VisibleBounds(), TRect::At({105, 100}, {40, 20}));
    image.EndImageDrag();
    EXPECT_FALSE(image.WillImageMove({0, 0}));
}

}  // namespace
}  // namespace reelpost::tree
