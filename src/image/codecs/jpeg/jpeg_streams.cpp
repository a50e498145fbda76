#include "image/codecs/jpeg/jpeg_streams.h"

#include "image/core/streams/safe_write.h"

namespace reelpost::image {
namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr uint8_t kEndMarker[] = {0xFF, JPEG_EOI};

}  // namespace

JpegStreamSource::JpegStreamSource() : jpeg_source_mgr{}, buffer_(kBufferSize) {
    init_source = term_source = [](j_decompress_ptr) {};
    fill_input_buffer = FillInputBuffer;
    skip_input_data = SkipInputData;
    resync_to_restart = jpeg_resync_to_restart;
}

void JpegStreamSource::Attach(jpeg_decompress_struct& info, TStream& stream) {
    info.src = this;
    stream_ = &stream;
    bytes_in_buffer = 0;
    at_start_ = true;
    at_end_ = false;
}

void JpegStreamSource::ReturnUnread() {
    if (!at_end_ && bytes_in_buffer > 0) stream_->Seek(-static_cast<int64_t>(bytes_in_buffer), soCurrent);
    bytes_in_buffer = 0;
}

boolean JpegStreamSource::FillInputBuffer(j_decompress_ptr info) {
    auto& self = static_cast<JpegStreamSource&>(*info->src);
    JpegErrors& errors = JpegErrors::Of(info);
    errors.Shield([&] { self.bytes_in_buffer = self.stream_->Read(self.buffer_.data(), self.buffer_.size()); });
    self.next_input_byte = self.buffer_.data();
    self.at_end_ = self.bytes_in_buffer == 0;
    if (self.at_end_) {
        if (self.at_start_) errors.Aborting = true;
        self.next_input_byte = kEndMarker;
        self.bytes_in_buffer = sizeof kEndMarker;
    }
    self.at_start_ = false;
    return TRUE;
}

void JpegStreamSource::SkipInputData(j_decompress_ptr info, long count) {
    if (count < 1) return;
    jpeg_source_mgr& source = *info->src;
    size_t remaining = count;
    while (remaining > source.bytes_in_buffer) {
        remaining -= source.bytes_in_buffer;
        FillInputBuffer(info);
    }
    source.next_input_byte += remaining;
    source.bytes_in_buffer -= remaining;
}

JpegStreamDest::JpegStreamDest(TStream& stream) : jpeg_destination_mgr{}, stream_(stream), buffer_(kBufferSize) {
    init_destination = OfferBuffer;
    empty_output_buffer = [](j_compress_ptr info) -> boolean {
        WriteBuffer(info, 0);
        OfferBuffer(info);
        return TRUE;
    };
    term_destination = [](j_compress_ptr info) { WriteBuffer(info, info->dest->free_in_buffer); };
}

void JpegStreamDest::OfferBuffer(j_compress_ptr info) {
    auto& self = static_cast<JpegStreamDest&>(*info->dest);
    self.next_output_byte = self.buffer_.data();
    self.free_in_buffer = self.buffer_.size();
}

void JpegStreamDest::WriteBuffer(j_compress_ptr info, size_t unused) {
    auto& self = static_cast<JpegStreamDest&>(*info->dest);
    JpegErrors& errors = JpegErrors::Of(info);
    errors.Shield([&] { SafeStreamWrite(self.stream_, errors.Aborting, {self.buffer_.data(), kBufferSize - unused}); });
}

}  // namespace reelpost::image
