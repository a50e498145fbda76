#include "tree/input/wheel_panner.h"

#include <QBitmap>
#include <QLabel>

#include "platform/graphics/qt_bridge.h"
#include "tree/input/tree_input.h"
#include "tree/view/artwork.h"

namespace reelpost::tree {

namespace {

constexpr int kMarkSize = 32;
constexpr int kPanningInterval = 20;

std::unique_ptr<QWidget> MakeMark(const std::string& name, double scale) {
    auto mark = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::WindowTransparentForInput);
    mark->setObjectName("TreePanningWindow");
    mark->setAttribute(Qt::WA_ShowWithoutActivating);
    QPixmap picture = QPixmap::fromImage(ToQImage(LoadTreeBitmap(name, scale)));
    // A mask, unlike translucency, needs no compositor.
    mark->setMask(picture.scaled(kMarkSize, kMarkSize).mask());
    picture.setDevicePixelRatio(scale);
    mark->setPixmap(picture);
    return mark;
}

}  // namespace

void WheelPanner::Begin(TPoint point) {
    input_.scroller.Stop();
    tree_.setFocus(Qt::MouseFocusReason);
    Enter(kPanningStates);
    mark_ = MakeMark(MarkName(), tree_.devicePixelRatio());
    mark_->setGeometry(ToQRect(TRect::At(tree_.ClientToScreen(point), {}).Inflated(kMarkSize / 2, kMarkSize / 2)));
    mark_->show();
    tree_.SetMouseCapture(true);
    tree_.UpdatePanningCursor(point);
    tree_.SetTimer(kScrollTimer, kPanningInterval);
}

void WheelPanner::End() {
    if (!InAny(kPanningStates)) return;
    input_.scroller.Stop();
    tree_.SetMouseCapture(false);
    mark_.reset();
    cursor_name_.clear();
    tree_.viewport()->unsetCursor();
    Leave(kPanningStates);
}

std::string WheelPanner::MarkName() const {
    return !ContentIsWider() ? "TREE_MOVENS" : ContentIsTaller() ? "TREE_MOVEALL" : "TREE_MOVEEW";
}

std::string WheelPanner::CursorName(TPoint point) const {
    constexpr int kZone = AutoScroller::kDeadZone;
    const TPoint way = point - input_.mouse.LastClickPosition;
    if (std::abs(way.X) < kZone && std::abs(way.Y) < kZone) return MarkName();
    const bool sideways = ContentIsWider() && (!ContentIsTaller() || std::abs(way.X) > kZone);
    std::string name = "TREE_MOVE";
    if (!sideways || (ContentIsTaller() && std::abs(way.Y) > kZone)) name += way.Y < 0 ? 'N' : 'S';
    if (sideways) name += way.X < 0 ? 'W' : 'E';
    return name;
}

void WheelPanner::UpdateCursor(TPoint point) {
    const std::string name = CursorName(point);
    if (std::exchange(cursor_name_, name) != name) tree_.SetCursor(LoadTreeCursor(name, tree_.devicePixelRatio()));
}

}  // namespace reelpost::tree
