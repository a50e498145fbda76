// Frames of AVI and other media files.

#include "image/core/settings.h"
#include "image/io/image_io.h"
#include "image/io/media_reader.h"
#include "platform/base/text.h"

namespace reelpost::image {
namespace {

/// Bits per sample and samples per pixel of a video with this many bits per pixel.
std::pair<int, int> SamplesOf(int bit_count) {
    switch (bit_count) {
        case 1: return {1, 1};
        case 4: return {4, 1};
        case 8: return {8, 1};
        case 15: return {5, 3};
        default: return {8, 3};
    }
}

/// Milliseconds, from frames per second given as a ratio.
int FrameDelayOf(const MediaReader& reader) {
    if (reader.RateNumerator() <= 0) return 0;
    return Round(1000.0 * reader.RateDenominator() / reader.RateNumerator());
}

}  // namespace

int TImageIO::OpenAVIFile(const std::u16string& file_name) {
    ClearAbortFlag();
    CloseAVIFile();
    params_.AVIFrameCount = 0;
    params_.FileName = file_name;
    params_.FileType = ioUnknown;
    auto reader = std::make_unique<MediaReader>();
    if (!reader->Open(ToUtf8(file_name))) {
        SetAbortFlag(true);
        return 0;
    }
    avi_ = std::move(reader);
    params_.AVIFrameCount = int(std::min<int64_t>(avi_->FrameCount(), INT_MAX));
    params_.AVIFrameDelay = 0;
    return params_.AVIFrameCount;
}

void TImageIO::LoadFromAVIFrame(int index) {
    if (HandToWorker([=, this] { LoadFromAVIFrame(index); })) return;
    Perform([&] {
        // An index that is not there fails, so that a broken file never loads as if it were fine.
        if (!avi_ || index < 0 || index >= avi_->FrameCount()) return SetAbortFlag(true);
        params_.AVIFrameCount = int(std::min<int64_t>(avi_->FrameCount(), INT_MAX));
        params_.AVIFrameDelay = FrameDelayOf(*avi_);
        if (!avi_->ReadFrame(index, *target_)) return SetAbortFlag(true);
        std::tie(params_.BitsPerSample, params_.SamplesPerPixel) = SamplesOf(avi_->SourceBitCount());
        params_.SetDpiX(DefaultDpiX);
        params_.SetDpiY(DefaultDpiY);
        params_.Width = target_->Width();
        params_.Height = target_->Height();
        params_.ColorMap.clear();
        UpdateView();
    });
}

void TImageIO::CloseAVIFile() { avi_.reset(); }

void TImageIO::LoadAVIFile(const std::u16string& file_name) {
    // The file has to stay open until its frame is in, on whichever thread that is read.
    if (HandToWorker([=, this] { LoadAVIFile(file_name); })) return;
    OpenAVIFile(file_name);
    LoadFromAVIFrame(params_.ImageIndex);
    CloseAVIFile();
    params_.FileName = file_name;
    params_.FileType = ioAVI;
}

int TImageIO::OpenMediaFile(const std::u16string& file_name) {
    CloseMediaFile();
    SetAbortFlag(true);
    media_ = std::make_unique<MediaReader>();
    media_ms_per_frame_ = 0;
    if (!media_->Open(ToUtf8(file_name)) || media_->Duration() <= 0 || media_->FrameCount() <= 0) return 0;
    const int count = int(std::min<int64_t>(media_->FrameCount(), INT_MAX));
    media_ms_per_frame_ = media_->Duration() / double(count) * 1000;
    ClearAbortFlag();
    params_.MediaFrameCount = count;
    params_.FileType = ioUnknown;
    params_.FileName = file_name;
    params_.Width = media_->Width();
    params_.Height = media_->Height();
    return count;
}

void TImageIO::LoadFromMediaFile(int index) {
    if (!IsMediaFileOpen() || !target_) return;
    params_.SetImageIndex(index);
    // A frame that is not there leaves the image as it was, and says so.
    const bool read = MakeConsistentBitmap() && media_->ReadFrame(index, *target_);
    SetAbortFlag(!read);
    if (!read) return;
    params_.MediaFrameDelay = Round(media_ms_per_frame_);
    params_.Width = target_->Width();
    params_.Height = target_->Height();
    UpdateView();
}

void TImageIO::CloseMediaFile() { media_.reset(); }

bool TImageIO::IsMediaFileOpen() const { return media_ != nullptr; }

}  // namespace reelpost::image
