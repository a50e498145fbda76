#include "app/widgets/icons.h"
#include "pages.h"
#include "unicode/controls/containers.h"
#include "unicode/controls/dialogs.h"
#include "unicode/controls/glyph_buttons.h"
#include "unicode/controls/label.h"
#include "unicode/controls/tool_bar.h"
#include "unicode/controls/up_down.h"

namespace reelpost::gallery {

using namespace unicode;

namespace {

template <typename T>
T* Disabled(T* control) {
    control->setEnabled(false);
    return control;
}

void AddMenus(QFormLayout& form) {
    auto* menu = new TUniMainMenu;
    TUniMenuItem& file = menu->Add(u"ファイル(&F)");
    TUniMenuItem& open = file.Add(u"&Open...");
    open.SetShortCut(QKeySequence("Ctrl+O"));
    open.SetHint(u"Open|Asks for a file");
    open.OnClick = [menu] { TUniOpenDialog(menu).Execute(); };
    file.Add(u"-");
    file.Add(u"&Tall").SetOwnerDraw({}, [](TCanvas&, int&, int& height) { height *= 2; });
    file.Add(u"&Disabled").setEnabled(false);
    menu->Add(u"R&&&D").setIcon(app::Icon("bold"));
    form.setMenuBar(menu);
    auto* tools = new TUniToolBar;
    tools->setIconSize({16, 16});
    tools->SetMenu(menu);
    form.addRow("Tool bar", tools);
}

void AddGlyphButtons(QFormLayout& form) {
    QList<QWidget*> bitmap_buttons, speed_buttons;
    for (TButtonLayout layout : {blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom}) {
        auto* button = Captioned<TUniBitBtn>(u"Glyph");
        button->setIcon(app::Icon("italic"));
        button->SetArrangement({.Layout = layout});
        bitmap_buttons << (layout == blGlyphRight ? Disabled(button) : button);
    }
    AddRow(form, "Bitmap buttons", bitmap_buttons);
    for (bool flat : {false, true}) {
        for (const char* icon : {"align-left", "align-center", "align-right"}) {
            auto* button = new TUniSpeedButton;
            button->setIcon(app::Icon(icon));
            button->setFlat(flat);
            button->SetGroupIndex(1 + flat);
            button->SetDown(speed_buttons.size() % 3 == 0);
            speed_buttons << button;
        }
    }
    AddRow(form, "Speed buttons", speed_buttons);
}

void AddEdits(QFormLayout& form) {
    auto* password = Captioned<TUniEdit>(u"secret");
    password->SetPasswordChar(u'♦');
    auto* number = new TUniEdit;
    auto* arrows = new TUniUpDown;
    arrows->SetAssociate(number);
    AddRow(form, "Edits", {Captioned<TUniEdit>(u"Grüße 漢字 שלום"), password, number, arrows});
}

void AddContainers(QFormLayout& form) {
    auto* group = Captioned<TUniGroupBox>(u"&Group");
    (new QHBoxLayout(group))->addWidget(Captioned<TUniRadioButton>(u"Ra&dio"));
    group->layout()->addWidget(Captioned<TUniRadioButton>(u"Радио"));
    auto *raised = Captioned<TUniPanel>(u"Raised"), *framed = Captioned<TUniPanel>(u"Framed");
    framed->SetBorder({.BevelOuter = bvLowered, .BevelInner = bvRaised, .BevelWidth = 2, .BorderWidth = 2});
    for (QWidget* panel : {raised, framed}) panel->setMinimumSize(90, 50);
    auto* image = new TUniImage;
    TBitmap picture(48, 48);
    picture.Canvas().Brush.Color = clTeal;
    picture.Canvas().Ellipse(picture.Bounds());
    image->Picture().Assign(picture);
    AddRow(form, "Containers", {group, raised, framed, image});
}

}  // namespace

void FillControlsPage(QWidget& page) {
    QFormLayout& form = *new QFormLayout(&page);
    AddMenus(form);
    AddRow(form, "Labels",
           {Captioned<TUniLabel>(u"<b>&Plain</b> 日本語"), Disabled(Captioned<TUniLabel>(u"Disabled"))});
    auto* button = Captioned<TUniButton>(u"&Button");
    button->SetHint(u"A short hint|The long hint goes to the status bar");
    auto* ok = new TUniBitBtn;
    ok->SetKind(bkOK);
    AddRow(form, "Buttons",
           {button, ok, Disabled(Captioned<TUniButton>(u"Disabled")), Captioned<TUniCheckBox>(u"&Check box")});
    AddGlyphButtons(form);
    AddEdits(form);
    AddContainers(form);
}

}  // namespace reelpost::gallery
