#pragma once

#include "image/core/attachable_view.h"
#include "image/core/picture_holder.h"
#include "image/io/file_formats.h"
#include "image/io/io_settings.h"
#include "image/io/layers_host.h"
#include "image/io/scanner_params.h"
#include "image/io/source_text.h"
#include "image/io/worker_group.h"

namespace reelpost::inline platform {
class TMetafile;
class TPicture;
}

namespace reelpost::image {

struct ImageJob;
class TImageIO;
class MediaReader;
class TRasterWia;
class TRasterDirectShow;

struct TIOPrintPreviewParams {
    double MarginTop = 1, MarginLeft = 1, MarginRight = 1, MarginBottom = 1;
    uint8_t Position = 4, Size = 1;
    double Width = -1, Height = -1;
    double Gamma = 1;
};

/// Shows the parameters dialog for a component; true when the user confirmed it. The views install theirs.
using TPreviewsDialog = bool (*)(TImageIO& io, TPreviewPages pages);
void SetPreviewsDialog(TPreviewsDialog dialog);

/// Loads into, and saves from, one target image: its own, or one that it borrows from what it is attached to.
///
/// Bad data and formats that cannot be handled set the abort flag. A file that cannot be opened, and a writer's error,
/// also throw. Either way the flag is set before `OnFinishWork`.
/// One thread at a time may use a component, and without a view that may be any thread.
class TImageIO : public TComponent, public IOSettings {
public:
    TImageIO();
    /// Lets running work finish. A subclass that overrides anything calls `WaitWorkers` in its own destructor.
    ~TImageIO() override;

    // The target. Changing it waits for running work.

    /// Null only after a null bitmap was attached.
    TRasterBitmap* TargetBitmap() const { return target_; }
    /// The platform bitmap behind the target, if there is one.
    virtual TBitmap* GetBitmap();

    AttachableView* AttachedView() const { return view_; }
    /// Null gives the component an empty image of its own.
    void SetAttachedView(AttachableView* view);
    PictureHolder* AttachedTImage() const { return picture_holder_; }
    /// With `RunAsync`, the picture changes and says so on the worker's thread.
    void SetAttachedTImage(PictureHolder* holder);
    /// The caller keeps `bitmap` alive. Null does not replace a view's or a picture's image.
    void SetAttachedRasterBitmap(TRasterBitmap* bitmap);
    /// Like that, but a view stays attached and keeps being told of changes.
    void ReplaceRasterBitmap(TRasterBitmap* bitmap);

    /// Catches up with a wrapped platform bitmap. False without a target, or when its format is not among `allowed`.
    bool MakeConsistentBitmap(std::initializer_list<TRasterPixelFormat> allowed = {});
    void UpdateView();

    // Settings.

    /// What the last file said, and how the next is read and written.
    TIOParamsVals& FormatParams() { return params_; }
    const TIOParamsVals& FormatParams() const { return params_; }
    bool NativePixelFormat() const { return params_.NativePixelFormat; }
    void SetNativePixelFormat(bool on) { params_.NativePixelFormat = on; }

    /// An attached view's colour overrules the component's. PNG and GIF loads set it.
    TColor Background() const;
    void SetBackground(TColor color);

    TBilevelMethod DitherMethod() const { return dither_method_; }
    void SetDitherMethod(TBilevelMethod method);

    /// JPEG, TIFF and PCX images in streams get a header with their length, so that other data can follow them.
    bool StreamHeaders = false;
    TRasterTWainParams ScannerParams{TRasterTWainParams::kSinglePage};
    TIOPrintPreviewParams PrintPreviewSettings;

    // Loading.

    /// Trusts the extension. An empty name does nothing at all.
    virtual void LoadFromFile(const std::u16string& file_name);
    /// Goes by the content, and by the extension only when that is not recognised.
    virtual void LoadFromFileAuto(const std::u16string& file_name);
    virtual void LoadFromFileFormat(const std::u16string& file_name, TIOFileType id);
    /// Unknown content leaves the stream where it is.
    virtual void LoadFromStream(TStream& stream);
    virtual void LoadFromStreamFormat(TStream& stream, TIOFileType id);
    virtual void LoadFromBuffer(ByteSpan buffer, TIOFileType id = ioUnknown);

    /// Draws a metafile over `Background` into a target of `width` x `height`. A negative side follows the other
    /// in the metafile's proportions; both negative keep its size. Sides stay within 8000 pixels. With `with_alpha`,
    /// what the metafile leaves undrawn is transparent. The file form reports its finish.
    void ImportMetafile(const TMetafile& metafile, int width, int height, bool with_alpha);
    void ImportMetafileFromFile(const std::u16string& file_name, int width, int height, bool with_alpha);

    // Images from outside.

    /// An http, https or ftp URL, which `LoadFromFile` also takes. Whatever goes wrong, the target stays as it was.
    void LoadFromURL(const std::u16string& url);
    /// Why the last `LoadFromURL` got no picture to read; empty when the download gave one.
    const std::string& URLFailure() const { return url_failure_; }
    /// Empty for a direct connection.
    std::u16string InternetProxy, InternetProxyUser, InternetProxyPassword;

    /// The frames of an AVI file. `LoadFromFile` opens one, loads frame `ImageIndex` and closes it again.
    /// Answers the number of frames; 0 when the file cannot be read.
    int OpenAVIFile(const std::u16string& file_name);
    void LoadFromAVIFrame(int index);
    void CloseAVIFile();

    /// The frames of any local media file, each read at once on the calling thread and without a finish report.
    /// Answers the number of frames; 0 when the file cannot be read, which also sets the flag.
    int OpenMediaFile(const std::u16string& file_name);
    void LoadFromMediaFile(int index);
    void CloseMediaFile();
    bool IsMediaFileOpen() const;

    /// Made on first use.
    virtual TRasterWia& GetWIA();
    /// Made on first use, and with a view attached it tells the view of new frames and graph events.
    virtual TRasterDirectShow& GetDShow();
    /// For the view, when it has to be told anew.
    void UpdateDShowNotifyWindow();
    static constexpr uint32_t kNewFrameMessage = 8025, kGraphEventMessage = 8026;
    /// Null until `GetDShow`.
    TRasterDirectShow* DShow() const { return dshow_.get(); }

    // These fill `FormatParams` alone, always on the calling thread. A failure gives the type `ioUnknown`.

    virtual void ParamsFromFile(const std::u16string& file_name);
    virtual void ParamsFromFileFormat(const std::u16string& file_name, TIOFileType id);
    virtual void ParamsFromStream(TStream& stream);
    virtual void ParamsFromStreamFormat(TStream& stream, TIOFileType id);

    // Saving. Many formats convert the target to `ra24RGB`. A failed save leaves an existing file as it was.
    // A format that has no writer sets the abort flag and, since nothing was started, reports no finish.

    /// The extension picks the format. An empty name does nothing at all.
    virtual void SaveToFile(const std::u16string& file_name);
    virtual void SaveToStream(TStream& stream, TIOFileType id);
    /// Always on the calling thread. A character picture ignores `id`, and is empty unless the target is `ra24RGB`.
    virtual void SaveToText(const std::u16string& file_name, TIOFileType id, TTextFormat format);

    // One built-in format, whatever the registry says.

    void LoadFromFileBMP(const std::u16string& file_name) { LoadFile(file_name, ioBMP); }
    void LoadFromStreamBMP(TStream& stream) { LoadStream(stream, ioBMP); }
    void SaveToFileBMP(const std::u16string& file_name) { SaveFile(file_name, ioBMP); }
    void SaveToStreamBMP(TStream& stream) { SaveStream(stream, ioBMP); }

    /// Loads what a viewer shows at frame `GIFImageIndex`. Answers the number of frames; -1 when a worker took over.
    int LoadFromFileGIF(const std::u16string& file_name) { return LoadFile(file_name, ioGIF); }
    int LoadFromStreamGIF(TStream& stream) { return LoadStream(stream, ioGIF); }
    void SaveToFileGIF(const std::u16string& file_name) { SaveFile(file_name, ioGIF); }
    void SaveToStreamGIF(TStream& stream) { SaveStream(stream, ioGIF); }

    /// Loads page `TIFFImageIndex`. Answers the number of pages; -1 when a worker took over.
    int LoadFromFileTIFF(const std::u16string& file_name) { return LoadFile(file_name, ioTIFF); }
    int LoadFromStreamTIFF(TStream& stream) { return LoadStream(stream, ioTIFF); }
    void SaveToFileTIFF(const std::u16string& file_name) { SaveFile(file_name, ioTIFF); }
    void SaveToStreamTIFF(TStream& stream) { SaveStream(stream, ioTIFF); }

    void LoadFromFileJpeg(const std::u16string& file_name) { LoadFile(file_name, ioJPEG); }
    void LoadFromStreamJpeg(TStream& stream) { LoadStream(stream, ioJPEG); }
    void SaveToFileJpeg(const std::u16string& file_name) { SaveFile(file_name, ioJPEG); }
    void SaveToStreamJpeg(TStream& stream) { SaveStream(stream, ioJPEG); }

    void LoadFromFilePNG(const std::u16string& file_name) { LoadFile(file_name, ioPNG); }
    void LoadFromStreamPNG(TStream& stream) { LoadStream(stream, ioPNG); }
    void SaveToFilePNG(const std::u16string& file_name) { SaveFile(file_name, ioPNG); }
    void SaveToStreamPNG(TStream& stream) { SaveStream(stream, ioPNG); }

    void FixDPI();
    void AdjustDPI();

    /// Shows the parameters dialog for `FormatParams`, unless `OnDoPreviews` handles it. True when it was handled or
    /// confirmed. Without an installed dialog it fails.
    virtual bool DoPreviews(TPreviewPages pages);
    /// Stores an image that a source delivers, and answers its parameters; null when it was not stored.
    virtual TIOParamsVals* DoAcquireBitmap(TRasterBitmap& bitmap);

    // Stopping, and work in the background.

    /// Any thread may read the flag, or set it to stop what is running. Each operation clears it when it starts.
    bool AbortFlag() const { return *aborting_; }
    void SetAbortFlag(bool on) { *aborting_ = on; }

    /// With a borrowed target, each load and save returns at once and runs on a thread of its own, where it throws
    /// nothing. Its stream or buffer must last until `OnFinishWork`. Events come on the thread of the attached view,
    /// or without one on the worker.
    bool RunAsync = false;
    bool IsInsideAsyncThreads() const { return workers_.IsCurrentThread(); }
    void WaitWorkers(bool abort = false);

protected:
    virtual void DoProgress(int percent);
    virtual void DoFinishWork();
    virtual void DoOnAcquireBitmap(TRasterBitmap& bitmap, bool& handled);
    void Notification(TComponent& component, TOperation operation) override;

private:
    void Detach();
    void TakeOwnTarget(TBitmap* wrapped = nullptr);
    void BorrowFromView();
    void OnViewBitmapChange(bool destroying);
    /// Runs `call` at once, except that a worker queues it for the attached view's thread.
    void OnViewThread(std::function<void()> call);
    /// The same for a call that needs a view.
    void TellView(std::function<void(AttachableView&)> call);

    /// False when the caller has to make the call itself.
    bool HandToWorker(std::function<void()> call);
    void ClearAbortFlag();
    /// Brackets `work` as one operation, which ends with exactly one finish.
    void Perform(const std::function<void()>& work);
    void Fail();
    ImageJob MakeJob(TStream& stream, TRasterBitmap& bitmap, bool is_file);

    // `added` is the record of a format added at run time; without it, `id` names a built-in driver.
    int LoadFile(const std::u16string& file_name, TIOFileType id, const FileFormatPtr& added = {});
    int LoadStream(TStream& stream, TIOFileType id, const FileFormatPtr& added = {});
    // `layers` are the attached view's, taken on its thread before the save goes to a worker.
    void SaveFile(const std::u16string& file_name, TIOFileType id, const FileFormatPtr& added = {},
                  std::shared_ptr<const DocumentLayers> layers = {});
    void SaveStream(TStream& stream, TIOFileType id, const FileFormatPtr& added = {},
                    std::shared_ptr<const DocumentLayers> layers = {});
    int Read(TStream& stream, const std::u16string& file_name, TIOFileType id, const FileFormatPtr& added);
    void Write(TStream& stream, bool is_file, TIOFileType id, const FileFormatPtr& added,
               std::shared_ptr<const DocumentLayers> layers);
    /// A target that the writer cannot take as it is becomes 24-bit RGB.
    void ConvertForWriting(TIOFileType id, const FileFormatPtr& added);
    /// The same on the view's thread, before a save of the view's image may go to a worker.
    void ConvertInView(TIOFileType id, const FileFormatPtr& added);
    /// Null unless a built-in format that writes layers is saved with a view that holds them attached.
    std::shared_ptr<const DocumentLayers> ViewLayersToSave(TIOFileType id, const FileFormatPtr& added);
    /// On the view's thread: makes the image that a worker loaded the view's, then places the layers of a document.
    void PlaceInView(std::optional<TRasterBitmap> image, std::optional<std::vector<TPSDLayer>> layers);
    void ReadParams(TIOFileType id, const std::function<TStream&()>& open);
    void LoadAVIFile(const std::u16string& file_name);

    std::unique_ptr<TRasterBitmap> own_target_;
    TRasterBitmap* target_ = nullptr;
    /// A view's or a picture's bitmap that `own_target_` works on.
    TBitmap* wrapped_ = nullptr;
    AttachableView* view_ = nullptr;
    int listener_ = -1;
    PictureHolder* picture_holder_ = nullptr;

    TIOParamsVals params_;
    std::string url_failure_;
    TColor background_ = 0;
    /// The view's colour when the last worker started, since workers may not ask the view.
    std::atomic<TColor> view_background_ = 0;
    TBilevelMethod dither_method_ = bmThreshold;

    std::shared_ptr<std::atomic<bool>> aborting_ = std::make_shared<std::atomic<bool>>(false);
    /// Keeps a worker that is only just starting from clearing the flag.
    std::atomic<bool> stopping_ = false;
    /// Keeps an operation on the calling thread while another needs its result.
    bool synchronous_ = false;
    /// Queued calls watch this, to be dropped once the component is gone.
    std::shared_ptr<void> alive_ = std::make_shared<bool>();
    std::unique_ptr<MediaReader> avi_;
    std::unique_ptr<MediaReader> media_;
    double media_ms_per_frame_ = 0;
    std::unique_ptr<TRasterWia> wia_;
    std::unique_ptr<TRasterDirectShow> dshow_;
    WorkerGroup workers_;
};

}  // namespace reelpost::image
