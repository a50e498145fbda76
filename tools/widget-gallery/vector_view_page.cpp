#include <QFormLayout>
#include <QLabel>

#include "image/views/vector_view.h"
#include "pages.h"

namespace reelpost::gallery {

using namespace image;

namespace {

TVectObject Object(TVectObjectKind kind, TRect rect, TColor pen) {
    TVectObject record;
    record.Kind = kind;
    record.SetRect(rect);
    record.PenColor = pen;
    record.PenWidth = 2;
    return record;
}

/// One object of each kind that draws itself without an editor.
void AddEveryKind(TImageVectorView& view) {
    const TLogFont font = *view.GetObjectRecord(TImageVectorView::kDefaultObject)->Font;
    TVectObject line = Object(vokLine, {20, 20, 180, 60}, RGB(200, 30, 30));
    line.StartShape = 1, line.EndShape = 2, line.BrushColor = RGB(200, 30, 30), line.BrushStyle = bsSolid;
    view.AddObject(line);
    TVectObject box = Object(vokBox, {200, 20, 300, 90}, RGB(20, 20, 120));
    box.BrushColor = RGB(120, 160, 240), box.BrushStyle = bsSolid;
    box.SoftShadow->Enabled = true, box.SoftShadow->OffsetX = box.SoftShadow->OffsetY = 5;
    view.AddObject(box);
    TVectObject ellipse = Object(vokEllipse, {320, 20, 420, 90}, RGB(20, 120, 20));
    ellipse.BrushColor = RGB(160, 230, 160), ellipse.BrushStyle = bsSolid, ellipse.Transparency = 160;
    view.AddObject(ellipse);
    TVectObject arc = Object(vokArc, {20, 100, 120, 180}, RGB(150, 60, 0));
    arc.StartAngle = 0, arc.EndAngle = 3;
    view.AddObject(arc);
    view.AddObject(Object(vokBitmap, {140, 100, 204, 164}, clBlack));
    view.SetObjectBitmapIndex(TImageVectorView::kLastObject,
                              view.GetObjectRecord(TImageVectorView::kDefaultObject)->BitmapIndex);
    TVectObject text = Object(vokText, {220, 110, 400, 140}, RGB(0, 0, 0));
    text.Text = "Plain text", text.Font = std::make_unique<TLogFont>(font), text.Font->Height = -18;
    text.TextAlign = 2, text.PenStyle = psClear;
    view.AddObject(text);
    TVectObject curved = Object(vokText, {20, 190, 220, 260}, RGB(120, 0, 120));
    curved.Text = "Along a curve", curved.Font = std::make_unique<TLogFont>(font), curved.Font->Height = -16;
    curved.CurvePoints = {{0, 1}, {0.25, 0.2}, {0.5, 0}, {0.75, 0.2}, {1, 1}};
    view.AddObject(curved);
    TVectObject ruler = Object(vokRuler, {240, 200, 420, 200}, RGB(0, 0, 0));
    ruler.RulerUnit = rauCENTIMETERS, ruler.RulerType = 0, ruler.PenWidth = 1;
    ruler.Font = std::make_unique<TLogFont>(font);
    view.AddObject(ruler);
    TVectObject measure = Object(vokRuler, {240, 250, 420, 280}, RGB(0, 90, 160));
    measure.RulerUnit = rauMILLIMETERS, measure.PenWidth = 1, measure.Font = std::make_unique<TLogFont>(font);
    view.AddObject(measure);
    TVectObject polygon = Object(vokPolyline, {20, 280, 120, 360}, RGB(0, 100, 100));
    polygon.PolyPoints = {{0, 10}, {5, 0}, {10, 10}, {5, 7}}, polygon.PolyBase = {0, 0, 10, 10};
    polygon.PolyClosed = true, polygon.BrushColor = RGB(160, 220, 220), polygon.BrushStyle = bsSolid;
    view.AddObject(polygon);
    TVectObject polyline = Object(vokPolyline, {140, 280, 220, 360}, RGB(180, 100, 0));
    polyline.PolyPoints = {{0, 0}, {3, 10}, {6, 0}, {10, 10}}, polyline.PolyBase = {0, 0, 10, 10};
    view.AddObject(polyline);
    TVectObject angle = Object(vokAngle, {240, 300, 400, 360}, RGB(0, 0, 0));
    angle.AnglePoints = {TPoint{250, 360}, TPoint{320, 300}, TPoint{400, 360}}, angle.PenWidth = 1;
    angle.Font = std::make_unique<TLogFont>(font);
    view.AddObject(angle);
    TVectObject label = Object(vokLineLabel, {330, 150, 420, 180}, RGB(90, 0, 0));
    label.Text = "label", label.Font = std::make_unique<TLogFont>(font), label.LabelBorder = 2, label.EndShape = 1;
    label.LabelBrushColor = RGB(255, 250, 200), label.BrushStyle = bsSolid, label.BrushColor = RGB(90, 0, 0);
    view.AddObject(label);
    TVectObject marker = Object(vokBox, {20, 370, 420, 390}, clBlack);
    marker.Highlight = true, marker.BrushColor = RGB(255, 255, 0);
    view.AddObject(marker);
}

}  // namespace

void FillVectorViewPage(QWidget& page) {
    auto* form = new QFormLayout(&page);
    auto* view = new TImageVectorView;
    view->setFixedSize(460, 420);
    view->SetDpi(96, 96);
    TRasterBitmap paper(440, 400, ra24RGB);
    paper.FillWithValue(double(RGB(250, 250, 245)));
    view->GetRasterBitmap()->Assign(paper);
    AddEveryKind(*view);
    view->SelectObject(1);
    view->SelectObject(12);
    view->Update();
    form->addRow(view);
    form->addRow(new QLabel("Every kind of object; the box and the line with its label are selected."));
}

}  // namespace reelpost::gallery
