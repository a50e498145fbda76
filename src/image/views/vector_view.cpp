#include "image/views/vector_view.h"

#include <algorithm>

#include "image/core/buffer/equality.h"
#include "image/core/pixels/numbers.h"

namespace reelpost::image {

namespace {

/// Storage grows in blocks, so that adding many objects reallocates seldom.
constexpr size_t kRecordBlock = 512, kRecordRoom = 522;
constexpr int kDefaultIconSize = 64;
/// Eight points at the screen's resolution.
constexpr int kDefaultFontHeight = -11;
/// Events see the grip without its high bit, which marks a grip of the selection's box.
constexpr int kGripMask = 0x7F;

bool KeepsDrawnPoints(TVectObjectKind kind) {
    return kind == vokLine || kind == vokRuler || kind == vokPolyline || kind == vokLineLabel;
}

}  // namespace

std::unique_ptr<TRasterBitmap> ApplicationIconBitmap(int width, int height) {
    // A window with a title bar, as the system draws the icon of a program without one of its own.
    TBitmap picture(width, height, pf24bit);
    TCanvas& canvas = picture.Canvas();
    canvas.Brush.Color = clWhite;
    canvas.FillRect({0, 0, width, height});
    const TRect frame{width / 8, height / 6, width - width / 8, height - height / 6};
    canvas.Brush.Color = 0x00A00000;
    canvas.FillRect({frame.Left, frame.Top, frame.Right, frame.Top + std::max(1, height / 8)});
    canvas.Brush.Color = clBlack;
    canvas.FrameRect(frame);
    auto bitmap = std::make_unique<TRasterBitmap>();
    bitmap->Assign(picture);
    if (bitmap->PixelFormat() != ra24RGB) bitmap->ChangePixelFormat(ra24RGB);
    return bitmap;
}

TImageVectorView::TImageVectorView(QWidget* parent) : TImageView(parent) {
    CreateEditors();
    records_.reserve(kRecordRoom);
    object_list_.reserve(kRecordRoom);
    PrepareDefaultObject();
}

TImageVectorView::~TImageVectorView() {
    destroying_ = true;
    if (editing_handle_ >= 0) EndTextEdit();
    // The editors call back into the view, so they go while it is whole.
    delete text_editor_;
    delete memo_editor_;
}

void TImageVectorView::PrepareDefaultObject() {
    default_object_.RulerUnit = unit_;
    SetObjectBitmap(kDefaultObject, ApplicationIconBitmap(kDefaultIconSize, kDefaultIconSize).get());
    const TFont font{.Name = u"Arial", .Height = kDefaultFontHeight, .Color = clBlack};
    default_object_.Font = std::make_unique<TLogFont>(LogFontFromFont(font));
    default_object_.PenColor = font.Color;
}

void TImageVectorView::Assign(const TPersistent& source) {
    TImageView::Assign(source);
    const auto* view = dynamic_cast<const TImageVectorView*>(&source);
    if (!view) return;
    RemoveAllObjects();
    view->CopyObjectsTo(*this);
    SetScale(view->measure_scale_);
    DoVectorialChanged();
    Update();
}

void TImageVectorView::Update() {
    InvalidateHitBoxes();
    TImageView::Update();
    UpdateTextEditor();
}

// ==== Records and the object list ====

TVectObject* TImageVectorView::GetObjectRecord(int handle) {
    // The caller may move the object.
    InvalidateHitBoxes();
    return const_cast<TVectObject*>(std::as_const(*this).GetObjectRecord(handle));
}

const TVectObject* TImageVectorView::GetObjectRecord(int handle) const {
    if (handle == kDefaultObject) return &default_object_;
    if (handle == kLastObject) return records_.empty() ? nullptr : records_.back().get();
    if (handle < 0 || size_t(handle) >= records_.size()) return nullptr;
    return records_[handle].get();
}

int TImageVectorView::AddObject(const TVectObject& record) { return AddObjectCopy(record, nullptr, false); }

int TImageVectorView::AddObjectCopy(const TVectObject& source, const TRasterBitmap* foreign_bitmap,
                                    bool from_other_view) {
    if (records_.size() % kRecordBlock == 0) {
        records_.reserve(records_.size() + kRecordRoom);
        object_list_.reserve(records_.size() + kRecordRoom);
    }
    InvalidateHitBoxes();
    const int handle = int(records_.size());
    records_.push_back(std::make_unique<TVectObject>());
    TVectObject& copy = *records_.back();
    object_list_.push_back(handle);
    CopyPlainFields(source, copy);
    if (source.Kind == vokCustom && source.CustomObject) {
        copy.CustomObject = source.CustomObject->Clone();
        copy.CustomObject->Owner = this;
        copy.CustomObject->Record = &copy;
        copy.CustomObject->Attach(handle);
    }
    if (UsesBitmap(source)) {
        if (from_other_view)
            copy.BitmapIndex = foreign_bitmap ? StoreBitmapCopy(*foreign_bitmap) : -1;
        else
            SetObjectBitmapIndex(handle, source.BitmapIndex);
    }
    CopyOwnedContents(source, copy);
    if (!KeepsDrawnPoints(copy.Kind)) SortRectCorners(copy.X1, copy.Y1, copy.X2, copy.Y2);
    return handle;
}

void TImageVectorView::CopyOwnedContents(const TVectObject& source, TVectObject& copy) const {
    switch (source.Kind) {
        case vokText:
        case vokLineLabel:
        case vokCustom:
            copy.Text = source.Text;
            copy.HasText = true;
            if (!source.CurvePoints.empty()) copy.CurvePoints = source.CurvePoints;
            break;
        case vokMemo:
            copy.Text = source.Text;
            copy.HasText = true;
            if (!source.MemoCharFormats.empty()) {
                copy.MemoCharFormats = source.MemoCharFormats;
                copy.MemoCharFormats.resize(source.Text.size());
                copy.MemoFormats = source.MemoFormats;
            }
            break;
        default: break;
    }
    const bool has_font = source.Kind == vokText || source.Kind == vokLineLabel || source.Kind == vokCustom ||
                          source.Kind == vokMemo || source.Kind == vokRuler || source.Kind == vokAngle;
    if (has_font && source.Font) copy.Font = std::make_unique<TLogFont>(*source.Font);
    copy.Name = source.Name;
    if (source.Kind == vokPolyline) {
        copy.PolyPoints = source.PolyPoints;
    } else {
        copy.PolyBase = {};
        copy.PolyClosed = false;
    }
}

bool TImageVectorView::UsesBitmap(const TVectObject& record) {
    return record.Kind == vokBitmap || (record.Kind == vokMemo && record.MemoHasBitmap);
}

void TImageVectorView::RemoveAllObjects() {
    ResetInteraction();
    if (ObjAutoUndo) ObjUndoMode == raumShared ? GetProc().SaveUndo(rauObject) : SaveObjUndo();
    for (const auto& record : records_) FreeObjectRecord(*record);
    InvalidateHitBoxes();
    records_.clear();
    object_list_.clear();
    selection_.clear();
    // The default object's bitmap stays, as the only entry.
    SharedBitmap kept;
    if (GetSharedBitmap(default_object_.BitmapIndex))
        kept = {std::move(shared_bitmaps_[default_object_.BitmapIndex].bitmap), 1};
    shared_bitmaps_.clear();
    if (kept.bitmap) {
        shared_bitmaps_.push_back(std::move(kept));
        default_object_.BitmapIndex = 0;
    } else {
        default_object_.BitmapIndex = -1;
    }
    DoVectorialChanged();
    Update();
}

void TImageVectorView::FreeObjectRecord(TVectObject& record) {
    ReleaseSharedBitmap(record.BitmapIndex);
    record.BitmapIndex = -1;
    record.Name.clear();
    record.Font.reset();
    record.Text.clear();
    record.HasText = false;
    record.MemoCharFormats.clear();
    record.MemoFormats.clear();
    record.CurvePoints.clear();
    record.PolyPoints.clear();
    record.ScreenPoints.clear();
    record.SoftShadow.reset();
    record.CustomObject.reset();
    record.UserData.clear();
}

void TImageVectorView::CopyObjectsTo(TImageVectorView& target) const {
    // The target may be this view, whose list grows meanwhile.
    const std::vector<int> order = object_list_;
    for (int handle : order) {
        const TVectObject& record = *records_[handle];
        target.AddObjectCopy(record, GetSharedBitmap(record.BitmapIndex), /*from_other_view=*/true);
    }
    target.Update();
}

TRect TImageVectorView::GetObjectsExtent() const {
    int right = -1, bottom = -1;
    for (int handle : object_list_) {
        const TVectObject& record = *records_[handle];
        right = std::max({right, record.X1, record.X2});
        bottom = std::max({bottom, record.Y1, record.Y2});
    }
    return {0, 0, right + 1, bottom + 1};
}

// ==== Per-object settings ====

void TImageVectorView::RepaintFor(int handle) {
    if (handle != kDefaultObject) Update();
}

void TImageVectorView::SetObjectUserData(int handle, std::vector<uint8_t> data) {
    if (TVectObject* record = GetObjectRecord(handle)) record->UserData = std::move(data);
    RepaintFor(handle);
}

void TImageVectorView::SetObjectUserDataLength(int handle, int length) {
    if (TVectObject* record = GetObjectRecord(handle)) record->UserData.resize(size_t(std::max(length, 0)));
    RepaintFor(handle);
}

void TImageVectorView::SetObjectFont(int handle, const TFont& font) {
    TVectObject* record = GetObjectRecord(handle);
    if (!record) return;
    record->Font = std::make_unique<TLogFont>(LogFontFromFont(font));
    record->PenColor = font.Color;
    RepaintFor(handle);
}

TFontStyles TImageVectorView::GetObjectFontStyle(int handle) const {
    const TVectObject* record = GetObjectRecord(handle);
    return LogFontToFontStyles(record ? record->Font.get() : nullptr);
}

int TImageVectorView::StoreBitmapCopy(const TRasterBitmap& bitmap) {
    auto copy = std::make_unique<TRasterBitmap>(bitmap);
    for (size_t i = 0; i < shared_bitmaps_.size(); ++i) {
        if (!shared_bitmaps_[i].bitmap) {
            shared_bitmaps_[i] = {std::move(copy), 1};
            return int(i);
        }
    }
    shared_bitmaps_.push_back({std::move(copy), 1});
    return int(shared_bitmaps_.size()) - 1;
}

int TImageVectorView::ReferenceBitmap(const TRasterBitmap& bitmap) {
    if (ShareBitmaps) {
        for (size_t i = shared_bitmaps_.size(); i-- > 0;) {
            SharedBitmap& entry = shared_bitmaps_[i];
            if (entry.bitmap && BitmapsEqual(*entry.bitmap, bitmap)) {
                ++entry.uses;
                return int(i);
            }
        }
    }
    return StoreBitmapCopy(bitmap);
}

// Both setters take the new reference before they let the old one go, since the new bitmap may be the old one.
void TImageVectorView::SetObjectBitmap(int handle, const TRasterBitmap* bitmap) {
    TVectObject* record = GetObjectRecord(handle);
    if (!record) return;
    const int old_index = record->BitmapIndex;
    record->BitmapIndex = bitmap ? ReferenceBitmap(*bitmap) : -1;
    ReleaseSharedBitmap(old_index);
    RepaintFor(handle);
}

void TImageVectorView::SetObjectBitmapIndex(int handle, int index) {
    TVectObject* record = GetObjectRecord(handle);
    if (!record) return;
    const int old_index = record->BitmapIndex;
    if (index < 0 || size_t(index) >= shared_bitmaps_.size()) {
        record->BitmapIndex = index < 0 ? index : -1;
    } else if (ShareBitmaps) {
        ++shared_bitmaps_[index].uses;
        record->BitmapIndex = index;
    } else {
        const TRasterBitmap* source = shared_bitmaps_[index].bitmap.get();
        record->BitmapIndex = source ? StoreBitmapCopy(*source) : -1;
    }
    ReleaseSharedBitmap(old_index);
}

void TImageVectorView::SetObjectBitmapFromIcon(int handle, int width, int height) {
    if (width < 1 || height < 1) return;
    SetObjectBitmap(handle, ApplicationIconBitmap(width, height).get());
}

// ==== Shared bitmaps ====

void TImageVectorView::ReleaseSharedBitmap(int index) {
    if (index < 0 || size_t(index) >= shared_bitmaps_.size()) return;
    SharedBitmap& entry = shared_bitmaps_[index];
    if (entry.uses <= 1) {
        entry.bitmap.reset();
        entry.uses = 0;
    } else {
        --entry.uses;
    }
}

TRasterBitmap* TImageVectorView::GetSharedBitmap(int index) const {
    if (index < 0 || size_t(index) >= shared_bitmaps_.size()) return nullptr;
    return shared_bitmaps_[index].bitmap.get();
}

void TImageVectorView::PackSharedBitmaps() {
    std::vector<int> new_index(shared_bitmaps_.size(), -1);
    std::vector<SharedBitmap> packed;
    for (size_t i = 0; i < shared_bitmaps_.size(); ++i) {
        if (!shared_bitmaps_[i].bitmap) continue;
        new_index[i] = int(packed.size());
        packed.push_back(std::move(shared_bitmaps_[i]));
    }
    shared_bitmaps_ = std::move(packed);
    auto renumber = [&](TVectObject& record) {
        if (record.BitmapIndex >= 0 && size_t(record.BitmapIndex) < new_index.size())
            record.BitmapIndex = new_index[record.BitmapIndex];
    };
    renumber(default_object_);
    for (int handle : object_list_) renumber(*records_[handle]);
}

// ==== Selection ====

void TImageVectorView::AddToSelection(int handle) {
    if (handle == kLastObject) handle = int(records_.size()) - 1;
    const TVectObject* record = handle >= 0 ? GetObjectRecord(handle) : nullptr;
    if (!record || !record->Flags.Has(vofSelectable)) return;
    selection_.push_back(handle);
}

void TImageVectorView::SelectObject(int handle) {
    AddToSelection(handle);
    if (OnSelectObject) OnSelectObject(this);
}

bool TImageVectorView::IsSelected(int handle) const {
    if (handle == kLastObject) handle = int(records_.size()) - 1;
    return std::find(selection_.begin(), selection_.end(), handle) != selection_.end();
}

void TImageVectorView::Unselect(int handle) {
    const auto it = std::find(selection_.begin(), selection_.end(), handle);
    if (it == selection_.end()) return;
    selection_.erase(it);
    if (OnSelectObject) OnSelectObject(this);
}

void TImageVectorView::UnselectAll() {
    selection_.clear();
    if (OnSelectObject) OnSelectObject(this);
}

void TImageVectorView::UnselectAllAndUpdate() {
    UnselectAll();
    Update();
}

// ==== Settings ====

void TImageVectorView::SetMUnit(TRasterUnits unit) {
    unit_ = unit;
    default_object_.RulerUnit = unit;
    RefreshMeasureHint(-999999, -999999);
    Update();
}

void TImageVectorView::SetFloatDigits(int digits) {
    float_digits_ = digits;
    RefreshMeasureHint(-999999, -999999);
    Update();
}

void TImageVectorView::SetFloatPrecision(int precision) {
    float_precision_ = precision;
    RefreshMeasureHint(-999999, -999999);
    Update();
}

void TImageVectorView::SetZoomObjectsWidth(bool on) {
    zoom_objects_width_ = on;
    Update();
}

void TImageVectorView::SetBitmapResampleFilter(TResampleFilter filter) {
    bitmap_resample_filter_ = filter;
    Update();
}

void TImageVectorView::SetObjAntialias(bool on) {
    if (obj_antialias_ == on) return;
    obj_antialias_ = on;
    Update();
}

void TImageVectorView::SetObjGripImage(const TPersistent& picture) {
    grip_image_.Assign(picture);
    grip_image_radius_ = std::max(grip_image_.Width(), grip_image_.Height()) / 2;
    Update();
}

// ==== Notifications ====

void TImageVectorView::DoVectorialChanged() {
    changed_during_press_ = true;
    before_changed_fired_ = false;
    if (OnVectorialChanged) OnVectorialChanged(this);
}

void TImageVectorView::DoVectorialChanging() {
    if (before_changed_fired_) return;
    before_changed_fired_ = true;
    if (OnBeforeVectorialChanged) OnBeforeVectorialChanged(this);
}

void TImageVectorView::DoObjectMoveResize(int hobj, int grip, int& dx, int& dy) {
    if (OnObjectMoveResize) OnObjectMoveResize(this, hobj, grip & kGripMask, dx, dy);
}

void TImageVectorView::DoObjectClick(int hobj) {
    if (OnObjectClick) OnObjectClick(this, hobj);
}

void TImageVectorView::DoObjectDblClick(int hobj) {
    if (OnObjectDblClick) OnObjectDblClick(this, hobj);
}

void TImageVectorView::DoObjectOver(int hobj) {
    if (OnObjectOver) OnObjectOver(this, hobj);
}

void TImageVectorView::SetObjectDrawFlag(bool supersampled) {
    supersampled_drawing_ = supersampled;
    Update();
}

void TImageVectorView::DoNewObject(int hobj) {
    if (OnNewObject) OnNewObject(this, hobj);
}

void TImageVectorView::DoUserSelectObject(int hobj) {
    if (OnUserSelectObject) OnUserSelectObject(this, hobj);
}

void TImageVectorView::DoUserDeselectObject(int hobj) {
    if (OnUserDeselectObject) OnUserDeselectObject(this, hobj);
}

}  // namespace reelpost::image
