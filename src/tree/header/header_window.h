#pragma once

#include <QWidget>

namespace reelpost::tree {

class TTreeHeader;

/// The widget above a tree's client area. It shows the header and turns Qt's events into its messages.
class HeaderWindow : public QWidget {
public:
    explicit HeaderWindow(TTreeHeader& header);

    /// Takes its place above the client area, as wide as that is.
    void FollowClientArea();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool Route(QEvent& event);
    bool RouteMouse(const QMouseEvent& event);
    void RouteHint(const QHelpEvent& event);

    TTreeHeader& header_;
};

}  // namespace reelpost::tree
