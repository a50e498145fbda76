#include "image/codecs/camera_raw/jpeg_bindings.h"

#include "image/codecs/jpeg/jpeg_streams.h"

namespace reelpost::image {
namespace {

/// The record and what it owns. The record's client data, which the library keeps, points at the whole.
struct Decompressor {
    jpeg_decompress_struct info{};
    JpegStreamSource source;
    void* fill_context = nullptr;
};

/// An error manager whose abort flag nobody reads.
struct UnflaggedErrors : JpegErrors {
    UnflaggedErrors() : JpegErrors(ignored) { AbortOnError = false; }
    std::atomic<bool> ignored = false;
};

template <typename Call>
auto Guarded(jpeg_decompress_struct* info, Call call) {
    JpegErrors& errors = JpegErrors::Of(info);
    decltype(call()) result{};
    errors.Run([&] { result = call(); });
    return result;
}

template <typename Call>
void GuardedVoid(jpeg_decompress_struct* info, Call call) {
    JpegErrors::Of(info).Run(call);
}

Decompressor& Owner(jpeg_decompress_struct* info) { return *static_cast<Decompressor*>(info->client_data); }

}  // namespace

jpeg_decompress_struct* JpegNewDecompress() {
    auto* decompressor = new Decompressor;
    decompressor->info.client_data = decompressor;
    return &decompressor->info;
}

void JpegFreeDecompress(jpeg_decompress_struct* info) { delete &Owner(info); }

jpeg_error_mgr* JpegNewErrorManager(jpeg_decompress_struct* info) {
    auto* errors = new UnflaggedErrors;
    info->err = errors;
    return errors;
}

void JpegFreeErrorManager(jpeg_error_mgr* errors) { delete static_cast<UnflaggedErrors*>(errors); }

void JpegCreateDecompress(jpeg_decompress_struct* info) {
    GuardedVoid(info, [=] { jpeg_CreateDecompress(info, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct)); });
    JpegErrors::Of(info).LimitScans(*info);
}

void JpegDestroyDecompress(jpeg_decompress_struct* info) { jpeg_destroy_decompress(info); }

void JpegSetStreamSource(jpeg_decompress_struct* info, TStream& stream) { Owner(info).source.Attach(*info, stream); }

void JpegSetFillInputBuffer(jpeg_decompress_struct* info, JpegFillHandler handler, void* context) {
    info->src->fill_input_buffer = handler;
    info->src->bytes_in_buffer = 0;
    Owner(info).fill_context = context;
}

void* JpegFillContext(j_decompress_ptr info) { return Owner(info).fill_context; }

void JpegSetSourceBuffer(jpeg_decompress_struct* info, const uint8_t* data, size_t count) {
    info->src->next_input_byte = data;
    info->src->bytes_in_buffer = count;
}

int JpegReadHeader(jpeg_decompress_struct* info, bool require_image) {
    return Guarded(info, [=] { return jpeg_read_header(info, require_image); });
}

void JpegCalcOutputDimensions(jpeg_decompress_struct* info) {
    info->out_color_space = JCS_EXT_BGR;
    GuardedVoid(info, [=] { jpeg_calc_output_dimensions(info); });
}

void JpegStartDecompress(jpeg_decompress_struct* info) {
    // Blue, green and red, as the image library keeps its pixels.
    info->out_color_space = JCS_EXT_BGR;
    GuardedVoid(info, [=] { jpeg_start_decompress(info); });
}

int JpegOutputWidth(const jpeg_decompress_struct* info) { return info->output_width; }
int JpegOutputHeight(const jpeg_decompress_struct* info) { return info->output_height; }
int JpegOutputComponents(const jpeg_decompress_struct* info) { return info->output_components; }
int JpegOutputScanline(const jpeg_decompress_struct* info) { return info->output_scanline; }

JSAMPARRAY JpegAllocSampleArray(jpeg_decompress_struct* info, int pool, int samples_per_row, int rows) {
    return Guarded(info, [=] {
        return (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), pool, samples_per_row, rows);
    });
}

int JpegReadScanlines(jpeg_decompress_struct* info, JSAMPARRAY rows, int count) {
    return Guarded(info, [=] { return static_cast<int>(jpeg_read_scanlines(info, rows, count)); });
}

void JpegFinishDecompress(jpeg_decompress_struct* info) {
    GuardedVoid(info, [=] { jpeg_finish_decompress(info); });
}

}  // namespace reelpost::image
