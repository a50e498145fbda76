#pragma once

#include <QMenuBar>
#include <QWidgetAction>

#include "unicode/controls/control.h"

namespace reelpost::unicode {

/// An entry of a menu; it is a submenu when it has items. The caption "-" makes a separator.
class TUniMenuItem : public QWidgetAction, public ActionClient {
    Q_OBJECT
    UNI_CONTROL_PROPERTIES

public:
    explicit TUniMenuItem(QObject* parent = nullptr);
    ~TUniMenuItem() override;

    std::u16string Caption() const override { return caption_; }
    void SetCaption(std::u16string_view caption) override;
    void SetShortCut(const QKeySequence& short_cut);
    void DefineProperties(TFiler& filer) override { DefineWideProperties(filer, *this); }

    /// Appends an item, which this one owns.
    TUniMenuItem& Add(std::u16string_view caption = {});
    std::vector<TUniMenuItem*> Items() const;

    using DrawEvent = std::function<void(TCanvas& canvas, const TRect& rect, bool selected)>;
    /// The size comes as the caption and short cut need it.
    using MeasureEvent = std::function<void(TCanvas& canvas, int& width, int& height)>;
    /// Lets events draw and measure the item; either may be empty.
    void SetOwnerDraw(DrawEvent on_draw_item, MeasureEvent on_measure_item = {});

protected:
    QWidget* createWidget(QWidget* menu) override;
    void ActionChange(const ActionState& state, const ActionState* before) override;
    bool SameCaption(std::u16string_view other) const override;

private:
    class OwnerDrawnRow;
    void UpdateWideItem();

    std::u16string caption_;
    std::unique_ptr<QMenu> submenu_;
    DrawEvent on_draw_item_;
    MeasureEvent on_measure_item_;
};

class TUniMainMenu : public QMenuBar {
    Q_OBJECT

public:
    using QMenuBar::QMenuBar;

    TUniMenuItem& Add(std::u16string_view caption = {});
    std::vector<TUniMenuItem*> Items() const;
};

}  // namespace reelpost::unicode
