#pragma once

#include "image/codecs/params/io_params.h"
#include "image/core/attachable_view.h"
#include "image/io/io_settings.h"
#include "image/io/raster_wia.h"
#include "image/io/scanner_params.h"

namespace reelpost::image {

enum TImageChangeKind { ckNone, ckInserted, ckDeleted, ckMoved, ckExchanged };

/// A view of a list of images. It calls its listeners after each change of the list.
class AttachableMultiView : public virtual AttachableView {
public:
    virtual int ImageCount() const = 0;

    // The change that the listeners are being told of. A move goes from the first index to the second.
    virtual TImageChangeKind GetChangeKind() const = 0;
    virtual int GetChangeIndex() const = 0;
    virtual int GetChangeIndex2() const = 0;

    /// Inserts an empty image.
    virtual void InsertImageEx(int index) = 0;
    virtual void SetImage(int index, const TRasterBitmap& bitmap) = 0;
    virtual void SetImageDelayTime(int index, int milliseconds) = 0;
};

/// Keeps the file parameters of each image of a view, in the view's order. It belongs to the view's thread.
class TImageMultiIO : public TComponent, public IOSettings {
public:
    ~TImageMultiIO() override { SetAttachedMView(nullptr); }

    AttachableMultiView* AttachedMView() const { return view_; }
    /// Adds entries for the view's images. Existing entries stay, also without a view.
    void SetAttachedMView(AttachableMultiView* view);

    int ImageParamsCount() const { return params_.size(); }
    /// Null outside the list. The address holds until the image is deleted.
    TIOParamsVals* GetParams(int index);

    /// The new entry takes the save settings of the one it displaces, or of the last.
    void InsertImageParams(int index);
    void DeleteImageParams(int index);
    /// A target beyond the list stands for its end.
    void MoveImageParams(int from, int to);
    /// Throws `EListError` for an index outside the list.
    void ExchangeImageParams(int a, int b);

    /// Inserts an image that a source delivers at `AcquirePosition`, and answers its parameters; null when it was
    /// not stored.
    virtual TIOParamsVals* DoAcquireBitmap(TRasterBitmap& bitmap);
    /// A source's progress. Answers whether it is to go on.
    bool WiaProgress(int percent);
    /// Made on first use, with its progress going to `WiaProgress`.
    TRasterWia& GetWIA();
    virtual void DoFinishWork();

    int AcquirePosition = 0;
    std::atomic<bool> AbortFlag = false;
    TRasterTWainParams ScannerParams{TRasterTWainParams::kManyPages};
    std::function<void(TComponent* sender, int index)> OnAfterAcquireBitmap;

private:
    void ViewChanged(bool destroying);
    bool Holds(int index) const { return index >= 0 && index < ImageParamsCount(); }

    /// A record is large, and most images of a long list are never loaded. So an entry starts as a share in the
    /// settings that it inherited, and gets a record of its own when first asked for.
    struct Entry {
        std::shared_ptr<const TIOParamsVals> inherited;
        std::unique_ptr<TIOParamsVals> own;
    };

    std::vector<Entry> params_;
    std::unique_ptr<TRasterWia> wia_;
    AttachableMultiView* view_ = nullptr;
    int listener_ = -1;
};

}  // namespace reelpost::image
