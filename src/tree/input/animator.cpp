#include "tree/input/animator.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QThread>

#include "platform/base/rounding.h"
#include "platform/graphics/qt_bridge.h"
#include "tree/input/tree_input.h"

namespace reelpost::tree {

namespace {

/// Covers a part of the client area with a picture of it that slides over a background.
class SlidingRows : public QWidget {
public:
    SlidingRows(QWidget& client, const QRect& area, QPixmap background)
        : rows_(client.grab(area)), background_(std::move(background)) {
        setParent(&client);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(area);
        show();
    }

    void Slide(int distance) {
        offset_ += distance;
        repaint();
    }

private:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawPixmap(0, 0, background_);
        painter.drawPixmap(0, offset_, rows_);
    }

    QPixmap rows_;
    QPixmap background_;
    int offset_ = 0;
};

}  // namespace

void Animator::Run(int steps, int duration, const AnimationCallback& callback) {
    if (InState(tsInAnimation) || duration <= 0) return;
    Enter({tsInAnimation});
    const QPointer<QObject> alive(&tree_);
    const ScopeExit done([&] {
        if (alive) Leave({tsInAnimation, tsCancelHintAnimation});
    });

    int step_size = Round(std::max(static_cast<double>(steps) / duration, 1.0));
    int steps_left = steps / step_size, time_left = duration;
    for (int step = 0; steps_left > 0 && time_left > 0; step = steps - steps_left) {
        QElapsedTimer clock;
        clock.start();
        if (!callback(step, step_size) || !alive) break;
        QThread::msleep(std::max<qint64>(time_left / steps_left - clock.elapsed(), 0));
        time_left = std::max<qint64>(time_left - clock.elapsed(), 0);
        --steps_left;
        // Having fallen behind, it takes fewer and longer steps.
        while (steps_left > time_left) steps_left = time_left / ++step_size;
    }
    if (alive) callback(0, 0);
}

QPixmap Animator::EmptyRows(const TRect& area) const {
    QPixmap picture(area.Width(), area.Height());
    picture.fill(ToQColor(tree_.Color()));
    QPainter painter(&picture);
    for (const TLazyTreeColumn* column : Columns().VisibleColumns()) {
        if (column->Has(coParentColor)) continue;
        const ColumnSpan bounds = Columns().ColumnBounds(column->Index());
        painter.fillRect(bounds.Left, 0, bounds.Width(), area.Height(), ToQColor(column->Color()));
    }
    return picture;
}

void Animator::AnimateToggle(PLazyNode node, uint32_t height) {
    if (!tree_.isVisible()) return;
    const TRect row = tree_.GetCellRect(node, kNoColumn, /*text_only=*/false);
    const TRect below{0, row.Bottom, tree_.ClientWidth(), tree_.ClientHeight()};
    if (row.IsEmpty() || row.Bottom < 0 || below.IsEmpty()) return;
    CancelHint();
    const int sign = node->States.Has(nsExpanded) ? -1 : 1;
    SlidingRows rows(*tree_.viewport(), ToQRect(below), EmptyRows(below));
    tree_.RunAnimation(std::min<uint32_t>(height, below.Height() + 1), tree_.AnimationDuration(), [&](int, int size) {
        if (size > 0) rows.Slide(sign * size);
        return true;
    });
}

}  // namespace reelpost::tree
