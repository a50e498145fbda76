#include <gmock/gmock.h>

#include "image/views/vector_view.h"

namespace reelpost::image {
namespace {

TVectObject Box(int x) {
    TVectObject record;
    record.Kind = vokBox;
    record.SetRect({x, 0, x + 10, 10});
    return record;
}

/// A press that moves the first object by `dx`, or changes nothing.
void Press(TImageVectorView& view, int dx) {
    view.SaveUndoOnPress();
    if (dx != 0) {
        view.GetObjectRecord(0)->X1 += dx;
        view.DoVectorialChanged();
    }
    view.EndPressUndo();
}

TEST(VectorViewUndo, KeepsTheNewestSnapshotsAndIgnoresIdleClicks) {
    TImageVectorView view;
    view.AddObject(Box(0));
    view.ObjAutoUndo = true;
    view.ObjUndoLimit = 3;
    for (int move = 1; move <= 4; ++move) Press(view, 1);
    EXPECT_EQ(view.ObjUndoCount(), 3);
    Press(view, 0);
    EXPECT_EQ(view.ObjUndoCount(), 3);
    // The newest snapshot is the state before the last move.
    ASSERT_TRUE(view.RestoreObjUndo());
    EXPECT_EQ(view.GetObjectRecord(0)->X1, 3);

    // At the default limit of one, an idle click keeps the only snapshot.
    TImageVectorView single;
    single.AddObject(Box(0));
    single.ObjAutoUndo = true;
    Press(single, 5);
    Press(single, 0);
    ASSERT_EQ(single.ObjUndoCount(), 1);
    ASSERT_TRUE(single.RestoreObjUndo());
    EXPECT_EQ(single.GetObjectRecord(0)->X1, 0);

    TImageVectorView none;
    none.AddObject(Box(0));
    none.ObjAutoUndo = true;
    none.ObjUndoLimit = 0;
    Press(none, 5);
    EXPECT_EQ(none.ObjUndoCount(), 0);
}

TEST(VectorViewUndo, SharedModeUsesTheProcessingUndo) {
    TImageVectorView view;
    view.AddObject(Box(0));
    view.ObjAutoUndo = true;
    view.ObjUndoMode = raumShared;
    TImageProc& proc = view.GetProc();
    proc.UndoLimit = 5;
    Press(view, 7);
    ASSERT_EQ(proc.UndoCount(), 1);
    Press(view, 0);
    EXPECT_EQ(proc.UndoCount(), 1);
    proc.Undo();
    EXPECT_EQ(view.GetObjectRecord(0)->X1, 0);
    EXPECT_EQ(view.ObjUndoCount(), 0);

    // At a limit of one, an idle click keeps the only entry there too.
    proc.UndoLimit = 1;
    Press(view, 3);
    Press(view, 0);
    ASSERT_EQ(proc.UndoCount(), 1);
    proc.Undo();
    EXPECT_EQ(view.GetObjectRecord(0)->X1, 0);
}

TEST(VectorViewMeasure, DragsCountBothEndsWhicheverTheDirection) {
    TImageVectorView view;
    view.SetDpi(100, 100);
    view.SetMUnit(rauCENTIMETERS);
    const double expected = std::hypot(101 * 0.0254, 1 * 0.0254);
    EXPECT_NEAR(view.DragLength(0, 0, 100, 0), expected, 1e-9);
    EXPECT_NEAR(view.DragLength(100, 0, 0, 0), expected, 1e-9);
    EXPECT_EQ(view.FormatMeasure(view.DragLength(0, 0, 100, 0), view.MUnit()), u"2.57 cm");
    view.SetScale(2);
    EXPECT_NEAR(view.DragLength(0, 0, 100, 0), 2 * expected, 1e-9);
}

TEST(VectorViewMeasure, AddsThePolygonsOfTheSelectionWhicheverWayTheyRun) {
    TImageVectorView view;
    view.GetRasterBitmap()->Reallocate(100, 100, ra24RGB);
    view.Update();
    view.SelectionBase = rasbBitmap;
    // Against the direction in which rectangle selections run.
    for (const TPoint p : {TPoint{0, 0}, TPoint{0, 10}, TPoint{10, 10}, TPoint{10, 0}})
        view.AddSelectionPoint(p.X, p.Y);
    view.EndSelect();
    const double one = view.SelectionArea();
    EXPECT_NEAR(one, 100, 1e-9);
    EXPECT_NEAR(view.SelectionPerimeter(), 40, 1e-9);
    view.SelectRect(50, 50, 70, 70, 1);
    EXPECT_NEAR(view.SelectionArea(), 500, 1e-9);
}

}  // namespace
}  // namespace reelpost::image
