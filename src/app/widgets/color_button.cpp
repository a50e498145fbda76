#include "app/widgets/color_button.h"

#include <QColorDialog>
#include <QEvent>

#include "app/widgets/icons.h"
#include "platform/base/number_text.h"
#include "platform/base/text.h"
#include "platform/graphics/qt_bridge.h"
#include "unicode/controls/dialogs.h"

namespace reelpost::app {

namespace {

constexpr int kLeastArrowWidth = 12;
constexpr const char* kGlyphs[] = {"TCOLOTBUTTON_BACKGROUD", "TCOLORBUTTON_TEXT", "TCOLORBUTTON_LINES"};

std::u16string CustomColorKey(int index) { return ToWide(QString("Color%1=").arg(QChar('A' + index))); }

std::vector<std::u16string> DialogCustomColors() {
    std::vector<std::u16string> lines;
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        lines.push_back(CustomColorKey(i) + ToUtf16(IntToHex(ToColor(QColorDialog::customColor(i)), 6)));
    }
    return lines;
}

void SetDialogCustomColors(const std::vector<std::u16string>& lines) {
    for (const std::u16string& line : lines) {
        for (int i = 0; i < QColorDialog::customCount(); ++i) {
            const std::u16string key = CustomColorKey(i);
            if (!line.starts_with(key)) continue;
            if (const auto color = TryStrToInt("$" + ToUtf8(line.substr(key.size())))) {
                QColorDialog::setCustomColor(i, ToQColor(*color));
            }
        }
    }
}

}  // namespace

TColorButton::TColorButton(QWidget* parent)
    : Control(parent),
      main_button_(new TSubColorButton(this)),
      arrow_button_(new unicode::TUniSpeedButton(this)),
      palette_(new ColorPaletteWindow(this)) {
    arrow_button_->setIcon(Icon("TCOLORBUTTON_DROPDOWN"));
    arrow_button_->setIconSize({8, 8});
    connect(arrow_button_, &QAbstractButton::pressed, this, &TColorButton::ShowDropDown);
    palette_->OnEntryClick = [this](std::optional<TColor> color) { EntryClick(color); };
    palette_->OnHide = [this] {
        arrow_button_->setDown(false);
        ShowHotState();
    };
    action_.OnUpdate = [this] { unicode::Fire(OnUpdate); };
    SetAction(&action_);
    SetGlyphType(gtText);
    SetFlat(true);
    SetDropDownFlat(true);
    setAttribute(Qt::WA_Hover);
    resize(35, 22);
    AdjustSize();
}

TColorButton::~TColorButton() { palette_->OnHide = nullptr; }

void TColorButton::SetSelectedColor(TColor color) {
    if (color == SelectedColor()) return;
    main_button_->SetColor(color);
    palette_->Press(color);
    if (OnColorSelected) OnColorSelected(color);
}

void TColorButton::SetGlyphType(TGlyphType type) {
    glyph_type_ = type;
    main_button_->setIcon(type == gtNone ? QIcon() : Icon(kGlyphs[type]));
}

void TColorButton::SetWordStyle(bool standard) {
    if (std::exchange(word_style_, standard) || !standard) return;
    SetFlat(true);
    SetDropDownFlat(true);
    SetDropDownWidth(kLeastArrowWidth);
    metrics_ = {};
    drop_down_move_ = true;
    LayoutPalette();
}

void TColorButton::SetMetric(int PaletteMetrics::*metric, int value) {
    if (metrics_.*metric == value) return;
    metrics_.*metric = std::max(value, PaletteMetrics{}.*metric);
    word_style_ = false;
    LayoutPalette();
}

void TColorButton::SetFlat(bool flat) {
    main_button_->setFlat(flat);
    arrow_button_->setFlat(flat);
}

void TColorButton::SetDropDownFlat(bool flat) {
    for (auto* entry : palette_->findChildren<unicode::TUniSpeedButton*>()) entry->setFlat(flat);
}

void TColorButton::SetDropDownWidth(int width) {
    drop_down_width_ = std::max(width, kLeastArrowWidth);
    AdjustSize();
}

void TColorButton::SetDropDownMove(bool movable) {
    drop_down_move_ = movable;
    if (palette_->TornOff()) palette_->hide();
}

void TColorButton::AdjustSize() {
    setMinimumSize(drop_down_width_ + 23, 22);
    main_button_->setGeometry(0, 0, width() - drop_down_width_, height());
    arrow_button_->setGeometry(width() - drop_down_width_, 0, drop_down_width_, height());
}

void TColorButton::LayoutPalette() { palette_->LayoutDropDown(metrics_, drop_down_move_ && !palette_->TornOff()); }

void TColorButton::ShowDropDown() {
    palette_->hide();
    palette_->LayoutDropDown(metrics_, drop_down_move_);
    palette_->DropDown(QRect(mapToGlobal(QPoint()), size()));
    arrow_button_->setDown(true);
}

void TColorButton::EntryClick(std::optional<TColor> color) {
    setFocus();
    if (!palette_->TornOff()) palette_->hide();
    if (!color) {
        SetDialogCustomColors(custom_colors_);
        color = unicode::ChooseColor(this, SelectedColor());
        if (color) custom_colors_ = DialogCustomColors();
    }
    if (color) SetSelectedColor(*color);
}

// The two parts light up as one button, and stay lit while the palette hangs below them.
void TColorButton::ShowHotState() {
    const bool hot = rect().contains(mapFromGlobal(QCursor::pos())) || (palette_->isVisible() && !palette_->TornOff());
    for (QWidget* part : std::initializer_list<QWidget*>{main_button_, arrow_button_}) {
        part->setAttribute(Qt::WA_UnderMouse, hot);
        part->update();
    }
}

bool TColorButton::event(QEvent* event) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave || event->type() == QEvent::HoverMove) {
        ShowHotState();
    }
    return Control::event(event);
}

}  // namespace reelpost::app
