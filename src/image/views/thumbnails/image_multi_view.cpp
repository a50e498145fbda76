#include "image/views/thumbnails/image_multi_view.h"

#include <QScopedValueRollback>

#include "image/views/scroll_bars.h"
#include "image/views/thumbnails/raster_starter.h"

namespace reelpost::image {

TImageMultiView::TImageMultiView(QWidget* parent) : TRasterView(parent) {
    setFocusPolicy(Qt::StrongFocus);
    resize(sizeHint());
    mio_.SetAttachedMView(this);
    // The frame index has moved on to the next image by the end of a transition, and the back buffer holds the one
    // that the transition ended on.
    transitions_ = std::make_unique<ViewTransitions>(*this, ViewTransitions::Hooks{.Update = [this] {
        const QScopedValueRollback keep(keep_back_buffer_, true);
        Repaint();
    }});
    transitions_->Engine().UpdateViewOnStop = true;
}

TImageMultiView::~TImageMultiView() {
    DetachListeners();
    transitions_.reset();
    proc_.reset();
    TImageMultiView::CancelPendingLoads();
    starter_.reset();
    FreeFrameLoaders();
}

void TImageMultiView::Configure(const ThumbnailSettings& settings) {
    const bool was_flat = settings_.FlatScrollBars;
    const TRasterMDisplayMode mode = settings_.DisplayMode;
    settings_ = settings;
    settings_.ThumbWidth = std::max(1, settings.ThumbWidth);
    settings_.ThumbHeight = std::max(1, settings.ThumbHeight);
    if (playing_) {
        before_playing_->mode = settings.DisplayMode;
        settings_.DisplayMode = mode;
    }
    FollowMultiSelect();
    images_.MappedLimit = settings.ImageCacheSize;
    if (was_flat != settings.FlatScrollBars) ScrollBarSetFlat(*this, settings.FlatScrollBars);
    Update();
}

void TImageMultiView::SetDisplayMode(TRasterMDisplayMode mode) {
    if (playing_) {
        before_playing_->mode = mode;
        return;
    }
    settings_.DisplayMode = mode;
    Update();
}

void TImageMultiView::SetScrollBars(TScrollStyle bars) {
    settings_.ScrollBars = bars;
    UpdateView(/*clear_cache=*/false);
}

void TImageMultiView::SetFlatScrollBars(bool flat) {
    if (std::exchange(settings_.FlatScrollBars, flat) != flat) ScrollBarSetFlat(*this, flat);
}

void TImageMultiView::SetEnableMultiSelect(bool on) {
    if (std::exchange(settings_.EnableMultiSelect, on) == on) return;
    FollowMultiSelect();
    Update();
}

void TImageMultiView::FollowMultiSelect() {
    if (!settings_.EnableMultiSelect) multi_selection_.clear();
    if (settings_.EnableMultiSelect && multi_selection_.empty() && selected_ >= 0) multi_selection_ = {selected_};
}

void TImageMultiView::SetMouseInteract(FlagSet<TMouseInteraction> interactions) {
    settings_.MouseInteract = interactions;
}

void TImageMultiView::SetKeyInteract(FlagSet<TKeyInteraction> interactions) { settings_.KeyInteract = interactions; }

void TImageMultiView::SetImageCacheSize(int images) { images_.MappedLimit = settings_.ImageCacheSize = images; }

TImageProc& TImageMultiView::GetProc() {
    if (!proc_) {
        proc_ = std::make_unique<TImageProc>();
        // It belongs to the view, like a component that the view owns, and so it keeps undo.
        proc_->SetAutoUndo(true);
        proc_->OnProgress = on_progress_;
        proc_->OnFinishWork = on_finish_work_;
        proc_->SetAttachedView(this);
    }
    if (selected_ < 0) SelectImage(0);
    return *proc_;
}

void TImageMultiView::SetOnProgress(TProgressEvent event) {
    on_progress_ = std::move(event);
    mio_.OnProgress = on_progress_;
    if (proc_) proc_->OnProgress = on_progress_;
}

void TImageMultiView::SetOnFinishWork(TNotifyEvent event) {
    on_finish_work_ = std::move(event);
    mio_.OnFinishWork = on_finish_work_;
    if (proc_) proc_->OnFinishWork = on_finish_work_;
}

void TImageMultiView::SetWallPaper(const TPersistent& picture_or_graphic) {
    wall_paper_.Assign(picture_or_graphic);
    Update();
}

StoredEntry& TImageMultiView::At(int index) const {
    if (!InRange(index)) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return *entries_[index];
}

int TImageMultiView::AddEntry(int index) {
    if (index < 0) At(index);
    SetPlaying(false);
    index = std::min(index, ImageCount());
    // Converting the font is the dearest part of a new entry, and it seldom changes; the captions share it.
    if (!caption_font_) caption_font_.emplace(Font());
    const auto caption = [this](uint8_t position) {
        return TRasterMText{.Font = *caption_font_, .Background = Background(), .Position = position};
    };
    std::unique_ptr<StoredEntry> entry(new StoredEntry{{.Background = Background(),
                                                        .TopCaption = caption(0),
                                                        .InfoCaption = caption(1),
                                                        .BottomCaption = caption(2)}});
    entries_.insert(entries_.begin() + index, std::move(entry));
    for (int& selected : multi_selection_) selected += selected >= index;
    selected_ += selected_ >= index;
    ReportChange(ckInserted, index);
    return index;
}

void TImageMultiView::ReportChange(TImageChangeKind kind, int index) {
    const QScopedValueRollback change(change_kind_, kind);
    change_index_ = index;
    CallBitmapChangeListeners();
}

int TImageMultiView::AppendImage() {
    InsertImage(ImageCount());
    return ImageCount() - 1;
}

void TImageMultiView::InsertImage(int index) {
    SelectNoUpdate(AddEntry(index));
    UpdateView(/*clear_cache=*/false);
}

void TImageMultiView::InsertImageEx(int index) {
    AddEntry(index);
    UpdateView(/*clear_cache=*/false);
}

bool TImageMultiView::DeleteImage(int index) {
    SetPlaying(false);
    if (index >= ImageCount()) return false;
    StoredEntry& entry = At(index);
    const int was_selected = selected_;
    CancelLoad(entry);
    DeselectNoUpdate();
    DropImage(entry);
    DropThumbnail(entry);
    entries_.erase(entries_.begin() + index);
    ReportChange(ckDeleted, index);
    SelectNoUpdate(std::min(was_selected - (index < was_selected), ImageCount() - 1));
    return true;
}

void TImageMultiView::Clear() {
    SetPlaying(false);
    DeselectNoUpdate();
    CancelPendingLoads();
    while (ImageCount() > 0) DeleteImage(ImageCount() - 1);
    images_.Clear();
    thumbnails_.Clear();
    FreeFrameLoaders();
    Update();
}

void TImageMultiView::SetImageDelayTime(int index, int milliseconds) {
    if (InRange(index)) At(index).DelayTime = milliseconds;
}

void TImageMultiView::DropImage(StoredEntry& entry) {
    lent_.erase(&entry);
    loaded_.erase(&entry);
    if (entry.HasImage()) images_.Delete(std::exchange(entry.image, TImageHandle::kNone));
}

void TImageMultiView::DropThumbnail(StoredEntry& entry) {
    if (entry.HasThumbnail()) thumbnails_.Delete(std::exchange(entry.thumbnail, TImageHandle::kNone));
}

void TImageMultiView::ClearCachedThumbnail(int index) {
    if (InRange(index)) DropThumbnail(At(index));
}

void TImageMultiView::ClearThumbnailCache() {
    for (const auto& entry : entries_) DropThumbnail(*entry);
}

void TImageMultiView::StoreImage(int index, const TRasterBitmap& bitmap, TSize original_size) {
    // The copy comes first, since the bitmap may be the entry's own.
    const TImageHandle copy = images_.AddBitmap(bitmap);
    if (copy == TImageHandle::kNone) throw EOutOfResources("There is no room to store the image");
    StoredEntry& entry = At(index);
    CancelLoad(entry);
    DropImage(entry);
    DropThumbnail(entry);
    entry.image = copy;
    loaded_.insert(&entry);
    SetImageOriginalWidth(index, original_size.Width);
    SetImageOriginalHeight(index, original_size.Height);
    if (index != selected_) return;
    selected_bitmap_ = nullptr;
    CallBitmapChangeListeners();
}

void TImageMultiView::SetImage(int index, const TRasterBitmap& bitmap) {
    if (!InRange(index)) return;
    const std::optional<TRasterBitmap> thumbnail = MakeStoredThumbnail(bitmap, settings_);
    StoreImage(index, thumbnail ? *thumbnail : bitmap, bitmap.Size());
}

void TImageMultiView::SetImageFromBitmap(int index, const TBitmap& bitmap) {
    TRasterBitmap copy;
    copy.CopyFromPlatformBitmap(bitmap);
    SetImage(index, copy);
}

TRasterBitmap* TImageMultiView::GetBitmap(int index) {
    StoredEntry& entry = At(index);
    if (!entry.HasImage()) FetchImage(index);
    TRasterBitmap* bitmap = entry.HasImage() ? images_.GetBitmap(entry.image) : nullptr;
    if (bitmap != nullptr) ++lent_[&entry];
    return bitmap;
}

void TImageMultiView::ReleaseBitmap(int index, bool save_changes) {
    StoredEntry& entry = At(index);
    const auto loan = lent_.find(&entry);
    if (loan == lent_.end()) return;
    if (--loan->second == 0) lent_.erase(loan);
    images_.ReleaseImageBitmap(entry.image, save_changes);
    if (save_changes) DropThumbnail(entry);
}

TRasterBitmap* TImageMultiView::GetRasterBitmap() {
    if (selected_bitmap_ == nullptr && selected_ >= 0 && !At(selected_).HasImage()) FetchImage(selected_);
    // Fetching tells the listeners, who may have asked for it already.
    if (selected_bitmap_ == nullptr && selected_ >= 0) selected_bitmap_ = GetBitmap(selected_);
    return selected_bitmap_;
}

TBitmap* TImageMultiView::GetTBitmap() { return GetRasterBitmap() ? &selected_bitmap_->GetPlatformBitmap() : nullptr; }

TSize TImageMultiView::ImageOriginalSize(int index) const {
    if (!InRange(index) || !At(index).HasImage()) return {};
    return {images_.GetOriginalWidth(At(index).image), images_.GetOriginalHeight(At(index).image)};
}

void TImageMultiView::SetImageOriginalWidth(int index, int width) {
    if (InRange(index) && At(index).HasImage()) images_.SetOriginalWidth(At(index).image, width);
}

void TImageMultiView::SetImageOriginalHeight(int index, int height) {
    if (InRange(index) && At(index).HasImage()) images_.SetOriginalHeight(At(index).image, height);
}

TSize TImageMultiView::Pitch() const {
    return {std::max(1, settings_.ThumbWidth + settings_.HorizBorder),
            std::max(1, settings_.ThumbHeight + settings_.VertBorder)};
}

int TImageMultiView::Columns() const {
    return settings_.GridWidth == -1 ? (ClientWidth() - settings_.HorizBorder) / Pitch().Width : settings_.GridWidth;
}

TPoint TImageMultiView::CellOf(int index) const {
    if (settings_.DisplayMode == mdSingle) return {};
    const int columns = Columns();
    return columns > 0 ? TPoint{index % columns, index / columns} : TPoint{index, 0};
}

TRect TImageMultiView::ContentBox(int index) const {
    if (settings_.DisplayMode == mdSingle) return TRect::At({}, settings_.ThumbSize());
    const TPoint cell = CellOf(index);
    return TRect::At({cell.X * Pitch().Width + settings_.HorizBorder, cell.Y * Pitch().Height + settings_.VertBorder},
                     settings_.ThumbSize());
}

std::pair<int, int> TImageMultiView::IndexesNearView() const {
    const int columns = Columns();
    if (columns <= 0) {
        const int left = origin_.X / Pitch().Width - 1, right = (origin_.X + ClientWidth()) / Pitch().Width + 2;
        return {std::clamp(left, 0, ImageCount()), std::clamp(right, 0, ImageCount())};
    }
    const int64_t top = origin_.Y / Pitch().Height - 1, bottom = (origin_.Y + ClientHeight()) / Pitch().Height + 2;
    return {int(std::clamp<int64_t>(top * columns, 0, ImageCount())),
            int(std::clamp<int64_t>(bottom * columns, 0, ImageCount()))};
}

int TImageMultiView::ImageAtPos(TPoint point) const {
    const TPoint content = point + origin_;
    const int index = RowColToIndex(content.Y / Pitch().Height, content.X / Pitch().Width);
    if (!InRange(index)) return std::min(index, -1);
    TRect box = Box(index);
    ++box.Bottom;
    return box.Contains(point) ? index : -1;
}

int TImageMultiView::GetImageVisibility(int index) const {
    if (!InRange(index) || !IsThumbVisible(index)) return 0;
    return Box(index).Intersected(ClientRect()) == Box(index) ? 2 : 1;
}

TPoint TImageMultiView::GetMaxViewXY() const {
    if (entries_.empty()) return {};
    const int last = ImageCount() - 1, rightmost = Columns() > 0 ? std::min(last, Columns() - 1) : last;
    return {std::max(0, ContentBox(rightmost).Right + settings_.HorizBorder - ClientWidth()),
            std::max(0, ContentBox(last).Bottom + settings_.VertBorder - ClientHeight())};
}

void TImageMultiView::SetViewXY(int x, int y) {
    const TPoint limit = GetMaxViewXY();
    origin_ = {std::clamp(x, 0, limit.X), std::clamp(y, 0, limit.Y)};
    UpdateScrollBars();
    Invalidate();
}

void TImageMultiView::UpdateScrollBars() {
    const auto policy = [this](TScrollStyle bar) {
        return settings_.ScrollBars == bar || settings_.ScrollBars == ssBoth ? Qt::ScrollBarAsNeeded
                                                                             : Qt::ScrollBarAlwaysOff;
    };
    if (horizontalScrollBarPolicy() != policy(ssHorizontal)) setHorizontalScrollBarPolicy(policy(ssHorizontal));
    if (verticalScrollBarPolicy() != policy(ssVertical)) setVerticalScrollBarPolicy(policy(ssVertical));
    const TPoint limit = GetMaxViewXY();
    SetScrollInfo(sbHorizontal, {limit.X + ClientWidth(), ClientWidth(), origin_.X, Pitch().Width});
    SetScrollInfo(sbVertical, {limit.Y + ClientHeight(), ClientHeight(), origin_.Y, Pitch().Height});
}

void TImageMultiView::UpdateView(bool clear_cache) {
    if (update_locks_ > 0 || updating_) return;
    const QScopedValueRollback updating(updating_, true);
    if (clear_cache) ClearThumbnailCache();
    const TPoint before = origin_;
    SetViewXY(origin_.X, origin_.Y);
    if (origin_ != before) DoViewChange();
    CallBitmapChangeListeners();
}

int TImageMultiView::UnlockUpdate() {
    if (UnlockUpdateNoRefresh() == 0) Update();
    return update_locks_;
}

void TImageMultiView::DoViewChange() {
    if (user_action_ && OnViewChange) OnViewChange();
}

void TImageMultiView::Scrolled(TScrollBarKind kind, TScrollCode code, int position) {
    const QScopedValueRollback user_action(user_action_, true);
    const bool vertical = kind == sbVertical;
    const TRasterScrollBarParams& params = vertical ? settings_.VertScrollBarParams : settings_.HorizScrollBarParams;
    const int current = vertical ? origin_.Y : origin_.X;
    if (code == scTrack && !params.Tracking) return;
    if (params.LineStep != -1 && (code == scLineUp || code == scLineDown)) {
        position = current + (code == scLineUp ? -params.LineStep : params.LineStep);
    } else if (params.PageStep != -1 && (code == scPageUp || code == scPageDown)) {
        position = current + (code == scPageUp ? -params.PageStep : params.PageStep);
    }
    vertical ? SetViewY(position) : SetViewX(position);
    DoViewChange();
}

bool TImageMultiView::MouseWheel(TScrollBarKind kind, TShiftState, int delta, TPoint) {
    if (kind != sbVertical) return false;
    const QScopedValueRollback user_action(user_action_, true);
    // Each turn of the wheel moves by one row, however far the wheel says it turned.
    SetViewY(origin_.Y + (delta > 0 ? -Pitch().Height : Pitch().Height));
    DoViewChange();
    return true;
}

}  // namespace reelpost::image
