#include "image/codecs/jpeg2000/opj_binding.h"

#include <thread>

namespace reelpost::image::j2k {
namespace {

constexpr size_t kBufferSize = 1 << 16;

struct Binding {
    TStream& stream;
    int64_t start;
    bool* short_write;
};

OPJ_SIZE_T ReadBytes(void* buffer, OPJ_SIZE_T count, void* data) {
    const size_t got = static_cast<Binding*>(data)->stream.Read(buffer, count);
    return got == 0 ? OPJ_SIZE_T(-1) : got;
}

OPJ_SIZE_T WriteBytes(void* buffer, OPJ_SIZE_T count, void* data) {
    auto& binding = *static_cast<Binding*>(data);
    const size_t written = binding.stream.Write(buffer, count);
    if (written == count) return written;
    // The library would try a write that made no progress again and again.
    if (binding.short_write) *binding.short_write = true;
    return OPJ_SIZE_T(-1);
}

OPJ_OFF_T SkipBytes(OPJ_OFF_T count, void* data) {
    auto& binding = *static_cast<Binding*>(data);
    const int64_t from = binding.stream.Position();
    const int64_t to = binding.stream.Seek(count, soCurrent);
    return to - from;
}

OPJ_BOOL SeekTo(OPJ_OFF_T position, void* data) {
    auto& binding = *static_cast<Binding*>(data);
    return binding.stream.Seek(binding.start + position, soBeginning) == binding.start + position;
}

void Quiet(const char*, void*) {}

}  // namespace

Stream BindStream(TStream& stream, bool input, bool* short_write) {
    Stream bound(opj_stream_create(kBufferSize, input));
    auto* binding = new Binding{stream, stream.Position(), short_write};
    opj_stream_set_user_data(bound.get(), binding, [](void* data) { delete static_cast<Binding*>(data); });
    if (input) opj_stream_set_user_data_length(bound.get(), stream.Size() - stream.Position());
    opj_stream_set_read_function(bound.get(), ReadBytes);
    opj_stream_set_write_function(bound.get(), WriteBytes);
    opj_stream_set_skip_function(bound.get(), SkipBytes);
    opj_stream_set_seek_function(bound.get(), SeekTo);
    return bound;
}

void Silence(opj_codec_t* codec) {
    opj_set_info_handler(codec, Quiet, nullptr);
    opj_set_warning_handler(codec, Quiet, nullptr);
    opj_set_error_handler(codec, Quiet, nullptr);
}

void UseAllCores(opj_codec_t* codec) {
    // A library built without threads declines, and goes on with one.
    opj_codec_set_threads(codec, int(std::max(1u, std::thread::hardware_concurrency())));
}

}  // namespace reelpost::image::j2k
