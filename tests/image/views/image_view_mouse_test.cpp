// The view worked by the real mouse, through the display's own input.
#include <QScrollBar>

#include "image_view_fixtures.h"
#include "support/command.h"

namespace reelpost::image {
namespace {

using test::OutputOf;

struct Mouse : testing::Test {
    Mouse() : shown(220, 180) {
        view.GetRasterBitmap()->Assign(Pattern(200, 160, [](int x, int y) {
            return x >= 40 && x < 70 && y >= 30 && y < 60 ? MakeRGB(250, 10, 10) : MakeRGB(20, 200, 20);
        }));
        view.Update();
        view.Repaint();
        view.viewport()->installEventFilter(&watcher);
    }
    ~Mouse() override { OutputOf({"xdotool", "mouseup", "1", "mousemove", "0", "0"}); }

    std::string X(int x) const { return std::to_string(view.viewport()->mapToGlobal(QPoint(x, 0)).x()); }
    std::string Y(int y) const { return std::to_string(view.viewport()->mapToGlobal(QPoint(0, y)).y()); }

    /// Runs the command, then waits until the view has seen `count` events of the kind, the last one at `at`.
    void Send(const std::vector<std::string>& command, QEvent::Type kind, std::optional<TPoint> at, int count = 1) {
        const int before = CountOf(kind);
        std::vector<std::string> line{"xdotool"};
        line.insert(line.end(), command.begin(), command.end());
        OutputOf(line);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return CountOf(kind) >= before + count && (!at || watcher.last[kind] == QPoint(at->X, at->Y)); },
            10000))
            << command.front();
    }

    int CountOf(QEvent::Type kind) const {
        const auto found = watcher.counts.find(kind);
        return found == watcher.counts.end() ? 0 : found->second;
    }

    /// Presses at the first point, passes through the others and lets go at the last.
    void Drag(std::initializer_list<TPoint> points, const std::string& key = {}) {
        if (!key.empty()) OutputOf({"xdotool", "keydown", key});
        const TPoint first = *points.begin();
        Send({"mousemove", X(first.X), Y(first.Y), "mousedown", "1"}, QEvent::MouseButtonPress, first);
        for (const TPoint p : points)
            if (p != first) Send({"mousemove", X(p.X), Y(p.Y)}, QEvent::MouseMove, p);
        Send({"mouseup", "1"}, QEvent::MouseButtonRelease, std::data(points)[points.size() - 1]);
        if (!key.empty()) OutputOf({"xdotool", "keyup", key});
    }

    void Click(TPoint at, const std::string& key = {}, int repeat = 1, const std::string& button = "1") {
        if (!key.empty()) OutputOf({"xdotool", "keydown", key});
        std::vector<std::string> command{"mousemove", X(at.X), Y(at.Y), "click"};
        if (repeat > 1) command.insert(command.end(), {"--repeat", std::to_string(repeat), "--delay", "30"});
        command.push_back(button);
        Send(command, QEvent::MouseButtonRelease, at, repeat);
        if (!key.empty()) OutputOf({"xdotool", "keyup", key});
    }

    struct Watcher : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            if (const auto* mouse = dynamic_cast<QSinglePointEvent*>(event)) {
                ++counts[event->type()];
                last[event->type()] = mouse->position().toPoint();
            }
            return false;
        }
        std::map<QEvent::Type, int> counts;
        std::map<QEvent::Type, QPoint> last;
    };

    /// A second view beside the first, in its window, whose events are watched too.
    template <typename View>
    View& AddBeside() {
        auto* other = new View;
        other->setParent(&shown.window);
        other->SetBorderStyle(bsNone);
        other->setGeometry(240, 0, 120, 100);
        other->show();
        shown.window.resize(380, 180);
        EXPECT_TRUE(QTest::qWaitFor([&] { return other->isVisible() && shown.window.width() == 380; }, 10000));
        other->viewport()->installEventFilter(&watcher);
        return *other;
    }

    int SelectedCount() const {
        const TRasterMask& mask = view.SelectionMask();
        int count = 0;
        for (int y = 0; y < mask.Height(); ++y)
            for (int x = 0; x < mask.Width(); ++x) count += mask.GetPixel(x, y) != 0;
        return count;
    }

    ShownView shown;
    ExposedView& view = *shown.view;
    Watcher watcher;
};

TEST_F(Mouse, SelectsRectanglesAndAddsWithShift) {
    view.SetMouseInteract({miSelect});
    int changes = 0;
    view.OnSelectionChange = [&](TComponent*) { ++changes; };
    const TPoint o = view.Offset();
    Drag({{o.X + 20, o.Y + 20}, {o.X + 50, o.Y + 40}, {o.X + 80, o.Y + 60}});
    EXPECT_EQ(SelectedCount(), 60 * 40);
    EXPECT_EQ(TRect(view.SelX1(), view.SelY1(), view.SelX2(), view.SelY2()), TRect(20, 20, 79, 59));
    Drag({{o.X + 100, o.Y + 100}, {o.X + 110, o.Y + 110}}, "shift");
    EXPECT_EQ(SelectedCount(), 60 * 40 + 100);
    // A click without moving removes the selection.
    Click({o.X + 150, o.Y + 20});
    EXPECT_FALSE(view.Selected());
    EXPECT_EQ(changes, 3);
    // The handlers see the coordinates that the application chose, while the mouse works in the window's.
    view.SelectionBase = rasbBitmap;
    std::set<TRasterSelectionBase> seen;
    view.OnSelectionChanging = [&](TComponent*) { seen.insert(view.SelectionBase); };
    Drag({{o.X + 20, o.Y + 20}, {o.X + 40, o.Y + 30}});
    EXPECT_THAT(seen, testing::ElementsAre(rasbBitmap));
    EXPECT_EQ(view.SelectionBase, rasbBitmap);
    EXPECT_EQ(SelectedCount(), 20 * 10);
}

TEST_F(Mouse, OutlinesTheRectangleBeingDrawnOnItsLastPixels) {
    view.SetMouseInteract({miSelect});
    const TPoint o = view.Offset();
    Send({"mousemove", X(o.X + 20), Y(o.Y + 20), "mousedown", "1"}, QEvent::MouseButtonPress, o + TPoint(20, 20));
    Send({"mousemove", X(o.X + 80), Y(o.Y + 60)}, QEvent::MouseMove, o + TPoint(80, 60));
    const QImage shot = view.viewport()->grab().toImage();
    const auto dash = [&](int x, int y) {
        const QRgb pixel = shot.pixel(x, y);
        return pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255);
    };
    int right = 0, beyond = 0, bottom = 0, below = 0;
    for (int i = 25; i < 55; ++i) {
        right += dash(o.X + 79, o.Y + i);
        beyond += dash(o.X + 80, o.Y + i);
        bottom += dash(o.X + i, o.Y + 59);
        below += dash(o.X + i, o.Y + 60);
    }
    EXPECT_EQ(right, 30);
    EXPECT_EQ(bottom, 30);
    EXPECT_EQ(beyond + below, 0);
    Send({"mouseup", "1"}, QEvent::MouseButtonRelease, o + TPoint(80, 60));
    EXPECT_EQ(SelectedCount(), 60 * 40);
}

TEST_F(Mouse, SizesARectangleByItsGripAndMovesItByDragging) {
    view.SetMouseInteract({miSelect});
    const TPoint o = view.Offset();
    Drag({{o.X + 20, o.Y + 20}, {o.X + 80, o.Y + 60}});
    view.Repaint();
    Drag({{o.X + 80, o.Y + 60}, {o.X + 90, o.Y + 70}, {o.X + 100, o.Y + 90}});
    EXPECT_EQ(TRect(view.SelX1(), view.SelY1(), view.SelX2(), view.SelY2()), TRect(20, 20, 99, 89));
    Drag({{o.X + 50, o.Y + 50}, {o.X + 55, o.Y + 52}, {o.X + 60, o.Y + 55}});
    EXPECT_EQ(TRect(view.SelX1(), view.SelY1(), view.SelX2(), view.SelY2()), TRect(30, 25, 109, 94));
    EXPECT_EQ(SelectedCount(), 80 * 70);
    // A drag moves the selection by as much as the pointer, from any column: 57 of 200 is one that a division
    // comes back from short.
    Drag({{o.X + 110, o.Y + 60}, {o.X + 115, o.Y + 60}, {o.X + 120, o.Y + 60}});
    ASSERT_EQ(TRect(view.SelX1(), view.SelY1(), view.SelX2(), view.SelY2()), TRect(30, 25, 119, 94));
    Drag({{o.X + 57, o.Y + 50}, {o.X + 82, o.Y + 65}, {o.X + 107, o.Y + 80}});
    EXPECT_EQ(TRect(view.SelX1(), view.SelY1(), view.SelX2(), view.SelY2()), TRect(80, 55, 169, 124));
}

TEST_F(Mouse, DrawsEllipsesPolygonsAndLassos) {
    const TPoint o = view.Offset();
    view.SetMouseInteract({miSelectCircle});
    Drag({{o.X + 100, o.Y + 80}, {o.X + 120, o.Y + 90}, {o.X + 140, o.Y + 100}});
    EXPECT_NEAR(SelectedCount(), 3.14159 * 40 * 20, 120);
    EXPECT_EQ(TRect(view.SelX1(), view.SelY1(), view.SelX2(), view.SelY2()), TRect(60, 60, 139, 99));

    view.SetMouseInteract({miSelectPolygon});
    std::vector<std::pair<int, TPoint>> lines;
    view.OnDrawPolygon = [&](TComponent*, int polygon, int point, TCanvas&, int x, int y) {
        if (polygon == 0) lines.emplace_back(point, TPoint{x, y});
    };
    for (const TPoint p : {TPoint{10, 10}, {110, 10}}) Click({o.X + p.X, o.Y + p.Y});
    view.Repaint();
    // The polygon being drawn is open: one line, which ends at the second point.
    EXPECT_THAT(lines, testing::Contains(std::pair{1, TPoint{o.X + 110, o.Y + 10}}));
    EXPECT_THAT(lines, testing::Not(testing::Contains(testing::Key(0))));
    Click({o.X + 10, o.Y + 110}, {}, 2);
    EXPECT_NEAR(SelectedCount(), 100 * 100 / 2, 150);

    view.SetMouseInteract({miSelectLasso});
    Drag({{o.X + 150, o.Y + 10}, {o.X + 190, o.Y + 10}, {o.X + 190, o.Y + 50}, {o.X + 150, o.Y + 50}});
    EXPECT_NEAR(SelectedCount(), 40 * 40, 100);
    Drag({{o.X + 10, o.Y + 120}, {o.X + 30, o.Y + 120}, {o.X + 30, o.Y + 140}, {o.X + 10, o.Y + 140}}, "shift");
    EXPECT_NEAR(SelectedCount(), 40 * 40 + 20 * 20, 120);
}

TEST_F(Mouse, EndsAPolygonBeingDrawnWhenTheModeChanges) {
    const TPoint o = view.Offset();
    view.SetMouseInteract({miSelectPolygon});
    for (const TPoint p : {TPoint{10, 10}, {110, 10}, {10, 110}, {150, 150}}) Click({o.X + p.X, o.Y + p.Y});
    view.SetMouseInteract({miSelect});
    // The last point goes, and the triangle of the others is selected.
    EXPECT_NEAR(SelectedCount(), 100 * 100 / 2, 150);
    EXPECT_EQ(TRect(view.SelX1(), view.SelY1(), view.SelX2(), view.SelY2()), TRect(10, 10, 109, 109));
}

TEST_F(Mouse, ZoomsToTheRectangleDrawn) {
    const TPoint o = view.Offset();
    view.SetMouseInteract({miSelectZoom});
    Drag({{o.X + 20, o.Y + 20}, {o.X + 40, o.Y + 40}, {o.X + 64, o.Y + 64}});
    EXPECT_NEAR(view.ZoomX(), 180 / 0.44, 1e-9);
    EXPECT_FALSE(view.Selected());
    EXPECT_NEAR(view.ScreenToBitmapX(view.GetViewWidth() / 2), 42, 1);
}

TEST_F(Mouse, SelectsByColourWhereClicked) {
    const TPoint o = view.Offset();
    view.SetMouseInteract({miSelectMagicWand});
    Click({o.X + 50, o.Y + 40});
    EXPECT_EQ(SelectedCount(), 30 * 30);
    Click({o.X + 150, o.Y + 140}, "shift");
    EXPECT_EQ(SelectedCount(), 200 * 160);
    // With the fill value 0, Shift takes the region out again.
    view.MagicWandMode = 1;
    view.SelectionFillValue = 0;
    Click({o.X + 50, o.Y + 40}, "shift");
    EXPECT_EQ(SelectedCount(), 200 * 160 - 30 * 30);
    Click({o.X + 150, o.Y + 140}, "shift");
    EXPECT_FALSE(view.Selected());
}

TEST_F(Mouse, MovesAndSizesLayersByTheirGrips) {
    view.AddLayer();
    view.GetRasterBitmap()->Assign(Pattern(40, 30, [](int, int) { return MakeRGB(0, 0, 255); }));
    TRasterLayer& layer = view.CurrentLayerObject();
    layer.PosX = 60;
    layer.PosY = 50;
    view.SetMouseInteract({miMoveLayers, miResizeLayers});
    view.Repaint();
    std::vector<TRasterLayerEvent> events;
    view.OnLayerNotify = [&](TComponent*, int, TRasterLayerEvent event) { events.push_back(event); };
    const TRect box = layer.ClientAreaBox;
    Drag({{box.Left + 20, box.Top + 15}, {box.Left + 25, box.Top + 15}, {box.Left + 30, box.Top + 20}});
    EXPECT_EQ(TPoint(layer.PosX, layer.PosY), TPoint(70, 55));
    EXPECT_EQ(events.front(), ralSelected);
    EXPECT_EQ(events.back(), ralMoved);

    // The left edge follows the pointer, step by step, and the right one stays.
    view.Repaint();
    const TRect moved = layer.ClientAreaBox;
    const int middle = (moved.Top + moved.Bottom) / 2;
    Drag({{moved.Left, middle}, {moved.Left - 5, middle}, {moved.Left - 10, middle}, {moved.Left - 15, middle}});
    EXPECT_EQ(layer.PosX, 55);
    EXPECT_EQ(layer.GetWidth(), 55);
    EXPECT_EQ(events.back(), ralResized);
    view.Repaint();
    const TRect sized = layer.ClientAreaBox;
    Drag({{sized.Right, sized.Bottom}, {sized.Right + 4, sized.Bottom + 2}, {sized.Right + 8, sized.Bottom + 6}});
    EXPECT_EQ(TSize(layer.GetWidth(), layer.GetHeight()), TSize(63, 36));
    EXPECT_EQ(layer.PosX, 55);
    // The bottom edge follows the pointer too, and the top one stays.
    view.Repaint();
    const TRect wide = layer.ClientAreaBox;
    const int centre = (wide.Left + wide.Right) / 2;
    Drag({{centre, wide.Bottom}, {centre, wide.Bottom + 4}, {centre, wide.Bottom + 8}, {centre, wide.Bottom + 10}});
    EXPECT_EQ(layer.GetHeight(), 46);
    EXPECT_EQ(layer.PosY, 55);
}

TEST_F(Mouse, TurnsALayerByDraggingBesideIt) {
    view.AddLayer();
    view.GetRasterBitmap()->Assign(Pattern(40, 30, [](int, int) { return MakeRGB(0, 0, 255); }));
    TRasterLayer& layer = view.CurrentLayerObject();
    layer.PosX = 60;
    layer.PosY = 50;
    view.SetMouseInteract({miRotateLayers});
    view.Repaint();
    // Eight pixels to the right, above the centre, turn it back by two degrees.
    const TRect box = layer.ClientAreaBox;
    Drag({{box.Left + 10, box.Top - 20}, {box.Left + 14, box.Top - 20}, {box.Left + 18, box.Top - 20}});
    EXPECT_DOUBLE_EQ(layer.Rotate(), -2);
    view.Repaint();
    EXPECT_NE(layer.RotatedCorners[1], TPoint(box.Right, box.Top));
    // Leaving the mode makes the turn part of the image.
    view.SetMouseInteract({miMoveLayers});
    EXPECT_EQ(layer.Rotate(), 0);
    EXPECT_GT(layer.Bitmap().Width(), 40);
}

TEST_F(Mouse, ZoomsWithTheWheelAndScrollsByDragging) {
    const TPoint o = view.Offset();
    Send({"mousemove", X(o.X + 50), Y(o.Y + 50), "click", "4"}, QEvent::Wheel, {});
    EXPECT_DOUBLE_EQ(view.ZoomX(), 92);
    view.SetZoom(300);
    view.SetMouseInteract({miScroll});
    const TPoint before{view.ViewX(), view.ViewY()};
    Drag({{100, 100}, {90, 95}, {60, 80}});
    EXPECT_EQ(TPoint(view.ViewX(), view.ViewY()), before + TPoint(40, 20));
    view.MouseScrollRate = 2;
    Drag({{100, 100}, {95, 100}});
    EXPECT_EQ(view.ViewX(), before.X + 50);
}

TEST_F(Mouse, DraggingAPlainViewShowsWhatComposingAnewShows) {
    // Of the view's own class, which moves the pixels that it already shows.
    TImageView* plain = &AddBeside<TImageView>();
    plain->GetRasterBitmap()->Assign(Coordinates(300, 250));
    plain->Update();
    plain->SetMouseInteract({miScroll});
    const auto to = [&](TPoint p) {
        const QPoint at = plain->viewport()->mapToGlobal(QPoint(p.X, p.Y));
        return std::vector<std::string>{"mousemove", std::to_string(at.x()), std::to_string(at.y())};
    };
    auto press = to({80, 70});
    press.insert(press.end(), {"mousedown", "1"});
    Send(press, QEvent::MouseButtonPress, TPoint{80, 70});
    for (const TPoint p : {TPoint{77, 69}, {70, 65}, {52, 58}, {40, 50}}) Send(to(p), QEvent::MouseMove, p);
    Send({"mouseup", "1"}, QEvent::MouseButtonRelease, TPoint{40, 50});
    EXPECT_EQ(TPoint(plain->ViewX(), plain->ViewY()), TPoint(40, 20));
    QCoreApplication::processEvents();
    EXPECT_EQ(ShownPixels(*plain->viewport()),
              plain->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(ShownPixels(*plain->horizontalScrollBar()),
              plain->horizontalScrollBar()->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

TEST_F(Mouse, TheNavigatorFollowsTheViewAndMovesIt) {
    ExposedView& navigator = AddBeside<ExposedView>();
    view.SetZoom(300);
    view.SetNavigator(&navigator);
    view.SetMouseInteract({miScroll});
    Drag({{110, 110}, {100, 105}, {70, 90}});
    const auto shown_part = [&] {
        return TRect(view.ScreenToBitmapX(0), view.ScreenToBitmapY(0), view.ScreenToBitmapX(view.GetViewWidth()),
                     view.ScreenToBitmapY(view.GetViewHeight()));
    };
    EXPECT_EQ(TRect(navigator.SelX1(), navigator.SelY1(), navigator.SelX2() + 1, navigator.SelY2() + 1), shown_part());

    // Dragging the navigator's rectangle scrolls the view by as much at its zoom.
    const TPoint before{view.ViewX(), view.ViewY()};
    const int sel_x = navigator.SelX1();
    const auto on_navigator = [&](int x, int y) {
        const QPoint at = navigator.viewport()->mapToGlobal(QPoint(x, y));
        return std::vector<std::string>{"mousemove", std::to_string(at.x()), std::to_string(at.y())};
    };
    const TPoint grab{navigator.BitmapToScreenX(sel_x + 5), navigator.BitmapToScreenY(navigator.SelY1() + 5)};
    auto press = on_navigator(grab.X, grab.Y);
    press.insert(press.end(), {"mousedown", "1"});
    Send(press, QEvent::MouseButtonPress, grab);
    for (const int dx : {5, 10}) Send(on_navigator(grab.X + dx, grab.Y), QEvent::MouseMove, grab + TPoint(dx, 0));
    Send({"mouseup", "1"}, QEvent::MouseButtonRelease, grab + TPoint(10, 0));
    // The view's corner lands on the image pixel at the rectangle's corner.
    EXPECT_GT(navigator.SelX1(), sel_x);
    EXPECT_GT(view.ViewX(), before.X);
    EXPECT_EQ(TPoint(view.ViewX(), view.ViewY()),
              TPoint(Round(navigator.SelX1() * view.ZoomX() / 100), Round(navigator.SelY1() * view.ZoomY() / 100)));
}

TEST_F(Mouse, KeepsTheUsersFilterThroughAnIgnoredPress) {
    view.DelayZoomFilter = true;
    view.SetZoomFilter(rfTriangle);
    view.SetMouseInteract({miSelect});
    Send({"mousemove", X(30), Y(30), "mousedown", "1"}, QEvent::MouseButtonPress, TPoint{30, 30});
    Send({"mousemove", X(60), Y(50)}, QEvent::MouseMove, TPoint{60, 50});
    EXPECT_EQ(view.ZoomFilter(), rfNone);
    // A right press while the left button is held is ignored, and saves nothing.
    Send({"mousedown", "3", "mouseup", "3"}, QEvent::MouseButtonRelease, TPoint{60, 50});
    Send({"mouseup", "1"}, QEvent::MouseButtonRelease, TPoint{60, 50}, 1);
    EXPECT_EQ(view.ZoomFilter(), rfTriangle);
    EXPECT_EQ(SelectedCount(), 30 * 20);
    // Letting go of the left button first still ends its drag.
    Send({"mousemove", X(20), Y(20), "mousedown", "1"}, QEvent::MouseButtonPress, TPoint{20, 20});
    Send({"mousemove", X(40), Y(30)}, QEvent::MouseMove, TPoint{40, 30});
    Send({"mousedown", "3"}, QEvent::MouseButtonPress, TPoint{40, 30});
    Send({"mouseup", "1"}, QEvent::MouseButtonRelease, TPoint{40, 30});
    Send({"mouseup", "3"}, QEvent::MouseButtonRelease, TPoint{40, 30});
    EXPECT_EQ(view.ZoomFilter(), rfTriangle);
    EXPECT_EQ(SelectedCount(), 20 * 10);
}

TEST_F(Mouse, LetsTheApplicationClaimSpecialKeys) {
    std::vector<Qt::Key> keys;
    view.OnSpecialKey = [&](TComponent*, Qt::Key key, TShiftState, bool& handled) {
        keys.push_back(key);
        handled = key == Qt::Key_Left;
    };
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_THAT(keys, testing::ElementsAre(Qt::Key_Left));
}

TEST_F(Mouse, ZoomsByClickingInSteps) {
    view.SetMouseInteract({miZoom});
    const TPoint o = view.Offset();
    view.SetZoom(20);
    Click({o.X + 5, o.Y + 5});
    EXPECT_DOUBLE_EQ(view.ZoomX(), 25);
    view.SetZoom(100);
    Click({o.X + 5, o.Y + 5});
    EXPECT_DOUBLE_EQ(view.ZoomX(), 200);
    view.SetZoom(150);
    Click({o.X + 5, o.Y + 5}, {}, 1, "3");
    EXPECT_DOUBLE_EQ(view.ZoomX(), 100);
}

}  // namespace
}  // namespace reelpost::image
