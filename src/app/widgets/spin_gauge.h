#pragma once

#include <QFrame>
#include <QSlider>

namespace reelpost::app {

class TGaugeSpinEdit;

/// The strip that shows where a spin edit's value lies in its range. Dragging it sets the value.
class TSpinGauge : public QWidget {
public:
    explicit TSpinGauge(TGaugeSpinEdit& edit);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TGaugeSpinEdit& edit_;
};

/// The track bar that a spin edit shows while its drop button is held. It never takes the mouse itself.
class TPopupForm : public QFrame {
public:
    explicit TPopupForm(QWidget* owner);

    /// Shows the window at `corner`, with the thumb at `press`. Both are in screen coordinates.
    void PopUp(Qt::Orientation orientation, int length, QPoint corner, QPoint press);
    void SetFraction(double fraction);
    /// Where the thumb would be, from 0 to 1, under that point of the screen.
    double FractionAt(QPoint point) const;

private:
    QRect Thumb() const;

    QSlider* track_bar_;
};

}  // namespace reelpost::app
