#pragma once

#include <map>
#include <mutex>
#include <set>

#include "image/io/image_io.h"
#include "image/io/image_multi_io.h"
#include "image/proc/image_proc.h"
#include "image/views/raster_view.h"
#include "image/views/thumbnails/image_entry.h"
#include "image/views/thumbnails/thumbnail_properties.h"
#include "image/views/view_transitions.h"

namespace reelpost::image {

class TRasterStarter;
struct LoadedImage;
struct LoadJob;
struct LoadRequest;

/// Shows a list of images as thumbnails, in a grid or one at a time.
///
/// The images lie in a temporary file, and those named by a file or an ID are loaded only when they come into view.
/// Everything here runs on the GUI thread: background loads hand their results over through the event loop.
/// The selection and scrolling events fire only for what the user does.
class TImageMultiView : public TRasterView, public AttachableMultiView, public ThumbnailProperties {
    // ==== Entries, layout and scrolling (image_multi_view.cpp) ====
public:
    static constexpr std::string_view LibraryVersion = "3.0.0";

    explicit TImageMultiView(QWidget* parent = nullptr);
    ~TImageMultiView() override;

    /// A view takes nothing over from another object.
    void Assign(const TPersistent&) override {}

    /// All settings at once. While playing, the display mode waits until that ends.
    void Configure(const ThumbnailSettings& settings);
    /// While playing, it waits until that ends.
    void SetDisplayMode(TRasterMDisplayMode mode);
    virtual void SetScrollBars(TScrollStyle bars);
    void SetFlatScrollBars(bool flat);
    void SetEnableMultiSelect(bool on);
    virtual void SetMouseInteract(FlagSet<TMouseInteraction> interactions);
    virtual void SetKeyInteract(FlagSet<TKeyInteraction> interactions);
    void SetImageCacheSize(int images);
    const TPicture& WallPaper() const { return wall_paper_; }
    void SetWallPaper(const TPersistent& picture_or_graphic);

    int ImageCount() const final { return entries_.size(); }
    /// Each adds an empty entry and stops playing. All but the last select it.
    int AppendImage();
    void InsertImage(int index);
    void InsertImageEx(int index) final;
    bool DeleteImage(int index);
    void Clear();
    /// Throws `EListError` for an index out of range. Call `Update` to show a change.
    ImageEntry& Entry(int index) { return At(index); }
    void SetImageDelayTime(int index, int milliseconds) final;
    std::u16string GetImageFileName(int index) const { return InRange(index) ? At(index).FileName : std::u16string(); }

    /// Each stores a copy; an index out of range is ignored.
    void SetImage(int index, const TRasterBitmap& bitmap) final;
    void SetImageFromBitmap(int index, const TBitmap& bitmap);
    /// Fetches the image if need be; null when there is none. It stays loaded until it is released.
    TRasterBitmap* GetBitmap(int index);
    void ReleaseBitmap(int index, bool save_changes);
    /// The size of the picture that a stored thumbnail was made from.
    TSize ImageOriginalSize(int index) const;
    void SetImageOriginalWidth(int index, int width);
    void SetImageOriginalHeight(int index, int height);
    void ClearCachedThumbnail(int index);
    void ClearThumbnailCache();

    int GetImageRow(int index) const { return InRange(index) ? CellOf(index).Y : 0; }
    int GetImageCol(int index) const { return InRange(index) ? CellOf(index).X : 0; }
    int RowColToIndex(int row, int column) const { return column + row * Columns(); }
    /// Negative between the boxes.
    int ImageAtPos(TPoint point) const;
    /// 0 hidden, 1 partly and 2 fully visible.
    int GetImageVisibility(int index) const;

    int ViewX() const { return origin_.X; }
    int ViewY() const { return origin_.Y; }
    TPoint GetMaxViewXY() const;
    void SetViewX(int x) { SetViewXY(x, origin_.Y); }
    void SetViewY(int y) { SetViewXY(origin_.X, y); }
    void SetViewXY(int x, int y);

    void Update() override { UpdateView(/*clear_cache=*/true); }
    void UpdateView(bool clear_cache);
    void LockUpdate() override { ++update_locks_; }
    int UnlockUpdate() override;
    int UnlockUpdateNoRefresh() override { return update_locks_ = std::max(0, update_locks_ - 1); }
    /// The selected image, which is kept until the selection moves and then stored with its changes.
    TRasterBitmap* GetRasterBitmap() override;
    TBitmap* GetTBitmap() override;
    QSize sizeHint() const override { return {180, 90}; }

    /// What changed in the list, for as long as the listeners are being called.
    TImageChangeKind GetChangeKind() const final { return change_kind_; }
    int GetChangeIndex() const final { return change_index_; }
    /// Nothing here moves or exchanges images, so no change has a second index of its own.
    int GetChangeIndex2() const final { return change_index_; }

    /// Keeps the parameters of the file that each image came from. Its events are the view's.
    virtual TImageMultiIO& GetMIO() { return mio_; }
    /// Works on the selected image, which it selects when there is none. Its events are the view's.
    virtual TImageProc& GetProc();
    virtual const TProgressEvent& GetOnProgress() const { return on_progress_; }
    virtual void SetOnProgress(TProgressEvent event);
    using TNotifyEvent = std::function<void(TComponent* sender)>;
    virtual const TNotifyEvent& GetOnFinishWork() const { return on_finish_work_; }
    virtual void SetOnFinishWork(TNotifyEvent event);

    std::function<void()> OnViewChange;

protected:
    virtual void DoViewChange();
    void Resize() override { UpdateView(/*clear_cache=*/false); }
    void FontChanged() override {
        caption_font_.reset();
        Invalidate();
    }
    void Scrolled(TScrollBarKind kind, TScrollCode code, int position) override;
    bool MouseWheel(TScrollBarKind kind, TShiftState shift, int delta, TPoint point) override;

private:
    bool InRange(int index) const { return index >= 0 && index < ImageCount(); }
    StoredEntry& At(int index) const;
    int AddEntry(int index);
    void ReportChange(TImageChangeKind kind, int index);
    void StoreImage(int index, const TRasterBitmap& bitmap, TSize original_size);
    void DropImage(StoredEntry& entry);
    void DropThumbnail(StoredEntry& entry);
    /// 0 or less when all lie in one row.
    int Columns() const;
    TSize Pitch() const;
    TPoint CellOf(int index) const;
    /// In the coordinates of the unscrolled content, and of the client area.
    TRect ContentBox(int index) const;
    TRect Box(int index) const { return ContentBox(index).Moved(-origin_.X, -origin_.Y); }
    /// A range of indexes, from the first to past the last, that holds every box that may meet the client area in
    /// the grid.
    std::pair<int, int> IndexesNearView() const;
    bool IsThumbVisible(int index) const { return !Box(index).Intersected(ClientRect()).IsEmpty(); }
    void UpdateScrollBars();
    void FollowMultiSelect();

    TPicture wall_paper_;
    std::vector<std::unique_ptr<StoredEntry>> entries_;
    TRasterVirtualImageList images_{"ILIST"}, thumbnails_{"ICACHE"};
    /// How often each image is handed out.
    std::map<const StoredEntry*, int> lent_;
    /// The entries that hold their image.
    std::set<StoredEntry*> loaded_;
    /// The font of new captions, which they share, until the view's font changes.
    std::optional<CaptionFont> caption_font_;
    TPoint origin_;
    int update_locks_ = 0;
    bool updating_ = false, user_action_ = false;
    TImageChangeKind change_kind_ = ckNone;
    int change_index_ = 0;
    TImageMultiIO mio_;
    std::unique_ptr<TImageProc> proc_;
    TProgressEvent on_progress_;
    TNotifyEvent on_finish_work_;

    // ==== Loading (image_multi_view_loading.cpp) ====
public:
    /// Each answers false, and stores the error picture, when the image cannot be read.
    bool SetImageFromFile(int index, std::u16string_view file_name);
    bool SetImageFromStream(int index, TStream& stream);
    virtual void CancelPendingLoads();

    /// Each answers the image for an entry's ID, or null. The image stays the application's.
    std::function<const TBitmap*(int id)> OnImageIDRequest;
    std::function<const TRasterBitmap*(int id)> OnImageIDRequestEx;
    /// May draw the picture for an image that failed, and answers whether it did.
    std::function<bool(TRasterBitmap& picture, int index)> OnWrongImage;
    /// For loads on the GUI thread.
    std::function<void(int percent)> OnIOProgress;

protected:
    virtual void DoWrongImage(TRasterBitmap& picture, int index);

private:
    LoadRequest RequestFor(const StoredEntry& entry) const;
    /// With the view's own component, unless a frame loader is given.
    bool LoadImage(int index, LoadRequest request, TImageIO* loader = nullptr);
    /// The component that reads the frames of the file that `name` names before its "::", and the frame after it.
    TImageIO& GetFrameLoader(std::u16string_view name, int& frame);
    void FreeFrameLoaders();
    void TakeLoaded(int index, LoadedImage& loaded);
    bool IsFetchedByID(const StoredEntry& entry) const;
    bool CanRefetch(const StoredEntry& entry) const { return IsFetchedByID(entry) || !entry.FileName.empty(); }
    /// Answers false only when a load was tried and failed.
    bool FetchImage(int index);
    /// Answers false when the caller must fetch the image itself.
    bool QueueLoad(int index);
    void CancelLoad(const StoredEntry& entry);
    void TakeFinishedLoads();
    void LoadFinished(LoadJob& job);
    /// Looks ahead of the entries in view, cancels the loads of others, and unloads those far away.
    void FollowVisibleRange(int first, int last);

    std::map<const StoredEntry*, std::shared_ptr<LoadJob>> loads_;
    std::unique_ptr<TRasterStarter> starter_;
    /// Loads that ended on their workers, and wait for the GUI thread.
    std::mutex finished_mutex_;
    std::vector<std::shared_ptr<LoadJob>> finished_;
    /// Each keeps what it learnt of its file between frames.
    std::map<std::u16string, std::unique_ptr<TImageIO>, std::less<>> frame_loaders_;

    // ==== Painting (image_multi_view_painting.cpp) ====
public:
    virtual void PaintBackgroundTo(TBitmap& bitmap);

    using BoxDrawEvent = std::function<void(int index, TPoint corner, TCanvas& canvas)>;
    BoxDrawEvent OnBeforeImageDraw, OnImageDraw;
    /// May shrink the box, which counts from its own corner. With it the view draws no selection frame.
    std::function<void(int index, TPoint corner, TBitmap& target, TRect& box)> OnBeforeImageDrawEx;
    std::function<void(int index, TPoint corner, const TRect& picture, TCanvas& canvas)> OnImageDraw2;
    std::function<void(int percent, int index)> OnDrawProgress;
    /// Every image in view is there, after some had been missing.
    std::function<void()> OnAllDisplayed;

protected:
    void Paint(TCanvas& canvas) override;
    void FocusGained() override { Invalidate(); }
    void FocusLost() override { Invalidate(); }

private:
    void ComposeBackBuffer();
    /// Answers false when it had to delete an entry, and must start again.
    bool PaintEntries(TBitmap& bitmap);
    void PaintThumbnail(TBitmap& bitmap, int index, bool selected);
    /// Fitted into `room`, rounded and shadowed; a null image when the entry has none.
    QImage PictureOf(StoredEntry& entry, TSize room, TSize box);

    TBitmap back_buffer_;
    bool all_displayed_ = true;

    // ==== Selection, input and playing (image_multi_view_selection.cpp) ====
public:
    enum class Direction { kPrevious, kNext, kUp, kDown, kFirst, kLast, kPageDown, kPageUp };

    /// -1 for none.
    int SelectedImage() const { return selected_; }
    /// In the order of their selection; only with `EnableMultiSelect`.
    const std::vector<int>& MultiSelectedImages() const { return multi_selection_; }
    bool IsSelected(int index) const;
    void SelectImage(int index);
    void Deselect();
    void SelectAtPos(TPoint point, TShiftState shift);
    void MoveSelection(Direction direction);

    bool Playing() const { return playing_; }
    /// Shows the images in turn, each for its delay time. Stopping restores the display mode and the selection.
    void SetPlaying(bool playing);
    /// The image shown in `mdSingle`.
    int VisibleFrame() const { return frame_; }
    void SetVisibleFrame(int index);

    std::function<void(int index)> OnImageSelect, OnImageDeselect, OnPlayFrame;

    /// Runs `TransitionEffect` from one played image to the next; its events are the view's.
    TRasterTransitionEffects& Transitions() { return transitions_->Engine(); }

protected:
    virtual void DoImageSelect(int index);
    virtual void DoImageDeselect(int index);
    void MouseDown(TMouseButton button, TShiftState shift, TPoint point) override;
    void MouseMove(TShiftState shift, TPoint point) override;
    void MouseUp(TMouseButton button, TShiftState shift, TPoint point) override;
    bool KeyDown(const KeyStroke& key) override;
    void TimerFired(int) override { PlayStep(); }

private:
    struct Press {
        TPoint point, origin;
        int index, hovered;
        bool drag_selected = false;
    };
    struct BeforePlaying {
        TRasterMDisplayMode mode;
        int selected;
    };

    void SelectNoUpdate(int index);
    void DeselectNoUpdate();
    void SelectBetween(int from, int to);
    void SelectRange(int from, TPoint to);
    void ReleaseSelectedBitmap();
    void ScrollToSelection(Direction direction);
    void PlayStep();
    /// Paints the current frame, through the transition when there is one.
    void ShowPlayedFrame();

    int selected_ = -1, anchor_ = -1;
    std::vector<int> multi_selection_;
    TRasterBitmap* selected_bitmap_ = nullptr;
    /// Whether selecting adds to the selection, and whether selecting again then keeps rather than removes.
    bool additive_ = false, keep_ = false;
    bool selection_changed_ = false;
    std::optional<Press> press_;
    bool playing_ = false, in_play_step_ = false;
    int frame_ = 0;
    std::optional<BeforePlaying> before_playing_;
    std::unique_ptr<ViewTransitions> transitions_;
    /// Set while the back buffer, which a transition ended on, is shown as it is.
    bool keep_back_buffer_ = false;
    /// What a pan and zoom runs over: a copy of the image shown.
    TRasterBitmap pan_zoom_image_;
};

}  // namespace reelpost::image
