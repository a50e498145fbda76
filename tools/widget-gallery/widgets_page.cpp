#include "app/widgets/color_button.h"
#include "app/widgets/font_combos.h"
#include "app/widgets/format_text_form.h"
#include "app/widgets/gauge_spin_edit.h"
#include "app/widgets/segment_progress_bar.h"
#include "pages.h"

namespace reelpost::gallery {

using namespace app;

namespace {

QWidget* ColorButton(TGlyphType glyph) {
    auto* button = new TColorButton;
    button->SetGlyphType(glyph);
    button->SetSelectedColor(clRed);
    return button;
}

QWidget* SpinEdit(TTrackBarOrientation orientation, const GaugeSettings& gauge) {
    auto* edit = new TGaugeSpinEdit;
    edit->SetValueUnit(u"%");
    edit->SetValue(75);
    edit->SetGauge(gauge);
    edit->SetTrackBarOrientation(orientation);
    return edit;
}

QWidget* ProgressBar(const SegmentBarLook& look, int block_size, TQBarOrientation orientation = boHorizontal) {
    auto* bar = new TSegmentProgressBar;
    bar->SetOrientation(orientation);
    bar->setFixedSize(orientation == boHorizontal ? QSize(120, 22) : QSize(22, 60));
    bar->SetLook(look);
    bar->SetBlockSize(block_size);
    bar->SetSpaceSize(2);
    bar->SetPosition(60);
    return bar;
}

QWidget* FormatTextForm() {
    auto* form = new TFormAddFormatText;
    form->LoadXml(
        u"<itemtext><line><font name='Liberation Serif' size='20' color='255' bold='True'>Now </font>"
        u"<font italic='True'>showing</font></line></itemtext>");
    form->setMaximumHeight(200);
    return form;
}

}  // namespace

void FillWidgetsPage(QWidget& page) {
    QFormLayout& form = *new QFormLayout(&page);
    AddRow(form, "Colour buttons",
           {ColorButton(gtText), ColorButton(gtBackGround), ColorButton(gtLines), ColorButton(gtNone)});
    auto* names = new TFontNamesCombo;
    names->FontSizesCombo = new TFontSizesCombo;
    names->SetFontName(u"Liberation Serif");
    AddRow(form, "Font combos", {names, names->FontSizesCombo});
    AddRow(form, "Spin edits",
           {SpinEdit(trHorizontal, {}), SpinEdit(trVertical, {.GaugeAroundCenter = 50, .GuageHeight = 4})});
    const SegmentBarLook glass{.barKind = bkCylinder, .barLook = blGlass, .startColor = clRed, .finalColor = clBlue};
    AddRow(form, "Progress bars",
           {ProgressBar({.captionAlign = taCenter, .AutoCaption = true, .ShowPosAsPct = true}, 0),
            ProgressBar({.barKind = bkCylinder, .showInactivePos = true}, 6), ProgressBar(glass, 0),
            ProgressBar(glass, 4, boVertical)});
    form.addRow("Format text", FormatTextForm());
}

}  // namespace reelpost::gallery
