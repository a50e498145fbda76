#pragma once

#include <gmock/gmock.h>

#include <QTest>

#include "platform/graphics/qt_bridge.h"
#include "tree/header/header.h"
#include "tree/lazy_string_tree.h"

namespace reelpost::tree {

constexpr int kPatience = 30000;

/// A focused string tree of 40 rows, the first few with names. The second has two children.
class DrivenTree : public TLazyStringTree {
public:
    using TLazyStringTree::RunAnimation;

    template <typename... Options>
    explicit DrivenTree(Options... options) {
        resize(300, 200);
        (SetOption(options), ...);
        OnInitNode = [](auto&, PLazyNode parent, PLazyNode node, TLazyNodeInitStates& states) {
            states.Set(ivsHasChildren, parent == nullptr && node->Index == 1);
        };
        OnInitChildren = [](auto&, PLazyNode, uint32_t& count) { count = 2; };
        OnGetText = [this](auto&, PLazyNode node, TColumnIndex, TStringTreeTextType, std::u16string& text) {
            if (node->Parent == RootNode() && node->Index < names.size()) text = names[node->Index];
        };
        OnNewText = [this](auto&, PLazyNode node, TColumnIndex, const std::u16string& text) {
            names[node->Index] = text;
        };
        SetRootNodeCount(40);
        show();
        activateWindow();
        setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return hasFocus(); }, kPatience));
    }

    void AddColumns(int count, int width) {
        while (count-- > 0) Header().Columns().Add().SetWidth(width);
    }

    PLazyNode Row(int index) {
        PLazyNode node = GetFirstVisibleNode();
        while (index-- > 0) node = GetNextVisibleNode(node);
        return node;
    }
    std::vector<int> RowsWhere(const std::function<bool(PLazyNode)>& test) {
        std::vector<int> rows;
        for (uint32_t row = 0; row < VisibleCount(); ++row) {
            if (test(Row(row))) rows.push_back(row);
        }
        return rows;
    }
    std::vector<int> Selected() {
        return RowsWhere([](PLazyNode node) { return node->States.Has(nsSelected); });
    }
    int Focused() {
        const std::vector<int> rows = RowsWhere([&](PLazyNode node) { return node == FocusedNode(); });
        return rows.empty() ? -1 : rows[0];
    }

    QPoint Label(int row, TColumnIndex column = kNoColumn) {
        return ToQRect(GetCellRect(Row(row), column, true)).center();
    }
    /// The first point of the row that hits `part`.
    QPoint Part(int row, TTreeHitPart part) {
        QPoint point(0, Label(row).y());
        while (point.x() < width() && !HitTestAt(ToPoint(point)).HitParts.Has(part)) ++point.rx();
        return point;
    }

    void Click(QPoint point, Qt::KeyboardModifiers keys = {}, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(viewport(), button, keys, point);
    }
    void Press(QPoint point, Qt::KeyboardModifiers keys = {}) {
        QTest::mousePress(viewport(), Qt::LeftButton, keys, point);
    }
    void Release(QPoint point) { QTest::mouseRelease(viewport(), Qt::LeftButton, {}, point); }
    void MoveTo(QPoint point, Qt::MouseButtons buttons = {}) {
        QMouseEvent move(QEvent::MouseMove, point, viewport()->mapToGlobal(point), Qt::NoButton, buttons, {});
        QCoreApplication::sendEvent(viewport(), &move);
    }
    static void Key(Qt::Key key, Qt::KeyboardModifiers keys = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, keys);
    }
    static void Type(const char* text) { QTest::keyClicks(QApplication::focusWidget(), text); }

    std::vector<std::u16string> names{u"apple", u"berry", u"banana", u"cherry", u"bb", u"bean"};
};

}  // namespace reelpost::tree
