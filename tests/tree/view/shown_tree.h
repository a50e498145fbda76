#pragma once

#include <gmock/gmock.h>

#include <QScreen>
#include <QTest>

#include "platform/base/text.h"
#include "platform/graphics/qt_bridge.h"
#include "tree/header/header.h"
#include "tree/lazy_string_tree.h"

namespace reelpost::tree {

/// A string tree in a window of its own. Every third node has three children, two levels deep.
class SampleTree : public TLazyStringTree {
public:
    using TLazyStringTree::DoStateChange;
    using TLazyStringTree::interaction_;

    explicit SampleTree(std::initializer_list<int> column_widths = {}, int rows = 100) {
        resize(300, 200);
        OnInitNode = [this](auto&, PLazyNode, PLazyNode node, TLazyNodeInitStates& states) {
            ++initialized;
            states.Set(ivsHasChildren, node->Index % 3 == 0 && GetNodeLevel(node) < 2);
        };
        OnInitChildren = [](auto&, PLazyNode, uint32_t& count) { count = 3; };
        OnGetText = [](auto&, PLazyNode node, TColumnIndex column, TStringTreeTextType, std::u16string& text) {
            text = ToUtf16("Cell " + std::to_string(node->Index) + "/" + std::to_string(column));
        };
        for (int width : column_widths) Columns().Add().SetWidth(width);
        if (column_widths.size() > 0) Include({hoVisible});
        SetRootNodeCount(rows);
    }

    TLazyTreeColumns& Columns() { return Header().Columns(); }

    void Include(TTreeHeaderOptions more) { Header().SetOptions(Header().Options() + more); }
    void Include(TColumnIndex column, TTreeColumnOption option) {
        Columns()[column].SetOptions(Columns()[column].Options() + TTreeColumnOptions{option});
    }
    void Include(TTreePaintOptions more) { TreeOptions().SetPaintOptions(TreeOptions().PaintOptions() + more); }
    void Include(TTreeAutoOptions more) { TreeOptions().SetAutoOptions(TreeOptions().AutoOptions() + more); }
    void Include(TTreeMiscOptions more) { TreeOptions().SetMiscOptions(TreeOptions().MiscOptions() + more); }
    void Include(TTreeSelectionOptions more) {
        TreeOptions().SetSelectionOptions(TreeOptions().SelectionOptions() + more);
    }
    void DropTheme() { TreeOptions().SetPaintOptions(TreeOptions().PaintOptions() - TTreePaintOptions{toThemeAware}); }

    void Show() {
        show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(this, 60000));
        Settle();
    }

    /// Lets posted work, and the painting that it asks for, happen.
    static void Settle() {
        for (int round = 0; round < 4; ++round) QCoreApplication::processEvents();
    }

    PLazyNode Row(int index) {
        PLazyNode node = GetFirstVisibleNode();
        while (index-- > 0) node = GetNextVisibleNode(node);
        return node;
    }

    QImage Picture() { return viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    int initialized = 0;
};

inline TColor ColorAt(const QImage& image, int x, int y) { return ToColor(image.pixelColor(x, y)); }

}  // namespace reelpost::tree
