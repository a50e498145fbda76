#include "image/io/image_io.h"
#include "image/views/raster_qt.h"
#include "image/views/thumbnails/image_multi_view.h"
#include "image/views/thumbnails/raster_starter.h"
#include "platform/base/number_text.h"
#include "platform/base/text.h"

namespace reelpost::image {

namespace {

constexpr std::u16string_view kFrameMark = u"::";

TBitmap QuestionMark(TSize size) {
    TBitmap bitmap(size.Width, size.Height, pf24bit);
    TCanvas& canvas = bitmap.Canvas();
    canvas.FillRect(bitmap.Bounds());
    canvas.Font = {.Name = u"Arial", .Height = size.Height, .Style = {fsBold}};
    canvas.Brush.Style = bsClear;
    const TSize mark = canvas.TextExtent(u"?");
    for (const auto& [color, shift] : {std::pair{clGray, 3}, {clBlue, 0}}) {
        canvas.Font.Color = color;
        canvas.TextOut((size.Width - mark.Width) / 2 + shift, (size.Height - mark.Height) / 2 + shift, u"?");
    }
    return bitmap;
}

}  // namespace

LoadRequest TImageMultiView::RequestFor(const StoredEntry& entry) const {
    return {.file_name = entry.FileName,
            .storage = settings_,
            .background = ColorToRGB(entry.Background),
            .auto_adjust_dpi = mio_.AutoAdjustDPI};
}

bool TImageMultiView::SetImageFromFile(int index, std::u16string_view file_name) {
    if (index >= ImageCount()) return false;
    LoadRequest request = RequestFor(At(index));
    request.file_name = file_name;
    const bool loaded = LoadImage(index, std::move(request));
    UpdateView(/*clear_cache=*/false);
    return loaded;
}

bool TImageMultiView::SetImageFromStream(int index, TStream& stream) {
    if (index >= ImageCount()) return false;
    LoadRequest request = RequestFor(At(index));
    request.stream = &stream;
    const bool loaded = LoadImage(index, std::move(request));
    UpdateView(/*clear_cache=*/false);
    return loaded;
}

bool TImageMultiView::LoadImage(int index, LoadRequest request, TImageIO* loader) {
    if (OnIOProgress) request.on_progress = [this](TComponent*, int percent) { OnIOProgress(percent); };
    LoadedImage loaded = loader != nullptr ? LoadForThumbnail(request, *loader) : LoadForThumbnail(request);
    if (request.frame) At(index).DelayTime = loaded.display_time;
    TakeLoaded(index, loaded);
    return !loaded.failed;
}

void TImageMultiView::TakeLoaded(int index, LoadedImage& loaded) {
    At(index).Background = loaded.background;
    if (TIOParamsVals* params = mio_.GetParams(index)) params->Assign(*loaded.params);
    if (!loaded.failed) return StoreImage(index, loaded.bitmap, loaded.original_size);
    DoWrongImage(loaded.bitmap, index);
    SetImage(index, loaded.bitmap);
}

void TImageMultiView::DoWrongImage(TRasterBitmap& picture, int index) {
    picture = TRasterBitmap(settings_.ThumbWidth, settings_.ThumbHeight, ra24RGB);
    if (OnWrongImage && OnWrongImage(picture, index)) return;
    if (settings_.ShowShellIconOnError) return LoadShellIcon(GetImageFileName(index), picture);
    picture.CopyFromPlatformBitmap(QuestionMark(settings_.ThumbSize()));
}

bool TImageMultiView::IsFetchedByID(const StoredEntry& entry) const {
    return entry.ImageID >= 0 && (OnImageIDRequest || OnImageIDRequestEx);
}

bool TImageMultiView::FetchImage(int index) {
    const StoredEntry& entry = At(index);
    if (IsFetchedByID(entry)) {
        if (OnImageIDRequest) {
            if (const TBitmap* bitmap = OnImageIDRequest(entry.ImageID)) SetImageFromBitmap(index, *bitmap);
        } else if (const TRasterBitmap* bitmap = OnImageIDRequestEx(entry.ImageID)) {
            SetImage(index, *bitmap);
        }
        return true;
    }
    if (entry.FileName.empty()) return true;
    LoadRequest request = RequestFor(entry);
    if (entry.FileName.find(kFrameMark) == entry.FileName.npos) return LoadImage(index, std::move(request));
    int frame = 0;
    TImageIO& loader = GetFrameLoader(entry.FileName, frame);
    request.file_name = loader.FormatParams().FileName;
    request.frame = frame;
    return LoadImage(index, std::move(request), &loader);
}

TImageIO& TImageMultiView::GetFrameLoader(std::u16string_view name, int& frame) {
    const size_t mark = name.find(kFrameMark);
    const std::u16string file_name(name.substr(0, mark));
    frame = mark == name.npos ? 0 : TryStrToInt(ToUtf8(name.substr(mark + kFrameMark.size()))).value_or(0);
    std::unique_ptr<TImageIO>& loader = frame_loaders_[file_name];
    if (!loader) {
        loader = std::make_unique<TImageIO>();
        loader->FormatParams().FileName = file_name;
    }
    return *loader;
}

void TImageMultiView::FreeFrameLoaders() { frame_loaders_.clear(); }

bool TImageMultiView::QueueLoad(int index) {
    StoredEntry& entry = At(index);
    if (entry.HasImage() || loads_.contains(&entry)) return true;
    if (IsFetchedByID(entry) || entry.FileName.empty() || entry.FileName.find(kFrameMark) != entry.FileName.npos)
        return false;
    if (!starter_) {
        starter_ = std::make_unique<TRasterStarter>([this](TRasterStarter::Job job) {
            {
                const std::lock_guard lock(finished_mutex_);
                finished_.push_back(std::move(job));
            }
            // The job goes over under the lock; the call only wakes the GUI thread.
            Post([this] { TakeFinishedLoads(); });
        });
    }
    LoadRequest request = RequestFor(entry);
    // Loads in the background leave the colour under transparent pixels as the file has it.
    request.grey_transparent = false;
    starter_->Queue(loads_[&entry] = std::make_shared<LoadJob>(LoadJob{&entry, std::move(request)}),
                    settings_.ThreadPoolSize);
    return true;
}

void TImageMultiView::TakeFinishedLoads() {
    std::vector<std::shared_ptr<LoadJob>> jobs;
    {
        const std::lock_guard lock(finished_mutex_);
        jobs.swap(finished_);
    }
    for (const auto& job : jobs) LoadFinished(*job);
}

void TImageMultiView::LoadFinished(LoadJob& job) {
    if (job.cancel.stop_requested()) return;
    loads_.erase(job.entry);
    const int index = std::ranges::find(entries_, job.entry, &std::unique_ptr<StoredEntry>::get) - entries_.begin();
    TakeLoaded(index, *job.result);
    Invalidate();
}

void TImageMultiView::CancelLoad(const StoredEntry& entry) {
    if (const auto load = loads_.extract(&entry)) load.mapped()->cancel.request_stop();
}

void TImageMultiView::CancelPendingLoads() {
    for (const auto& [entry, job] : std::exchange(loads_, {})) job->cancel.request_stop();
}

void TImageMultiView::FollowVisibleRange(int first, int last) {
    const int ahead = settings_.ThreadPoolSize > 0 ? std::max(0, settings_.LookAheadCount) : 0;
    const int margin = std::max(settings_.LookAheadCount, settings_.KeepLoadedMargin);
    // Only the entries near the visible ones matter, however long the list.
    const auto near = [this](int from, int to) {
        std::set<const StoredEntry*> entries;
        for (int index = std::max(0, from); index <= std::min(to, ImageCount() - 1); ++index)
            entries.insert(entries_[index].get());
        return entries;
    };
    for (int index = last + 1; index <= std::min(last + ahead, ImageCount() - 1); ++index) {
        if (!At(index).HasThumbnail()) QueueLoad(index);
    }
    if (!loads_.empty()) {
        const std::set<const StoredEntry*> wanted = near(first, last + ahead);
        for (const auto& [entry, job] : std::map(loads_)) {
            if (!wanted.contains(entry)) CancelLoad(*entry);
        }
    }
    if (settings_.KeepLoadedMargin < 0) return;
    const std::set<const StoredEntry*> kept = near(first - margin, last + margin);
    for (StoredEntry* entry : std::set(loaded_)) {
        if (!kept.contains(entry) && CanRefetch(*entry) && !lent_.contains(entry)) DropImage(*entry);
    }
}

}  // namespace reelpost::image
