#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/core/buffer/raster_bitmap.h"
#include "platform/base/geometry.h"

namespace reelpost::inline platform {
class TCanvas;
}

namespace reelpost::image {

class AttachableView;
class MediaGraph;
class TRasterDirectShow;

/// A media type's identifier: a 32-bit, two 16-bit and eight single values.
struct TGuid {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0, Data3 = 0;
    std::array<uint8_t, 8> Data4{};
    friend bool operator==(const TGuid&, const TGuid&) = default;
};

/// The subtype of a format that four characters name.
constexpr TGuid FourCCSubtype(const char (&code)[5]) {
    return {uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
                uint32_t(uint8_t(code[3])) << 24,
            0x0000,
            0x0010,
            {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

/// The name of a known video subtype; empty for any other.
std::string MediaSubtypeName(const TGuid& subtype);
/// The subtype of a known name; nothing for any other.
std::optional<TGuid> MediaSubtypeOf(std::string_view name);
/// The names of the analog video standards in `flags`, one blank between them.
std::string VideoStandardNames(uint32_t flags);

/// A device, an encoder or a muxer of a graph. A device is read through the FFmpeg input format of that name ("v4l2",
/// "alsa", or "lavfi", whose `Device` is a filter graph); an encoder is named by its codec.
struct TMediaFilter {
    std::string Format;
    std::string Device;
    /// Handed to the input or the encoder as they stand, for example "framerate" or "b".
    std::vector<std::pair<std::string, std::string>> Options;
};

/// One capture format that a device offers.
struct TRasterVideoFormat {
    std::string SubtypeName;
    uint32_t BitsPerSecond = 0;
    std::string Standards;
    int32_t MinOutputWidth = 0, MinOutputHeight = 0;
    int32_t MaxOutputWidth = 0, MaxOutputHeight = 0;
    int32_t OutputStepX = 0, OutputStepY = 0;
};

/// Whatever a graph tells of its frames and events. A view implements it; the posted calls reach it on its own thread,
/// through `AttachableView::Post`.
class DShowMessageReceiver {
public:
    virtual ~DShowMessageReceiver() = default;
    /// `source` is null when the graph that sent it has gone meanwhile.
    virtual void DShowMessage(uint32_t message, TRasterDirectShow* source) = 0;
};

/// The sample grabber's callback. It runs on the streaming thread and only posts the frame message.
class TRasterSampleGrabberCB {
public:
    explicit TRasterSampleGrabberCB(TRasterDirectShow* owner) : owner_(owner) {}
    int32_t SampleCB(double sample_time, const void* sample);
    int32_t BufferCB(double sample_time, const uint8_t* buffer, long length);

private:
    TRasterDirectShow* owner_;
};

/// A media graph: capture from devices, or playing of a file, into a sample grabber, a renderer for a view and a
/// capture file, on a streaming thread of its own. The configuration is set before `OpenGraph` and survives
/// `CloseGraph`. Everything but the callbacks runs on the caller's thread.
class TRasterDirectShow {
public:
    TRasterDirectShow();
    ~TRasterDirectShow();
    TRasterDirectShow(const TRasterDirectShow&) = delete;
    TRasterDirectShow& operator=(const TRasterDirectShow&) = delete;

    // The configuration.

    std::optional<TMediaFilter> VideoInputFilter, AudioInputFilter;
    /// A local file; no other protocol is opened, whatever the name says.
    std::string SourceFileName;
    /// Takes the place of the sample grabber in the video path.
    std::optional<TMediaFilter> VideoCompressorFilter, AudioCompressorFilter;
    /// ".avi" or ".asf"; any other extension writes nothing.
    std::string CaptureFileName;
    bool UseSampleGrabber = false;
    /// Keeps each frame for `RepaintVMRVideo`.
    bool ShowVideo = false;
    /// Plays the sound of the source file on the default output, where the platform has one.
    bool PlayAudio = false;
    /// 0 and 2 to 6 pace frames by their times; 1 (no clock) runs as fast as the frames come.
    uint8_t ClockSource = 0;
    int32_t ClockTolerance = -1;
    /// Selects the disc graph, which cannot be built here: there is no disc navigator.
    std::u16string DVDPath;
    AttachableView* NotifyWindow = nullptr;
    uint32_t FrameMessage = 0, EventMessage = 0;

    // What the last build found.

    std::vector<std::unique_ptr<TRasterVideoFormat>> CaptureFormats;
    std::vector<std::string> CrossbarInputs;
    void ClearCaptureFormats() { CaptureFormats.clear(); }

    // The graph.

    void OpenGraph();
    void CloseGraph();
    bool Connected() const { return graph_ != nullptr; }
    void RunGraph();
    void PauseGraph();
    /// 0 stopped, 1 paused, 2 running.
    int GetState() const;

    /// 0 none, 1 frames, 2 samples, 3 fields, 4 bytes, 5 media time (100 ns), taken modulo 128; only frames and
    /// media time can be had here, and the others leave the unit as it was.
    void SetTimeUnit(int unit);
    int GetTimeUnit() const;
    int64_t QueryDuration() const;
    int64_t QueryPosition() const;
    /// In the current unit. Waits, at most 10 seconds, until the frame there is ready.
    void SeekTo(int64_t position);

    void QueryVideoSize(int& width, int& height, std::string& subtype_name) const;
    /// In 100 ns.
    int64_t QueryFrameDuration();

    /// The current frame into `bitmap`: the renderer's, resampled to the bitmap's size, and then the grabber's at its
    /// own size.
    void GrabFrame(TRasterBitmap& bitmap);
    /// The grabber's frame, or the frame in `buffer`: bottom-up rows of blue, green and red, each padded to 4 bytes.
    /// A buffer shorter than a frame copies nothing.
    void CopyGrabberFrame(const uint8_t* buffer, size_t length, TRasterBitmap& bitmap);

    void SetNotifyTarget(AttachableView* window, uint32_t frame_message, uint32_t event_message);
    void SetVMRVideoPosition(const TRect& source, const TRect& destination);
    void GetVMRNativeVideoSize(int& width, int& height) const;
    /// Paints the renderer's last frame, its source rectangle of it (all of it when empty), into its destination
    /// rectangle. Nothing before `SetVMRVideoPosition` gave it one.
    void RepaintVMRVideo(AttachableView* window, TCanvas& canvas);
    bool RendersVideo() const;

    /// Posts `message` to the notify window. A call still queued when this object has gone arrives without it.
    void PostNotification(uint32_t message);

private:
    void BuildCaptureGraph();
    void BuildDVDGraph();
    void ReadCaptureFormats();
    void ReadCrossbarInputs();
    void RouteTunerToDecoder();

    std::unique_ptr<MediaGraph> graph_;
    std::unique_ptr<TRasterSampleGrabberCB> callback_;
    int time_unit_ = 5;
    TRect video_source_, video_destination_;
    std::shared_ptr<TRasterDirectShow*> self_ = std::make_shared<TRasterDirectShow*>(this);
};

}  // namespace reelpost::image
