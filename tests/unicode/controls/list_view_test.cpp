#include "unicode/controls/list_view.h"

#include <QLineEdit>

#include "form_fixture.h"
#include "platform/graphics/qt_bridge.h"
#include "unicode/controls/combo_box.h"

namespace reelpost::unicode {
namespace {

class ListView : public FormFixture {
protected:
    void Fill(std::initializer_list<const char16_t*> captions) {
        for (const char16_t* caption : captions) list.Add().SetCaption(caption);
    }

    QRect Row(int row) { return list.visualRect(list.model()->index(row, 0)); }
    void ClickRow(int row, Qt::KeyboardModifiers keys = {}) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, keys, Row(row).center());
    }

    TUniListView& list = Add<TUniListView>();
};

TEST_F(ListView, SortsByLanguageAndKeepsTheSelection) {
    Fill({u"zebra", u"Éclair", u"apple", u"Fig"});
    list.SetMultiSelect(true);
    list.SetColumns({{u"Name", 100}, {u"Size"}});
    Activate(form);
    ClickRow(0);
    ClickRow(1, Qt::ControlModifier);
    list.AlphaSort();
    list.SetColumns({{u"Nom", 100}, {u"Taille"}});
    EXPECT_THAT(list.SelectedRows(), ElementsAre(1, 3));
    auto& copy = Add<TUniComboBox>();
    list.CopySelection(copy);
    EXPECT_EQ(copy.Items().GetTextStr(), u"Éclair\r\nzebra\r\n");
    list.Delete(3);
    list.Delete(1);
    EXPECT_EQ(list.Selected(), nullptr);
}

TEST_F(ListView, EditedCaptionPassesThroughTheEvents) {
    Fill({u"locked", u"free"});
    list.OnEditing = [](TUniListItem& item, bool& allow) { allow = item.Index() == 1; };
    list.OnEdited = [](TUniListItem&, std::u16string& text) { text += u'!'; };
    list.OnKeyDown = [](const QKeyEvent& key, bool& pass) { pass = key.text() != "/"; };
    Activate(form);
    ClickRow(0);
    Press(Qt::Key_F2);
    EXPECT_EQ(list.findChild<QLineEdit*>(), nullptr);
    ClickRow(1);
    Press(Qt::Key_F2);
    Type("映/画");
    Press(Qt::Key_Return);
    ASSERT_TRUE(Eventually([&] { return list.Item(1).Caption() != u"free"; }));
    EXPECT_EQ(list.Item(1).Caption(), u"映画!");
    Press(Qt::Key_F2);
    Type("no");
    Press(Qt::Key_Escape);
    EXPECT_EQ(list.Item(1).Caption(), u"映画!");
}

TEST_F(ListView, OwnerDataIsFetchedOnDemandAndSearchedByTheOwner) {
    int fetched = 0;
    list.SetColumns({{u"Row", 100}, {u"Even"}});
    list.OnData = [&](TUniListItem& item) {
        ++fetched;
        item.SetCaption(ToWide(QString::number(item.Index())));
        if (item.Index() % 2 == 0) item.SubItems().Add(u"yes");
    };
    list.OnDataFind = [](const std::u16string& text, int, int& index) { index = text == u"終" ? 99'999 : -1; };
    list.SetOwnerDataCount(100'000);
    Activate(form);
    Type("終");
    ASSERT_NE(list.Selected(), nullptr);
    EXPECT_EQ(list.Selected()->Caption(), u"99999");
    EXPECT_TRUE(list.viewport()->rect().intersects(Row(99'999)));
    EXPECT_EQ(list.model()->index(2, 1).data(), "yes");
    EXPECT_FALSE(list.model()->index(3, 1).data().isValid());
    EXPECT_LT(fetched, 50'000);
}

TEST_F(ListView, AssignedItemShowsIndentStateImageAndOverlay) {
    const auto icon = [](Qt::GlobalColor color, int side) {
        QPixmap pixmap(side, side);
        pixmap.fill(color);
        return QIcon(pixmap);
    };
    list.setIconSize({16, 16});
    list.SetSmallImages({icon(Qt::red, 16)});
    list.SetStateImages({icon(Qt::green, 16)});
    list.SetOverlayImages({icon(Qt::blue, 4)});
    TUniListItem source;
    source.SetIndent(2);
    source.SetImageIndex(0);
    source.SetStateIndex(0);
    source.SetOverlayIndex(0);
    list.Add().Assign(source);
    list.setFocusPolicy(Qt::NoFocus);
    Activate(form);
    const QImage shot = list.viewport()->grab().toImage();
    const int left = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1, y = Row(0).center().y();
    EXPECT_EQ(shot.pixelColor(left + 40, y), Qt::green);
    EXPECT_EQ(shot.pixelColor(left + 50, y), Qt::red);
    EXPECT_EQ(shot.pixelColor(left + 56, y), Qt::blue);
}

}  // namespace
}  // namespace reelpost::unicode
