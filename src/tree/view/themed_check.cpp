#include "tree/view/themed_check.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

#include "platform/graphics/qt_bridge.h"
#include "tree/view/artwork.h"

namespace reelpost::tree {

void DrawThemedCheck(TCanvas& canvas, const TRect& rect, int index, bool flat) {
    if (index < kRadioUnchecked || index >= kCheckImageCount) return;
    const CheckImageMeaning image(index);

    QStyleOptionButton option;
    option.rect = ToQRect(rect);
    option.state = image.IsChecked() ? QStyle::State_On : QStyle::State_Off;
    if (image.group == kBoxMixed) option.state = QStyle::State_NoChange;
    option.state.setFlag(QStyle::State_Enabled, image.look != kLookDisabled);
    option.state.setFlag(QStyle::State_MouseOver, image.look == kLookHot);
    option.state.setFlag(QStyle::State_Sunken, image.look == kLookPressed);
    option.state.setFlag(QStyle::State_Raised, !flat && image.look != kLookPressed);
    option.features.setFlag(QStyleOptionButton::Flat, flat);
    option.palette.setCurrentColorGroup(image.look == kLookDisabled ? QPalette::Disabled : QPalette::Active);

    auto element = image.IsRadio() ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox;
    if (image.group == kPushButton) element = QStyle::PE_PanelButtonCommand;
    canvas.Paint(rect, [&](QPainter& painter) { QApplication::style()->drawPrimitive(element, &option, &painter); });
}

}  // namespace reelpost::tree
