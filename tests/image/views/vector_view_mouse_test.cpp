// Vector objects made, changed and edited by the display's own mouse and keyboard.
#include <gmock/gmock.h>

#include <QGuiApplication>
#include <QSinglePointEvent>
#include <QStyleHints>
#include <QTest>
#include <QWidget>

#include "platform/base/memory_stream.h"
#include "support/command.h"
#include "vector_view_fixtures.h"

namespace reelpost::image {
namespace {

using test::OutputOf;

constexpr TColor kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

struct VectorMouse : testing::Test {
    VectorMouse() : shown({240, 180}, {200, 160}) {
        shown.window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&shown.window));
        TVectObject& defaults = *view->GetObjectRecord(TImageVectorView::kDefaultObject);
        defaults.PenColor = kRed;
        defaults.BrushColor = kBlue;
        defaults.BrushStyle = bsSolid;
        view->viewport()->installEventFilter(&watcher);
        // A press soon after a click is a press, not the end of a double click, unless a test asks for one.
        SetDoubleClickInterval(1);
    }
    ~VectorMouse() override {
        OutputOf({"xdotool", "mouseup", "1", "keyup", "ctrl", "keyup", "shift", "mousemove", "0", "0"});
        SetDoubleClickInterval(400);
    }

    static void SetDoubleClickInterval(int milliseconds) {
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(milliseconds);
    }

    std::string X(int x) const { return std::to_string(view->viewport()->mapToGlobal(QPoint(x, 0)).x()); }
    std::string Y(int y) const { return std::to_string(view->viewport()->mapToGlobal(QPoint(0, y)).y()); }

    /// Runs xdotool, then waits until the view has seen `count` more events of the kind, the last one at `at`.
    void Send(const std::vector<std::string>& command, QEvent::Type kind, std::optional<TPoint> at, int count = 1) {
        const int before = watcher.counts[kind];
        std::vector<std::string> line{"xdotool"};
        line.insert(line.end(), command.begin(), command.end());
        OutputOf(line);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return watcher.counts[kind] >= before + count && (!at || watcher.last[kind] == QPoint(at->X, at->Y));
            },
            10000))
            << command.front();
    }

    void Drag(std::initializer_list<TPoint> points, const std::string& key = {}) {
        const TPoint first = *points.begin();
        Send({"mousemove", X(first.X), Y(first.Y), "mousedown", "1"}, QEvent::MouseButtonPress, first);
        for (const TPoint p : points)
            if (p != first) Send({"mousemove", X(p.X), Y(p.Y)}, QEvent::MouseMove, p);
        if (!key.empty()) OutputOf({"xdotool", "keydown", key});
        Send({"mouseup", "1"}, QEvent::MouseButtonRelease, std::data(points)[points.size() - 1]);
        if (!key.empty()) OutputOf({"xdotool", "keyup", key});
    }

    void Click(TPoint at, int repeat = 1) {
        std::vector<std::string> command{"mousemove", X(at.X), Y(at.Y), "click"};
        if (repeat > 1) command.insert(command.end(), {"--repeat", std::to_string(repeat), "--delay", "40"});
        command.push_back("1");
        Send(command, QEvent::MouseButtonRelease, at, repeat);
    }

    /// Types on the keyboard and waits until `done` holds.
    void Keys(const std::vector<std::string>& command, const std::function<bool()>& done) {
        std::vector<std::string> line{"xdotool"};
        line.insert(line.end(), command.begin(), command.end());
        OutputOf(line);
        EXPECT_TRUE(QTest::qWaitFor(done, 10000)) << command.back();
    }

    TRGB At(int x, int y) { return shown.At(x, y); }

    const TVectObject& Object(int handle) const { return *view->GetObjectRecord(handle); }

    struct Watcher : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            if (const auto* mouse = dynamic_cast<QSinglePointEvent*>(event)) {
                // The second press of a double click is a press too.
                const QEvent::Type type =
                    event->type() == QEvent::MouseButtonDblClick ? QEvent::MouseButtonPress : event->type();
                ++counts[type];
                last[type] = mouse->position().toPoint();
            }
            return false;
        }
        std::map<QEvent::Type, int> counts;
        std::map<QEvent::Type, QPoint> last;
    };

    DrawnView shown;
    TImageVectorView* view = shown.view;
    Watcher watcher;
};

TEST_F(VectorMouse, DrawsBoxesByDraggingAndByClicking) {
    view->SetVectMouseModes({vmiDrawBox});
    std::vector<int> made;
    view->OnNewObject = [&](TComponent*, int h) { made.push_back(h); };
    Click({10, 10});
    ASSERT_EQ(view->ObjectsCount(), 1);
    EXPECT_EQ(Object(0).Rect(), (TRect{10, 10, 73, 73}));
    // Dragged from right to left, the corners are stored in order; a click then makes a box of the dragged size.
    Drag({{150, 90}, {120, 70}, {110, 60}});
    EXPECT_EQ(Object(1).Rect(), (TRect{110, 60, 150, 90}));
    Click({100, 120});
    EXPECT_EQ(Object(2).Rect(), (TRect{100, 120, 140, 150}));
    EXPECT_THAT(made, testing::ElementsAre(0, 1, 2));
    EXPECT_EQ(view->SelectedObjectsCount(), 1);
    EXPECT_EQ(view->SelectedObject(0), 2);
    EXPECT_EQ(At(130, 75), Rgb(kBlue));
    view->SetVectMouseModes({vmiDrawBox, vmiNoClickCreate});
    Click({40, 120});
    EXPECT_EQ(view->ObjectsCount(), 3);
}

TEST_F(VectorMouse, DrawsLinesThatKeepTheirDirection) {
    view->SetVectMouseModes({vmiDrawLine});
    TVectObject& defaults = *view->GetObjectRecord(TImageVectorView::kDefaultObject);
    defaults.EndShape = 1;
    defaults.BrushColor = kRed;
    Drag({{150, 40}, {100, 40}, {30, 40}});
    ASSERT_EQ(view->ObjectsCount(), 1);
    EXPECT_EQ(Object(0).Rect(), (TRect{150, 40, 30, 40}));
    EXPECT_EQ(Object(0).Kind, vokLine);
    view->UnselectAll();
    // The arrow head at the end lies inside the segment, whose middle is drawn in the pen's colour.
    EXPECT_EQ(At(36, 40), Rgb(kRed));
    EXPECT_EQ(At(90, 40), Rgb(kRed));
    EXPECT_EQ(At(24, 40), Rgb(clWhite));
}

TEST_F(VectorMouse, MovesAndResizesSelectedObjectsByTheirGripsWithUndo) {
    TVectObject box;
    box.Kind = vokBox;
    box.SetRect({40, 40, 100, 80});
    box.BrushStyle = bsSolid;
    const int h = view->AddObject(box);
    view->SetVectMouseModes({vmiSelectObjects});
    view->ObjAutoUndo = true;
    view->ObjUndoLimit = 3;
    int clicks = 0;
    view->OnObjectClick = [&](TComponent*, int hobj) { clicks += hobj == h; };
    Click({70, 60});
    EXPECT_TRUE(view->IsSelected(h));
    EXPECT_EQ(view->ObjUndoCount(), 0);
    // While the button is held the objects are drawn the fast way, and once it is up in full again.
    Send({"mousemove", X(70), Y(60), "mousedown", "1"}, QEvent::MouseButtonPress, TPoint{70, 60});
    Send({"mousemove", X(80), Y(65)}, QEvent::MouseMove, TPoint{80, 65});
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->FastMode; }, 10000));
    Send({"mousemove", X(90), Y(70)}, QEvent::MouseMove, TPoint{90, 70});
    Send({"mouseup", "1"}, QEvent::MouseButtonRelease, TPoint{90, 70});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->FastMode; }, 10000));
    EXPECT_EQ(Object(h).Rect(), (TRect{60, 50, 120, 90}));
    // Corner grip 2 with proportions forced keeps the box's shape; the side grip 7 does not.
    view->ForceAspect = true;
    Drag({{120, 90}, {140, 95}, {150, 100}});
    EXPECT_EQ(Object(h).Rect(), (TRect{60, 50, 150, 110}));
    Drag({{150, 80}, {170, 90}});
    EXPECT_EQ(Object(h).Rect(), (TRect{60, 50, 170, 110}));
    EXPECT_EQ(view->ObjUndoCount(), 3);
    // A click that changes nothing leaves the snapshots as they were.
    Click({70, 70});
    EXPECT_EQ(view->ObjUndoCount(), 3);
    EXPECT_EQ(clicks, 5);
    ASSERT_TRUE(view->RestoreObjUndo());
    ASSERT_TRUE(view->RestoreObjUndo());
    ASSERT_TRUE(view->RestoreObjUndo());
    EXPECT_EQ(view->GetObjectRecord(0)->Rect(), (TRect{40, 40, 100, 80}));
}

TEST_F(VectorMouse, SelectsByBandKeepsASelectionUntilTheReleaseAndLetsHandlersHoldObjects) {
    for (const TRect& rect : {TRect{20, 20, 60, 50}, TRect{100, 20, 140, 50}, TRect{20, 100, 60, 130}}) {
        TVectObject box;
        box.Kind = vokBox;
        box.SetRect(rect);
        box.BrushStyle = bsSolid;
        view->AddObject(box);
    }
    view->SetVectMouseModes({vmiSelectObjects});
    std::vector<int> deselected;
    view->OnUserDeselectObject = [&](TComponent*, int h) { deselected.push_back(h); };
    // The band holds the two upper boxes whole.
    Drag({{10, 10}, {100, 60}, {150, 60}});
    EXPECT_THAT(std::vector<int>({view->SelectedObject(0), view->SelectedObject(1)}), testing::ElementsAre(0, 1));
    ASSERT_EQ(view->SelectedObjectsCount(), 2);
    // Pressing on a selected one keeps both until the release, which leaves it alone.
    Send({"mousemove", X(40), Y(35), "mousedown", "1"}, QEvent::MouseButtonPress, TPoint{40, 35});
    EXPECT_EQ(view->SelectedObjectsCount(), 2);
    Send({"mouseup", "1"}, QEvent::MouseButtonRelease, TPoint{40, 35});
    ASSERT_EQ(view->SelectedObjectsCount(), 1);
    EXPECT_EQ(view->SelectedObject(0), 0);
    EXPECT_THAT(deselected, testing::ElementsAre(1));
    view->SelectObject(1);
    // A handler that takes away the horizontal offset holds every selected object in its column.
    view->OnObjectMoveResize = [](TComponent*, int, int, int& dx, int&) { dx = 0; };
    Drag({{40, 35}, {60, 45}, {70, 55}});
    EXPECT_EQ(Object(0).Rect(), (TRect{20, 40, 60, 70}));
    EXPECT_EQ(Object(1).Rect(), (TRect{100, 40, 140, 70}));
    // Shift and a click on a selected object takes it out of the selection.
    OutputOf({"xdotool", "keydown", "shift"});
    Click({120, 55});
    OutputOf({"xdotool", "keyup", "shift"});
    EXPECT_FALSE(view->IsSelected(1));
    EXPECT_THAT(deselected, testing::ElementsAre(1, 1));
}

TEST_F(VectorMouse, DrawsAPolylineByClicksAndEditsItsPoints) {
    view->SetVectMouseModes({vmiDrawPolyline});
    view->ObjAutoUndo = true;
    int made = 0;
    view->OnNewObject = [&](TComponent*, int) { ++made; };
    Click({20, 20});
    Click({100, 20});
    SetDoubleClickInterval(400);
    Click({100, 100}, 2);
    SetDoubleClickInterval(1);
    ASSERT_EQ(view->ObjectsCount(), 1);
    EXPECT_EQ(made, 1);
    EXPECT_THAT(Object(0).PolyPoints, testing::ElementsAre(TPoint{20, 20}, TPoint{100, 20}, TPoint{100, 100}));
    ASSERT_EQ(view->ObjUndoCount(), 1);
    // The snapshot is the view before the first click, not a half-made polyline.
    view->ObjAutoUndo = false;
    TMemoryStream drawn;
    view->SaveToStreamIEV(drawn);
    ASSERT_TRUE(view->RestoreObjUndo());
    EXPECT_EQ(view->ObjectsCount(), 0);
    drawn.SetPosition(0);
    ASSERT_TRUE(view->LoadFromStreamIEV(drawn));
    view->SelectObject(0);
    // Stretched to twice its width, a dragged point still follows the pointer.
    view->GetObjectRecord(0)->X2 = 180;
    view->SetVectMouseModes({vmiEditPolyline});
    At(0, 0);
    int changes = 0;
    view->OnVectorialChanged = [&](TComponent*) { ++changes; };
    Drag({{180, 20}, {170, 30}, {160, 40}});
    EXPECT_EQ(Object(0).MapPolyPoint(Object(0).PolyPoints[1]), (TPoint{160, 40}));
    EXPECT_EQ(changes, 1);
    At(0, 0);
    Drag({{160, 40}, {161, 41}}, "ctrl");
    EXPECT_EQ(Object(0).PolyPoints.size(), 2u);
    EXPECT_EQ(changes, 2);
}

TEST_F(VectorMouse, PlacesTheThreePointsOfAnAngle) {
    view->SetVectMouseModes({vmiDrawAngle});
    view->ObjAutoUndo = true;
    Click({120, 60});
    Click({60, 60});
    ASSERT_EQ(view->ObjectsCount(), 1);
    EXPECT_EQ(Object(0).AnglePoints[2].X, kUnplacedAnglePoint);
    Click({60, 120});
    EXPECT_EQ(Object(0).AnglePoints[1], (TPoint{60, 60}));
    EXPECT_EQ(Object(0).Rect(), (TRect{60, 60, 120, 120}));
    EXPECT_TRUE(view->IsSelected(0));
    EXPECT_EQ(At(90, 60), Rgb(kRed));
    // As with a polyline, the one snapshot is the view before the first click, not a half-made angle.
    ASSERT_EQ(view->ObjUndoCount(), 1);
    view->ObjAutoUndo = false;
    TMemoryStream stream;
    view->SaveToStreamIEV(stream);
    ASSERT_TRUE(view->RestoreObjUndo());
    EXPECT_EQ(view->ObjectsCount(), 0);
    stream.SetPosition(0);
    ASSERT_TRUE(view->LoadFromStreamIEV(stream));
    view->SelectObject(0);
    // Selected, the angle moves from anywhere but its point grips, which move their point alone.
    view->SetVectMouseModes({vmiSelectObjects});
    Drag({{150, 140}, {155, 145}, {160, 150}});
    EXPECT_THAT(Object(0).AnglePoints, testing::ElementsAre(TPoint{130, 70}, TPoint{70, 70}, TPoint{70, 130}));
    Drag({{130, 70}, {135, 60}, {140, 50}});
    EXPECT_THAT(Object(0).AnglePoints, testing::ElementsAre(TPoint{140, 50}, TPoint{70, 70}, TPoint{70, 130}));
}

TEST_F(VectorMouse, MeasuresADragWithoutMakingAnObject) {
    view->SetDpiX(100);
    view->SetDpiY(100);
    view->SetMUnit(rauCENTIMETERS);
    view->SetVectMouseModes({vmiMeasureDrag});
    double measured = 0;
    view->OnDragLenEnd = [&](TComponent*, double value) { measured = value; };
    std::u16string shown;
    view->OnMeasureHint = [&](TComponent*, std::u16string& text, double) { shown = text; };
    Drag({{20, 50}, {70, 50}, {120, 50}});
    EXPECT_EQ(view->ObjectsCount(), 0);
    EXPECT_NEAR(measured, std::hypot(101 * 0.0254, 0.0254), 1e-9);
    EXPECT_EQ(shown, u"2.57 cm");
}

TEST_F(VectorMouse, EditsAMemoInPlaceWithTheKeysAndTheMouse) {
    view->SetVectMouseModes({vmiDrawMemo});
    TVectObject& defaults = *view->GetObjectRecord(TImageVectorView::kDefaultObject);
    defaults.UniformFormat = false;
    defaults.BrushColor = clWhite;
    Drag({{20, 20}, {100, 60}, {180, 100}});
    ASSERT_TRUE(view->IsEditingText());
    TRasterTextControl& memo = view->MemoEditor();
    ASSERT_TRUE(QTest::qWaitFor([&] { return memo.hasFocus(); }, 10000));
    Keys({"type", "--delay", "20", "hello world"}, [&] { return memo.Length() == 11; });
    // Shift with the arrows selects "world", Ctrl+B makes it bold.
    Keys({"key", "shift+ctrl+Left"}, [&] { return memo.SelEnd() - memo.SelStart() == 5; });
    Keys({"key", "ctrl+b"}, [&] { return memo.Formats().size() == 2; });
    Keys({"key", "Escape"}, [&] { return !view->IsEditingText(); });
    const TVectObject& o = Object(0);
    EXPECT_EQ(o.Text, "hello world");
    ASSERT_EQ(o.MemoCharFormats.size(), 11u);
    EXPECT_FALSE(memo_format::Style(o.MemoFormats[o.MemoCharFormats[0]]).Has(fsBold));
    EXPECT_TRUE(memo_format::Style(o.MemoFormats[o.MemoCharFormats[6]]).Has(fsBold));
    EXPECT_EQ(view->LastMemoText(), "");
    At(0, 0);
    EXPECT_EQ(view->LastMemoText(), "hello world");
}

TEST_F(VectorMouse, EscapeRestoresATextAndEnterStoresIt) {
    view->SetVectMouseModes({vmiDrawText});
    Drag({{20, 20}, {150, 50}});
    ASSERT_TRUE(view->IsEditingText());
    TRasterEdit& edit = view->TextEditor();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit.hasFocus(); }, 10000));
    Keys({"type", "--delay", "20", "abc"}, [&] { return edit.text() == "abc"; });
    Keys({"key", "Escape"}, [&] { return !view->IsEditingText(); });
    EXPECT_EQ(Object(0).Text, "");
    view->SetVectMouseModes({vmiSelectObjects});
    view->SelectObject(0);
    view->setFocus();
    Keys({"key", "F2"}, [&] { return view->IsEditingText(); });
    Keys({"type", "--delay", "20", "xyz"}, [&] { return edit.text() == "xyz"; });
    Keys({"key", "Return"}, [&] { return !view->IsEditingText(); });
    EXPECT_EQ(Object(0).Text, "xyz");
}

TEST_F(VectorMouse, AnAutosizedTextGrowsWhileTypedAndShrinksToItsTextAtTheEnd) {
    view->SetVectMouseModes({vmiDrawText});
    view->GetObjectRecord(TImageVectorView::kDefaultObject)->AutoSize = true;
    Drag({{20, 20}, {40, 50}});
    ASSERT_TRUE(view->IsEditingText());
    TRasterEdit& edit = view->TextEditor();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit.hasFocus(); }, 10000));
    Keys({"type", "--delay", "20", "wide text"}, [&] { return edit.text() == "wide text"; });
    const QFontMetrics metrics = edit.fontMetrics();
    const int width = metrics.horizontalAdvance("wide text");
    EXPECT_EQ(Object(0).X2, 20 + width + metrics.horizontalAdvance('M'));
    Keys({"key", "Return"}, [&] { return !view->IsEditingText(); });
    EXPECT_EQ(Object(0).X2, 20 + width);
}

TEST_F(VectorMouse, ADoubleClickThatOpensAnEditorKeepsItsSnapshotForTheEdit) {
    for (const TVectObjectKind kind : {vokText, vokMemo}) {
        SCOPED_TRACE(int(kind));
        view->RemoveAllObjects();
        view->ClearObjUndo();
        TVectObject record;
        record.Kind = kind;
        record.Text = "abc";
        record.HasText = true;
        record.SetRect({20, 20, 150, 60});
        const int h = shown.Add(std::move(record));
        view->ObjAutoUndo = true;
        view->SetVectMouseModes({vmiSelectObjects});
        SetDoubleClickInterval(400);
        Click({60, 40}, 2);
        SetDoubleClickInterval(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->IsEditingText(); }, 10000));
        QWidget& editor = kind == vokText ? static_cast<QWidget&>(view->TextEditor()) : view->MemoEditor();
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor.hasFocus(); }, 10000));
        Keys({"type", "x"}, [&] {
            return kind == vokText ? view->TextEditor().text().size() == 4 : view->MemoEditor().Length() == 4;
        });
        // Enter stores a text; a memo keeps its typing when Escape ends the editing.
        Keys({"key", kind == vokText ? "Return" : "Escape"}, [&] { return !view->IsEditingText(); });
        ASSERT_EQ(Object(h).Text.size(), 4u);
        ASSERT_EQ(view->ObjUndoCount(), 1);
        ASSERT_TRUE(view->RestoreObjUndo());
        EXPECT_EQ(Object(0).Text, "abc");
        view->ObjAutoUndo = false;
    }
}

}  // namespace
}  // namespace reelpost::image
