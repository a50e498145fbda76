#include "unicode/controls/menu.h"

#include <QMenu>
#include <QPainter>

#include "platform/graphics/qt_bridge.h"
#include "unicode/controls/canvas_text.h"
#include "unicode/controls/form.h"
#include "unicode/controls/hot_keys.h"

namespace reelpost::unicode {

namespace {

constexpr int kTextInset = 10;

std::vector<TUniMenuItem*> ItemsOf(const QWidget* menu) {
    std::vector<TUniMenuItem*> items;
    for (QAction* action : menu != nullptr ? menu->actions() : QList<QAction*>()) {
        if (auto* item = qobject_cast<TUniMenuItem*>(action)) items.push_back(item);
    }
    return items;
}

TUniMenuItem& AddItem(QObject& owner, QWidget& menu, std::u16string_view caption) {
    auto* item = new TUniMenuItem(&owner);
    item->SetCaption(caption);
    menu.addAction(item);
    return *item;
}

}  // namespace

/// Stands in a menu for an item that draws or measures itself. The menu still handles the mouse and the keys.
class TUniMenuItem::OwnerDrawnRow : public QWidget {
public:
    OwnerDrawnRow(TUniMenuItem& item, QMenu& menu) : QWidget(&menu), item_(item), menu_(menu) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(&menu, &QMenu::hovered, this, [this] { update(); });
    }

    QSize sizeHint() const override {
        TCanvas canvas;
        canvas.Font = ToFont(font());
        int width =
            canvas.TextWidth(StripHotKeys(item_.caption_, false) + u"    " + ShortCutToWideText(item_.shortcut())) +
            2 * kTextInset;
        int height = canvas.TextMetrics().Height + 6;
        if (item_.on_measure_item_) GuardedPaint([&] { item_.on_measure_item_(canvas, width, height); });
        return {width, height};
    }

private:
    void paintEvent(QPaintEvent*) override {
        const bool selected = menu_.activeAction() == &item_;
        QPainter painter(this);
        TCanvas canvas(painter);
        canvas.Font = ToFont(font());
        canvas.Font.Color = selected ? clHighlightText : clMenuText;
        canvas.Brush.Color = selected ? clHighlight : clMenu;
        if (item_.on_draw_item_) return GuardedPaint([&] { item_.on_draw_item_(canvas, ToRect(rect()), selected); });
        const TRect text = ToRect(rect()).Inflated(-kTextInset, 0);
        canvas.FillRect(ToRect(rect()));
        DrawCaption(canvas, item_.caption_, text, {dtSingleLine, dtVCenter}, item_.isEnabled());
        DrawCaption(canvas, ShortCutToWideText(item_.shortcut()), text, {dtSingleLine, dtVCenter, dtRight, dtNoPrefix},
                    item_.isEnabled());
    }

    TUniMenuItem& item_;
    QMenu& menu_;
};

TUniMenuItem::TUniMenuItem(QObject* parent) : QWidgetAction(parent) {
    connect(this, &QAction::triggered, this, [this] { Guarded([&] { Click(); }); });
    connect(this, &QAction::hovered, this,
            [this] { Guarded([&] { UnicodeApplication().SetWideHint(WideLongHint(Hint())); }); });
}

TUniMenuItem::~TUniMenuItem() = default;

void TUniMenuItem::SetCaption(std::u16string_view caption) {
    caption_ = caption;
    UpdateWideItem();
}

void TUniMenuItem::SetShortCut(const QKeySequence& short_cut) {
    setShortcut(short_cut);
    UpdateWideItem();
}

void TUniMenuItem::UpdateWideItem() {
    const bool names_short_cut = !shortcut().isEmpty() && !submenu_ && qobject_cast<QMenuBar*>(parent()) == nullptr;
    setSeparator(caption_ == u"-");
    setText(isSeparator()
                ? QString()
                : QtCaption(caption_) + (names_short_cut ? "\t" + ToQString(ShortCutToWideText(shortcut())) : ""));
}

TUniMenuItem& TUniMenuItem::Add(std::u16string_view caption) {
    if (!submenu_) {
        submenu_ = std::make_unique<QMenu>();
        setMenu(submenu_.get());
        connect(submenu_.get(), &QMenu::aboutToHide, this,
                [] { Guarded([] { UnicodeApplication().SetWideHint({}); }); });
        UpdateWideItem();
    }
    return AddItem(*this, *submenu_, caption);
}

std::vector<TUniMenuItem*> TUniMenuItem::Items() const { return ItemsOf(submenu_.get()); }

void TUniMenuItem::SetOwnerDraw(DrawEvent on_draw_item, MeasureEvent on_measure_item) {
    on_draw_item_ = std::move(on_draw_item);
    on_measure_item_ = std::move(on_measure_item);
    // A menu asks for an item's widget only when the item is added.
    for (QObject* holder : associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(holder);
        if (menu == nullptr) continue;
        QAction* next = menu->actions().value(menu->actions().indexOf(this) + 1);
        menu->removeAction(this);
        menu->insertAction(next, this);
    }
}

QWidget* TUniMenuItem::createWidget(QWidget* holder) {
    auto* menu = qobject_cast<QMenu*>(holder);
    return menu != nullptr && (on_draw_item_ || on_measure_item_) ? new OwnerDrawnRow(*this, *menu) : nullptr;
}

void TUniMenuItem::ActionChange(const ActionState& state, const ActionState* before) {
    if (before == nullptr || state.Enabled != before->Enabled) setEnabled(state.Enabled);
    if (before == nullptr || state.Visible != before->Visible) setVisible(state.Visible);
    if (before == nullptr || state.ShortCut != before->ShortCut) SetShortCut(state.ShortCut);
    setCheckable(isCheckable() || state.Checked);
    setChecked(state.Checked);
}

bool TUniMenuItem::SameCaption(std::u16string_view other) const { return SameCaptionIgnoringCase(caption_, other); }

TUniMenuItem& TUniMainMenu::Add(std::u16string_view caption) { return AddItem(*this, *this, caption); }

std::vector<TUniMenuItem*> TUniMainMenu::Items() const { return ItemsOf(this); }

}  // namespace reelpost::unicode
