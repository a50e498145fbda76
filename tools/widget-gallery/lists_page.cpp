#include "app/widgets/icons.h"
#include "pages.h"
#include "unicode/controls/combo_box.h"
#include "unicode/controls/list_view.h"
#include "unicode/controls/rich_edit.h"
#include "unicode/controls/rtf.h"

namespace reelpost::gallery {

using namespace unicode;

namespace {

constexpr std::u16string_view kItems[] = {u"Alpha", u"Beta", u"Bear", u"映画"};

QWidget* ComboBox(TComboBoxStyle style) {
    auto* box = new TUniComboBox;
    box->SetStyle(style);
    for (std::u16string_view item : kItems) box->AddItem(item, nullptr);
    box->SetItemIndex(1);
    return box;
}

QWidget* ListView() {
    auto* list = new TUniListView;
    list->SetColumns({{u"Name", 160}, {u"Remark", TUniListColumn::kFill}});
    list->SetSmallImages({app::Icon("bold"), app::Icon("italic")});
    list->SetCheckboxes(true);
    for (std::u16string_view caption : kItems) {
        TUniListItem& item = list->Add();
        item.SetCaption(caption);
        item.SetImageIndex(item.Index() % 2);
        item.SetIndent(item.Index() % 2);
        item.SubItems().Add(u"F2 renames");
    }
    list->SetItemIndex(0);
    return list;
}

}  // namespace

void FillListsPage(QWidget& page) {
    QFormLayout& form = *new QFormLayout(&page);
    AddRow(form, "Combo boxes", {ComboBox(csDropDownList), ComboBox(csDropDown), ComboBox(csSimple)});
    form.addRow("List view", ListView());
    auto* rich = new TUniRichEdit;
    ReadRtf(R"({\rtf1{\colortbl;\red220\green60\blue60;}Rich {\b bold} {\i italic}\par\qc\cf1\fs36\ul centred})",
            *rich->document());
    auto* memo = Captioned<TUniMemo>(u"A memo\r\n<i>of plain text</i>");
    for (QWidget* editor : QList<QWidget*>{memo, rich}) editor->setMaximumHeight(80);
    AddRow(form, "Memos", {memo, rich});
}

}  // namespace reelpost::gallery
