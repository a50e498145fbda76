#pragma once

#include "image/core/attachable_view.h"
#include "image/core/picture_holder.h"
#include "image/core/transform/rotate.h"
#include "image/core/words/localized_words.h"
#include "image/proc/dialog_params.h"
#include "image/proc/format_admission.h"
#include "image/proc/processing_host.h"
#include "image/proc/undo_stack.h"
#include "platform/base/flag_set.h"
#include "platform/graphics/font.h"

namespace reelpost::image {

enum TPRPreviewsParamsItems { prppDefaultLockPreview, prppShowResetButton, prppHardReset };
using TPRPreviewsParams = FlagSet<TPRPreviewsParamsItems>;

/// Runs operations on one work image, and keeps snapshots for undo and redo. An operation does nothing when there is
/// no image, when its format cannot be admitted, or when its arguments make no sense.
class TImageProc : public TComponent {
public:
    TImageProc() { TakeOwnImage(); }
    ~TImageProc() override { Detach(); }

    // The work image: the component's own, or one that it borrows. Each attachment ends the others.

    /// Null only after a null bitmap was attached.
    TRasterBitmap* WorkBitmap() const { return image_; }
    AttachableView* AttachedView() const { return view_; }
    void SetAttachedView(AttachableView* view);
    PictureHolder* AttachedTImage() const { return picture_holder_; }
    void SetAttachedTImage(PictureHolder* holder);
    /// Null leaves an attached view or picture as it is.
    void AttachBitmap(TRasterBitmap* bitmap);
    /// Like that, but a view stays attached and keeps being told of changes.
    void SetWorkBitmap(TRasterBitmap* bitmap);

    /// An attached view's, if there is one.
    TColor Background() const { return view_ ? view_->Background() : background_; }
    void SetBackground(TColor color);

    // Geometry.

    /// Changes the size without scaling. The new area takes `Background` and `alpha`.
    void ImageResize(int width, int height, TRasterHAlign horizontal = rhLeft, TRasterVAlign vertical = rvTop,
                     int alpha = 255);
    /// A size of 0 stays as it is; one of -1 follows from the other.
    void Resample(int width, int height, TResampleFilter filter);
    void ResampleTo(TRasterBitmap& target, int width, int height, TResampleFilter filter);
    /// In degrees, counter-clockwise. Without a colour, or with -1, the new area takes `Background`.
    void Rotate(double angle, bool antialias, TAntialiasMode mode, std::optional<TColor> background = {});
    /// All four edges are inclusive, also those of `rect`.
    void Crop(int x1, int y1, int x2, int y2);
    void CropToRect(const TRect& rect) { Crop(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    /// Saves no undo.
    void CropToOpaqueArea();

    // Colour. Only `Fill` and `ConvertToGray` keep to the selection.

    void Clear();
    void Fill(TColor color);
    void ConvertToGray();
    /// Fewer than 3 colours give `ra1g`, by the mean grey or by dithering; more than 1024 change nothing.
    void ConvertTo(int color_count, bool use_threshold);
    /// The same, and answers the colours.
    std::vector<TRGB> ConvertToPalette(int color_count, bool use_threshold);

    // Undo and redo. Positions count from the newest entry, and restoring one does not remove it.

    /// Whether operations first save the image. Until it is set, only a component with an owner does.
    bool AutoUndo() const { return auto_undo_.value_or(Owner() != nullptr); }
    void SetAutoUndo(bool on) { auto_undo_ = on; }

    /// An image must be at least 2 x 2; the other sources need a view that has them.
    virtual void SaveUndo(TRasterUndoSource source = rauImage);
    void SaveUndoCaptioned(const std::string& caption, TRasterUndoSource source = rauImage);
    virtual void Undo(bool save_redo = false) { UndoAt(0, save_redo); }
    virtual void UndoAt(int position, bool save_redo = false);
    void DiscardUndoAt(int position) { undo_.Discard(position); }
    void ClearAllUndo() { undo_.Clear(); }
    int UndoCount() const { return undo_.Count(); }
    std::string UndoCaptionAt(int position) const;
    /// Here 0 is the oldest.
    TRasterUndoSource UndoSourceAt(int index) const;

    virtual void SaveRedo(TRasterUndoSource source = rauImage);
    virtual void Redo() { RedoAt(0); }
    virtual void RedoAt(int position);
    virtual void DiscardLastRedo() { redo_.Discard(0); }
    void ClearAllRedo() { redo_.Clear(); }

    /// For each stack, from its next push on. 0 saves nothing.
    int UndoLimit = 1;
    TRasterLocation UndoSnapshotStorage = raFile;
    /// Whether an image is converted for an operation that does not serve its format.
    bool AutoConvertFormat = true;

    TProgressEvent OnProgress;
    std::function<void(TComponent* sender)> OnFinishWork;
    std::function<void(TComponent* sender, TRasterUndoSource)> OnSaveUndo;

    // Held for an application's own preview dialogs.
    TMsgLanguage MsgLanguage = msSystem;
    TPRPreviewsParams PreviewsParams{prppShowResetButton, prppHardReset};
    TFont PreviewFont;
    TIPDialogParams DialogParams;
    std::string DialogText;
    std::vector<std::string> DialogList;
    std::function<void(TComponent* sender, TComponent& preview_form)> OnPreview;

protected:
    struct SelectionInfo {
        TRect Area;
        const TRasterMask* Mask = nullptr;
        std::span<const TPoint> Polygon;
    };

    /// What an operation that keeps to the selection works on.
    struct Processing {
        TRasterBitmap* Image = nullptr;
        TRect Area;
        const TRasterMask* Mask = nullptr;
        /// With a selection, `Image` is this copy of its bounding box.
        std::unique_ptr<TRasterBitmap> Part;
    };

    virtual SelectionInfo GetSelectionInfo() const;
    std::optional<Processing> BeginImageProcessing(AllowedFormats allowed, const std::string& caption);
    void EndImageProcessing(const Processing& processing);

    bool MakeConsistentBitmap(AllowedFormats allowed = {});
    bool EnsureAllowedPixelFormat(AllowedFormats allowed);
    void ImageChanged();
    virtual void DoFinishWork();
    void Notification(TComponent& component, TOperation operation) override;

private:
    void Detach();
    void TakeOwnImage(TBitmap* wrapped = nullptr);
    void ViewBitmapChanged(bool destroying);
    ProcessingHost* Host() const { return dynamic_cast<ProcessingHost*>(view_); }
    ProgressCallback Progress();

    /// Surrounds a change of the whole image with its undo entry and its events.
    void Change(const std::string& caption, const std::function<void()>& change);
    void ChangeSelection(const std::string& caption, const std::function<void(TRasterBitmap&, const TRect&)>& change);
    std::vector<TRGB> ReduceColors(const std::string& caption, int color_count, bool use_threshold);

    bool IsWorthASnapshot() const { return image_->Width() > 1 && image_->Height() > 1; }
    /// False when undo is off, or when there is no image to save.
    bool Push(UndoStack& stack, TRasterUndoSource source);
    std::shared_ptr<UndoEntry> TakeSnapshot(TRasterUndoSource source);
    void Restore(const UndoEntry& entry);

    TRasterBitmap* image_ = nullptr;
    std::unique_ptr<TRasterBitmap> own_image_;
    /// The platform bitmap that the own image works on.
    TBitmap* wrapped_ = nullptr;
    AttachableView* view_ = nullptr;
    int listener_ = -1;
    PictureHolder* picture_holder_ = nullptr;
    TColor background_ = clBlack;
    std::optional<bool> auto_undo_;
    UndoStack undo_;
    UndoStack redo_;
};

}  // namespace reelpost::image
