#include <QMenu>

#include "platform/base/byte_writer.h"
#include "platform/base/form_stream.h"
#include "platform/base/memory_stream.h"
#include "shown_tree.h"

namespace reelpost::tree {
namespace {

using testing::ElementsAre;

/// The widths from left to right: each test gives its columns different ones.
std::vector<int> Widths(SampleTree& tree) {
    std::vector<int> widths;
    for (const TLazyTreeColumn* column : tree.Columns().VisibleColumns()) widths.push_back(column->Width());
    return widths;
}

/// Presses at the first x, moves through the others and releases at the last.
void Drag(SampleTree& tree, std::initializer_list<int> path, int y = 8,
          const std::function<void()>& before_release = {}) {
    QWidget* header = &tree.Header().Window();
    QTest::mousePress(header, Qt::LeftButton, {}, {*path.begin(), 8});
    for (int x : path) QTest::mouseMove(header, {x, y});
    if (before_release) before_release();
    QTest::mouseRelease(header, Qt::LeftButton, {}, {*std::rbegin(path), y});
}

TEST(Columns, KeepTheirOrderOnScreenWhenIndexesChange) {
    SampleTree tree({10, 20, 30, 40});
    TLazyTreeColumns& columns = tree.Columns();
    columns[3].SetPosition(0);
    for (auto [from, to] : {std::pair{0, 2}, {3, 1}, {0, 3}}) {
        columns[from].SetIndex(to);
        EXPECT_THAT(Widths(tree), ElementsAre(40, 10, 20, 30));
    }
    EXPECT_EQ(columns[columns.ColumnAtPoint({40, 0})].Width(), 10);
    EXPECT_EQ(columns.ColumnAtPoint({100, 0}), kInvalidColumn);
}

TEST(Columns, KeepTheirRolesWhenOneIsDeleted) {
    SampleTree tree({10, 20, 30, 40});
    TTreeHeader& header = tree.Header();
    header.SetMainColumn(2);
    header.SetSortColumn(1);
    tree.Columns().Delete(1);
    EXPECT_EQ(std::tuple(header.MainColumn(), header.SortColumn(), tree.FocusedColumn()), std::tuple(1, kNoColumn, 1));
    tree.Columns().Delete(1);
    EXPECT_EQ(header.MainColumn(), 0);
    EXPECT_THAT(Widths(tree), ElementsAre(10, 40));
    tree.Columns().Clear();
    EXPECT_EQ(std::pair(header.MainColumn(), tree.FocusedColumn()), std::pair(kNoColumn, kNoColumn));
}

TEST(Columns, BecomeFixedAmongFixedOnes) {
    SampleTree tree({10, 20, 30, 40});
    tree.Include(0, coFixed);
    tree.Include(1, coFixed);
    tree.Columns()[3].SetPosition(1);
    EXPECT_EQ(tree.Columns().FixedAreaWidth(), 70);
    tree.Columns()[0].SetPosition(99);
    EXPECT_EQ(tree.Columns().FixedAreaWidth(), 60);
}

TEST(Columns, ShareOutTheTreesWidth) {
    SampleTree fitted({50, 60, 70}, 1);
    fitted.Header().SetAutoSizeIndex(1);
    fitted.Include({hoAutoResize});
    fitted.Show();
    fitted.Columns()[1].SetWidth(20);
    fitted.Columns()[0].SetWidth(55);
    fitted.SetRootNodeCount(100);
    EXPECT_THAT(Widths(fitted), ElementsAre(55, fitted.ClientWidth() - 125, 70));

    SampleTree sprung({50, 60, 70}, 1);
    sprung.Include(0, coAutoSpring);
    sprung.Include(2, coAutoSpring);
    sprung.Include({hoAutoSpring});
    sprung.Show();
    for (int step = 0; step < 10; ++step) sprung.resize(sprung.width() + 3, 200);
    EXPECT_THAT(Widths(sprung), ElementsAre(65, 60, 85));
}

TEST(Columns, TakeTheirStoredPlacesWhenLoadingEnds) {
    SampleTree tree;
    tree.BeginLoading();
    tree.Header().SetMainColumn(1);
    for (auto [width, position] : {std::pair{10, 2}, {20, 0}, {30, 1}}) {
        TLazyTreeColumn& column = tree.Columns().Add();
        column.SetWidth(width);
        column.SetPosition(position);
    }
    tree.Loaded();
    EXPECT_THAT(Widths(tree), ElementsAre(20, 30, 10));
    EXPECT_EQ(tree.FocusedColumn(), 1);
}

TEST(HeaderMouse, ClicksResizesAndReorders) {
    SampleTree tree({50, 60, 70});
    std::string log;
    tree.OnHeaderClick = [&](auto&, TColumnIndex column, auto...) { log += "click" + std::to_string(column) + ' '; };
    tree.OnHeaderDragged = [&](auto&, TColumnIndex column, int) { log += "dragged" + std::to_string(column) + ' '; };
    tree.OnHeaderDraggedOut = [&](auto&, TColumnIndex column, auto) { log += "out" + std::to_string(column) + ' '; };
    tree.Show();

    Drag(tree, {70, 75});
    Drag(tree, {54, 55, 80});
    EXPECT_THAT(Widths(tree), ElementsAre(80, 60, 70));
    Drag(tree, {20, 40, 150});
    EXPECT_THAT(Widths(tree), ElementsAre(60, 80, 70));
    Drag(tree, {170, 150, 10});
    EXPECT_THAT(Widths(tree), ElementsAre(70, 60, 80));
    Drag(tree, {10, 30, 40});
    Drag(tree, {10, 30, 200}, /*y=*/900);
    Drag(tree, {10, 30, 200}, 8, [&] { QTest::keyClick(&tree, Qt::Key_Escape); });
    EXPECT_THAT(Widths(tree), ElementsAre(70, 60, 80));
    EXPECT_EQ(log, "click1 dragged0 dragged2 out2 out2 ");
}

TEST(HeaderMouse, ResizesFromTheLeftEdgeRightToLeft) {
    SampleTree tree({50, 60}, 1);
    tree.SetBiDiMode(bdRightToLeft);
    tree.Show();
    const int edge = tree.ClientWidth() - 60;
    EXPECT_FALSE(tree.Header().FindDividerAt({edge + 3, -5}) || tree.Header().FindDividerAt({edge - 5, -5}));
    Drag(tree, {edge - 4, edge - 5, edge - 30});
    EXPECT_THAT(Widths(tree), ElementsAre(50, 90));
}

TEST(HeaderMouse, FitsAColumnOnADoubleClickAndOffersAMenu) {
    SampleTree tree({200, 20});
    tree.Include({hoDblClickResize});
    int resizes = 0;
    tree.Show();
    tree.OnColumnResize = [&](auto&&...) { ++resizes; };
    QTest::mouseDClick(&tree.Header().Window(), Qt::LeftButton, {}, {200, 8});
    int widest = 0;
    for (int row = 0; row < 100; ++row) widest = std::max(widest, tree.GetCellRect(tree.Row(row), 0, true, true).Right);
    EXPECT_EQ(tree.Columns()[0].Width(), widest);
    EXPECT_EQ(resizes, 1);
    tree.Header().RestoreColumnWidths();
    EXPECT_EQ(tree.Columns()[0].Width(), 200);

    QMenu menu;
    menu.addAction("Columns");
    tree.OnGetPopupMenu = [&](auto&, auto, TColumnIndex column, auto, bool&, QMenu*& result) {
        if (column == 0) result = &menu;
    };
    QTest::mouseClick(&tree.Header().Window(), Qt::RightButton, {}, {20, 8});
    EXPECT_TRUE(menu.isVisible());
}

TEST(HeaderPainting, KeepsScrolledButtonsOffTheFixedOnes) {
    SampleTree tree({100, 200, 200});
    tree.Include(0, coFixed);
    tree.Include({hoOwnerDraw});
    for (int index = 0; index < 3; ++index) tree.Columns()[index].SetStyle(vsOwnerDraw);
    tree.OnHeaderDraw = [](auto&, TCanvas& canvas, TLazyTreeColumn& column, const TRect& rect, auto...) {
        canvas.Brush.Color = column.Index() == 0 ? clRed : clBlue;
        canvas.FillRect(rect);
    };
    tree.Show();
    tree.SetHorizontalOffset(-60);
    const QImage picture = tree.Header().Window().grab().toImage();
    EXPECT_EQ(std::pair(ColorAt(picture, 99, 8), ColorAt(picture, 100, 8)), std::pair(clRed, clBlue));
    EXPECT_EQ(tree.Header().ButtonPicture(1).Canvas().Pixel(0, 8), clBlue);
}

/// A header stream of two columns in reverse order; a `version` of -1 has no marker.
Bytes AssembledStream(int version, int column_options, std::initializer_list<int> order = {1, 0},
                      int first_width = 30) {
    ByteWriter out;
    const auto write = [&](std::initializer_list<int> values) {
        for (int value : values) out.Write<int32_t>(value);
    };
    if (version >= 0) write({-1, version});
    write({2});
    for (int width : {first_width, 120}) {
        write({2, 0x4E2D << 16 | 'A', 0, width, 3, 500, vsText, 7, blGlyphTop, 5, 6, bdLeftToRight, column_options});
        if (version > 0) write({99, taCenter});
        if (version > 1) write({clLime});
    }
    write(order);
    write({1, clSilver, 25, 1 << hoVisible, hsPlates, clNavy, -15, 4});
    out.WriteText("Sans");
    write({2, 1 << fsBold});
    if (version > 0) write({1, 0, sdDescending});
    return out.Take();
}

Bytes Saved(const TTreeHeader& header) {
    TMemoryStream stream;
    header.SaveToStream(stream);
    stream.SetPosition(0);
    return stream.ReadToEnd();
}

void Load(TTreeHeader& header, Bytes bytes) {
    TMemoryStream stream(std::move(bytes));
    header.LoadFromStream(stream);
}

TEST(HeaderStream, ReadsEveryVersion) {
    const struct {
        int version, stored, expected;
    } kCases[] = {{-1, 0xF73, 0xE3}, {1, 0x73, 0xE3}, {2, 0xFE3, 0xE3}, {3, 0x9E3, 0x9E3}, {4, 0x9E3, 0x9E3}};
    for (const auto& [version, stored, expected] : kCases) {
        SampleTree tree({10});
        Load(tree.Header(), AssembledStream(version, stored));
        const TLazyTreeColumn& column = tree.Columns()[0];
        EXPECT_THAT(Widths(tree), ElementsAre(120, 30));
        EXPECT_EQ(column.Text(), u"A中");
        EXPECT_EQ(column.Options().Bits(), expected);
        EXPECT_EQ(column.Tag, version > 0 ? 99 : 0);
        EXPECT_EQ(column.Color(), version > 1 ? clLime : clWindow);
        EXPECT_EQ(tree.Header().MainColumn(), version > 0 ? 1 : 0);
        EXPECT_EQ(tree.Header().Font(), (TFont{u"Sans", -15, {fsBold}, clNavy}));
        if (version == 4) {
            EXPECT_EQ(Saved(tree.Header()), AssembledStream(version, stored));
        }
    }
    // The width is applied while the default limits still hold.
    SampleTree narrow({10});
    Load(narrow.Header(), AssembledStream(4, 0x9E3, {1, 0}, /*first_width=*/5));
    EXPECT_THAT(Widths(narrow), ElementsAre(120, 10));
}

TEST(HeaderStream, ChangesNothingWhenItIsDamaged) {
    SampleTree tree({10, 20, 30});
    const Bytes before = Saved(tree.Header()), whole = AssembledStream(4, 0xFF);
    for (size_t size = 0; size < whole.size(); size += 3) {
        EXPECT_THROW(Load(tree.Header(), {whole.begin(), whole.begin() + size}), EReadError);
    }
    EXPECT_THROW(Load(tree.Header(), AssembledStream(4, 0xFF, {1, 1})), EReadError);
    EXPECT_THROW(Load(tree.Header(), AssembledStream(4, 0xFF, {0, 2})), EReadError);
    EXPECT_EQ(Saved(tree.Header()), before);
    EXPECT_FALSE(tree.Header().IsLoading());
}

TEST(Header, IsCopiedByAssignmentAndThroughAForm) {
    SampleTree source, assigned({10}), read({10});
    Load(source.Header(), AssembledStream(4, 0x9E3));
    assigned.Header().Assign(source.Header());
    EXPECT_TRUE(assigned.Columns().SameColumns(source.Columns()));
    EXPECT_EQ(assigned.Header().AutoSizeIndex(), 1);

    source.SetDefaultText(u"中");
    // Taken for the default when written, though a new header lacks the sort glyphs.
    source.Header().SetOptions({hoColumnResize, hoDrag, hoShowSortGlyphs});
    TMemoryStream form;
    TWriter(form).WriteProperties(source);
    form.SetPosition(0);
    TReader(form).ReadProperties(read);
    EXPECT_TRUE(read.Columns().SameColumns(source.Columns()));
    EXPECT_EQ(read.DefaultText(), u"中");
    EXPECT_FALSE(read.Header().Has(hoShowSortGlyphs));
}

}  // namespace
}  // namespace reelpost::tree
