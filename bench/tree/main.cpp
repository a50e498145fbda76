// The lazy tree beside QTreeView, over a model that stores nothing.

#include <QAbstractListModel>
#include <QTreeView>

#include "platform/base/text.h"
#include "platform/gui/application.h"
#include "support/comparison.h"
#include "tree/lazy_string_tree.h"

namespace {

using namespace reelpost;
using namespace reelpost::tree;

constexpr int kMillion = 1'000'000;
constexpr QSize kWindowSize(500, 700);

class NumberedRows : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kMillion; }
    QVariant data(const QModelIndex& index, int role) const override {
        return role == Qt::DisplayRole ? QVariant("Row " + QString::number(index.row())) : QVariant();
    }
};

void Show(QWidget& window) {
    window.resize(kWindowSize);
    window.show();
    QCoreApplication::processEvents();
}

class NumberedTree : public TLazyStringTree {
public:
    NumberedTree() {
        OnGetText = [](auto&, PLazyNode node, auto, auto, std::u16string& text) {
            text = ToUtf16("Row " + std::to_string(node->Index));
        };
        Show(*this);
    }

    void FillAndJumpToEnd(int rows) {
        SetRootNodeCount(rows);
        ScrollNodeIntoView(GetLastNode(nullptr), /*center=*/false);
    }
};

double FillJumpAndPaint() {
    // The views outlive their rounds, since freeing them is not what is compared.
    NumberedRows model;
    std::array<NumberedTree, 5> ours;
    std::array<QTreeView, ours.size()> peers;
    for (QTreeView& peer : peers) {
        peer.setUniformRowHeights(true);
        Show(peer);
    }
    auto tree = ours.begin();
    auto peer = peers.begin();
    return bench::TimeRatio(
        [&] {
            tree->FillAndJumpToEnd(kMillion);
            tree++->Repaint();
        },
        [&] {
            peer->setModel(&model);
            peer->scrollToBottom();
            peer++->viewport()->repaint();
        },
        ours.size());
}

double BytesPerNode() {
    NumberedTree tree;
    return bench::PeakMemoryOf([&] { tree.SetRootNodeCount(kMillion); }) / kMillion;
}

/// QTreeView lays out the rows that it may show, once a row of them is asked for.
double QTreeViewBytesPerRow() {
    NumberedRows model;
    QTreeView view;
    view.setUniformRowHeights(true);
    Show(view);
    return bench::PeakMemoryOf([&] {
               view.setModel(&model);
               view.scrollToBottom();
               view.viewport()->repaint();
           }) /
           kMillion;
}

double BytesPerRowAgainstQTreeView() {
    const double peer = QTreeViewBytesPerRow();
    return BytesPerNode() / peer;
}

double PageAtAMillionRows() {
    NumberedTree large, small;
    large.FillAndJumpToEnd(kMillion);
    small.FillAndJumpToEnd(1000);
    // Texts of one length, so that only the number of rows differs.
    large.OnGetText = small.OnGetText = nullptr;
    while (!large.States().Has(tsUseCache)) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return bench::TimeRatio([&] { large.Repaint(); }, [&] { small.Repaint(); }, /*rounds=*/200);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    return bench::RunComparisons(
        argc, argv,
        {
            {"bytes for a node", 80, BytesPerNode},
            {"bytes for a row of a million", 48, BytesPerNode},
            {"bytes for a row of a million / QTreeView", 1, BytesPerRowAgainstQTreeView},
            {"fill a million rows, jump to the end and paint / QTreeView", 0.5, FillJumpAndPaint},
            {"paint a page at a million rows / at a thousand", 1.5, PageAtAMillionRows},
        });
}
