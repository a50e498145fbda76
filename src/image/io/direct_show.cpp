// The graph object: what is built from the configuration, and the frames taken out of it.

#include "image/io/direct_show.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "image/core/attachable_view.h"
#include "image/core/resample/resample.h"
#include "image/io/media_graph.h"
#include "image/io/v4l2_device.h"
#include "platform/base/text.h"
#include "platform/graphics/canvas.h"

namespace reelpost::image {
namespace {

constexpr int kFrameUnit = 1, kMediaTimeUnit = 5;
/// How long the measuring of a frame's duration waits for the position to move.
constexpr auto kMeasureLimit = std::chrono::seconds(2);

/// Notify targets are read on the streaming thread too.
std::mutex notify_lock;

GraphPlan::Writer WriterFor(const std::string& file_name) {
    const std::string extension =
        LowerCase(std::string_view(file_name).substr(std::min(file_name.rfind('.'), file_name.size())));
    if (extension == ".avi") return GraphPlan::Writer::kAvi;
    return extension == ".asf" ? GraphPlan::Writer::kAsf : GraphPlan::Writer::kNone;
}

bool IsDevice(const std::optional<TMediaFilter>& filter) { return filter && filter->Format == "v4l2"; }

/// Copies bottom-up rows of blue, green and red, padded to 4 bytes, into a bitmap of their size.
void CopyRows(const uint8_t* rows, int width, int height, TRasterBitmap& bitmap) {
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t{3};
    for (int y = 0; y < height; ++y)
        std::copy_n(rows + stride * size_t(height - 1 - y), size_t(width) * 3, bitmap.RowToOverwrite(y));
}

}  // namespace

int32_t TRasterSampleGrabberCB::SampleCB(double, const void*) { return 0; }

int32_t TRasterSampleGrabberCB::BufferCB(double, const uint8_t*, long) {
    try {
        owner_->PostNotification(owner_->FrameMessage);
    } catch (...) {
        // Nothing may reach the streaming thread's caller.
    }
    return 0;
}

TRasterDirectShow::TRasterDirectShow() = default;

TRasterDirectShow::~TRasterDirectShow() {
    {
        const std::lock_guard held(notify_lock);
        self_.reset();
    }
    CloseGraph();
    ClearCaptureFormats();
}

void TRasterDirectShow::OpenGraph() { DVDPath.empty() ? BuildCaptureGraph() : BuildDVDGraph(); }

void TRasterDirectShow::BuildCaptureGraph() {
    CloseGraph();
    GraphPlan plan;
    plan.video_input = VideoInputFilter;
    plan.audio_input = AudioInputFilter;
    plan.source_file = SourceFileName.substr(0, 2047);
    plan.video_codec = VideoCompressorFilter;
    plan.audio_codec = AudioCompressorFilter;
    plan.capture_file = CaptureFileName;
    plan.writer = CaptureFileName.empty() ? GraphPlan::Writer::kNone : WriterFor(CaptureFileName);
    plan.grabber = UseSampleGrabber && !VideoCompressorFilter;
    plan.renderer = ShowVideo;
    plan.play_audio = PlayAudio;
    // The clocks that the graph lacks give none, and without a clock frames come as fast as they are made.
    const bool has_clock[] = {true, false, true, bool(VideoInputFilter), ShowVideo, bool(AudioInputFilter), PlayAudio};
    plan.paced = ClockSource > 6 ? false : has_clock[ClockSource];
    MediaGraph::Events events;
    if (plan.grabber && NotifyWindow) {
        callback_ = std::make_unique<TRasterSampleGrabberCB>(this);
        events.on_grabbed = [callback = callback_.get()](const GrabbedFrame& frame) {
            callback->BufferCB(0, frame.rows.data(), long(frame.rows.size()));
        };
    }
    events.on_event = [this] { PostNotification(EventMessage); };
    graph_ = std::make_unique<MediaGraph>(plan, std::move(events));
    ReadCaptureFormats();
    ReadCrossbarInputs();
    RouteTunerToDecoder();
}

void TRasterDirectShow::BuildDVDGraph() {
    CloseGraph();
    // The graph exists, but there is no navigator to put into it, and so nothing more is built.
    graph_ = std::make_unique<MediaGraph>(GraphPlan{}, MediaGraph::Events{});
}

void TRasterDirectShow::ReadCaptureFormats() {
    ClearCaptureFormats();
    if (!IsDevice(VideoInputFilter)) return;
    for (TRasterVideoFormat& format : ReadDeviceFormats(VideoInputFilter->Device))
        CaptureFormats.push_back(std::make_unique<TRasterVideoFormat>(std::move(format)));
}

void TRasterDirectShow::ReadCrossbarInputs() {
    CrossbarInputs.clear();
    if (!IsDevice(VideoInputFilter)) return;
    for (const DeviceInput& input : ReadDeviceInputs(VideoInputFilter->Device)) CrossbarInputs.push_back(input.name);
}

void TRasterDirectShow::RouteTunerToDecoder() {
    if (!IsDevice(VideoInputFilter)) return;
    const std::vector<DeviceInput> inputs = ReadDeviceInputs(VideoInputFilter->Device);
    const auto tuner =
        std::find_if(inputs.rbegin(), inputs.rend(), [](const DeviceInput& input) { return input.tuner; });
    if (tuner != inputs.rend()) SelectDeviceInput(VideoInputFilter->Device, int(inputs.rend() - tuner) - 1);
}

void TRasterDirectShow::CloseGraph() {
    if (graph_ && graph_->State() != 0) graph_->Stop();
    graph_.reset();
    callback_.reset();
}

void TRasterDirectShow::RunGraph() {
    if (graph_) graph_->Run();
}

void TRasterDirectShow::PauseGraph() {
    if (graph_) graph_->Pause();
}

int TRasterDirectShow::GetState() const { return graph_ ? graph_->State() : 0; }

void TRasterDirectShow::SetTimeUnit(int unit) {
    unit %= 128;
    if (!graph_ || !graph_->CanSeek() || unit > 5) return;
    // A file counts in frames or in media time; the other units are refused, as by a source that lacks them.
    if (unit == kFrameUnit || unit == kMediaTimeUnit) time_unit_ = unit;
}

int TRasterDirectShow::GetTimeUnit() const { return graph_ && graph_->CanSeek() ? time_unit_ : 0; }

int64_t TRasterDirectShow::QueryDuration() const {
    if (!graph_ || !graph_->CanSeek()) return 0;
    return time_unit_ == kFrameUnit ? graph_->FrameCount() : graph_->Duration();
}

int64_t TRasterDirectShow::QueryPosition() const {
    if (!graph_ || !graph_->CanSeek()) return 0;
    const int64_t position = graph_->Position();
    const int64_t frame_time = graph_->AverageFrameTime();
    if (time_unit_ != kFrameUnit) return position;
    return frame_time > 0 ? (position + frame_time / 2) / frame_time : 0;
}

void TRasterDirectShow::SeekTo(int64_t position) {
    if (!graph_ || !graph_->CanSeek()) return;
    graph_->Seek(time_unit_ == kFrameUnit ? position * graph_->AverageFrameTime() : position);
}

void TRasterDirectShow::QueryVideoSize(int& width, int& height, std::string& subtype_name) const {
    if (!graph_ || !graph_->HasVideo()) return;
    if (IsDevice(VideoInputFilter)) {
        width = graph_->VideoWidth();
        height = graph_->VideoHeight();
        subtype_name = graph_->VideoSubtypeName();
    } else if (graph_->HasGrabber()) {
        width = graph_->VideoWidth();
        height = graph_->VideoHeight();
    }
}

int64_t TRasterDirectShow::QueryFrameDuration() {
    if (!graph_) return 0;
    const bool known = IsDevice(VideoInputFilter) || graph_->HasGrabber();
    if (known && graph_->AverageFrameTime() > 0) return graph_->AverageFrameTime();
    if (!graph_->CanSeek()) return 0;
    // Measured: the time between the first two positions that the running graph reports.
    const int noted = time_unit_;
    time_unit_ = kMediaTimeUnit;
    int64_t first = -1, last = 0;
    graph_->Run();
    const auto limit = std::chrono::steady_clock::now() + kMeasureLimit;
    while (std::chrono::steady_clock::now() < limit) {
        last = QueryPosition();
        if (first == -1 && last != 0) first = last;
        if (first != -1 && last != first) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    graph_->Pause();
    time_unit_ = noted;
    return first == -1 || last == first ? 0 : last - first;
}

void TRasterDirectShow::GrabFrame(TRasterBitmap& bitmap) {
    if (!graph_) return;
    if (graph_->HasRenderer()) {
        if (const std::optional<GrabbedFrame> frame = graph_->RendererFrame(); frame && frame->width > 0) {
            const TSize kept = bitmap.Size();
            TRasterBitmap video(frame->width, frame->height, ra24RGB);
            CopyRows(frame->rows.data(), frame->width, frame->height, video);
            TRasterBitmap resized(kept.Width, kept.Height, ra24RGB);
            if (!resized.HasNoImage()) ResampleNearest(video, resized);
            bitmap.Assign(resized);
        }
    }
    if (graph_->HasGrabber()) CopyGrabberFrame(nullptr, 0, bitmap);
}

void TRasterDirectShow::CopyGrabberFrame(const uint8_t* buffer, size_t length, TRasterBitmap& bitmap) {
    if (!graph_ || !graph_->HasGrabber()) return;
    const int width = graph_->VideoWidth(), height = graph_->VideoHeight();
    if (width <= 0 || height <= 0) return;
    const size_t frame_size = ((size_t(width) * 3 + 3) & ~size_t{3}) * size_t(height);
    std::optional<GrabbedFrame> grabbed;
    if (buffer) {
        // The buffer has to hold a whole frame of the connected format.
        if (length < frame_size) return;
    } else {
        grabbed = graph_->GrabberFrame();
        if (!grabbed || grabbed->rows.size() != frame_size) return;
        buffer = grabbed->rows.data();
    }
    if (bitmap.Location() == raFile) bitmap.SetLocation(raMemory);
    if (bitmap.Width() != width || bitmap.Height() != height || bitmap.PixelFormat() != ra24RGB)
        bitmap.Reallocate(width, height, ra24RGB);
    CopyRows(buffer, width, height, bitmap);
}

void TRasterDirectShow::SetNotifyTarget(AttachableView* window, uint32_t frame_message, uint32_t event_message) {
    const std::lock_guard held(notify_lock);
    NotifyWindow = window;
    FrameMessage = frame_message;
    EventMessage = event_message;
}

void TRasterDirectShow::PostNotification(uint32_t message) {
    const std::lock_guard held(notify_lock);
    if (!NotifyWindow || message == 0) return;
    auto* receiver = dynamic_cast<DShowMessageReceiver*>(NotifyWindow);
    if (!receiver) return;
    NotifyWindow->Post([receiver, message, source = std::weak_ptr(self_)] {
        const std::shared_ptr<TRasterDirectShow*> alive = source.lock();
        receiver->DShowMessage(message, alive ? *alive : nullptr);
    });
}

bool TRasterDirectShow::RendersVideo() const { return graph_ && graph_->HasRenderer(); }

void TRasterDirectShow::SetVMRVideoPosition(const TRect& source, const TRect& destination) {
    if (!RendersVideo()) return;
    video_source_ = source;
    video_destination_ = destination;
}

void TRasterDirectShow::GetVMRNativeVideoSize(int& width, int& height) const {
    if (!RendersVideo()) return;
    width = graph_->VideoWidth();
    height = graph_->VideoHeight();
}

void TRasterDirectShow::RepaintVMRVideo(AttachableView*, TCanvas& canvas) {
    if (!RendersVideo()) return;
    const std::optional<GrabbedFrame> frame = graph_->RendererFrame();
    if (!frame || frame->width <= 0) return;
    TRasterBitmap video(frame->width, frame->height, ra24RGB);
    CopyRows(frame->rows.data(), frame->width, frame->height, video);
    const TRect whole{0, 0, frame->width, frame->height};
    const TRect source = video_source_.IsEmpty() ? whole : video_source_.Intersected(whole);
    // Until it is given a place, the video is nowhere.
    const TRect target = video_destination_;
    if (source.IsEmpty() || target.IsEmpty()) return;
    TRasterBitmap part(source.Width(), source.Height(), ra24RGB);
    for (int y = 0; y < part.Height(); ++y)
        std::copy_n(video.RowPointer(source.Top + y) + source.Left * 3, part.Width() * 3, part.RowToOverwrite(y));
    canvas.StretchDraw(target, part.GetPlatformBitmap());
}

}  // namespace reelpost::image
