#include "openjpeg_peer.h"

#include <openjpeg.h>

#include <bit>
#include <cstring>
#include <thread>

namespace reelpost::image::peer {
namespace {

/// A file read where it lies, or one being written.
struct Memory {
    ByteSpan readable;
    Bytes bytes;
    size_t position = 0;
};

opj_stream_t* MemoryStream(Memory& memory, bool input) {
    opj_stream_t* stream = opj_stream_create(1 << 20, input);
    opj_stream_set_user_data(stream, &memory, nullptr);
    opj_stream_set_user_data_length(stream, memory.readable.size());
    opj_stream_set_read_function(stream, [](void* buffer, OPJ_SIZE_T count, void* data) -> OPJ_SIZE_T {
        auto& memory = *static_cast<Memory*>(data);
        const size_t n = std::min(count, memory.readable.size() - memory.position);
        if (n == 0) return OPJ_SIZE_T(-1);
        std::memcpy(buffer, memory.readable.data() + memory.position, n);
        memory.position += n;
        return n;
    });
    opj_stream_set_write_function(stream, [](void* buffer, OPJ_SIZE_T count, void* data) -> OPJ_SIZE_T {
        auto& memory = *static_cast<Memory*>(data);
        if (memory.position + count > memory.bytes.size()) memory.bytes.resize(memory.position + count);
        std::memcpy(memory.bytes.data() + memory.position, buffer, count);
        memory.position += count;
        return count;
    });
    opj_stream_set_skip_function(stream, [](OPJ_OFF_T count, void* data) -> OPJ_OFF_T {
        auto& memory = *static_cast<Memory*>(data);
        memory.position += count;
        return count;
    });
    opj_stream_set_seek_function(stream, [](OPJ_OFF_T position, void* data) -> OPJ_BOOL {
        static_cast<Memory*>(data)->position = position;
        return true;
    });
    return stream;
}

int Cores() { return int(std::max(1u, std::thread::hardware_concurrency())); }

}  // namespace

void ReadJ2000(ByteSpan file, int band_rows, int bands) {
    Memory memory{file};
    opj_stream_t* stream = MemoryStream(memory, true);
    opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_JP2);
    opj_dparameters_t settings;
    opj_set_default_decoder_parameters(&settings);
    opj_setup_decoder(codec, &settings);
    opj_codec_set_threads(codec, Cores());
    opj_image_t* image = nullptr;
    bool decoded = opj_read_header(stream, codec, &image);
    if (decoded && band_rows == 0) {
        decoded = opj_decode(codec, stream, image);
    } else if (decoded) {
        const OPJ_UINT32 left = image->x0, right = image->x1, bottom = image->y1;
        for (OPJ_UINT32 top = image->y0; decoded && top < bottom && bands-- > 0; top += band_rows)
            decoded =
                opj_set_decode_area(codec, image, left, top, right, std::min<OPJ_UINT32>(bottom, top + band_rows)) &&
                opj_decode(codec, stream, image);
    }
    decoded = decoded && opj_end_decompress(codec, stream);
    opj_image_destroy(image);
    opj_destroy_codec(codec);
    opj_stream_destroy(stream);
    if (!decoded) throw std::runtime_error("OpenJPEG cannot decode the file");
}

Bytes WriteJ2000(const TRasterBitmap& bitmap, int tile, float ratio) {
    const int width = bitmap.Width(), height = bitmap.Height();
    opj_image_cmptparm_t parts[3]{};
    for (opj_image_cmptparm_t& part : parts) {
        part.dx = part.dy = 1;
        part.w = width;
        part.h = height;
        part.prec = 8;
    }
    opj_image_t* image = opj_image_create(3, parts, OPJ_CLRSPC_SRGB);
    image->x1 = width;
    image->y1 = height;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bitmap.RowPointer(y);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) image->comps[c].data[size_t(y) * width + x] = row[3 * x + 2 - c];
    }
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.tcp_numlayers = 1;
    settings.cp_disto_alloc = 1;
    settings.tcp_rates[0] = ratio;
    settings.numresolution = std::clamp<int>(std::bit_width(unsigned(std::min(width, height))), 1, 6);
    if (tile > 0) {
        settings.tile_size_on = OPJ_TRUE;
        settings.cp_tdx = settings.cp_tdy = tile;
    }
    Memory memory;
    opj_stream_t* stream = MemoryStream(memory, false);
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
    const bool set_up = opj_setup_encoder(codec, &settings, image);
    opj_codec_set_threads(codec, Cores());
    const bool encoded = set_up && opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                         opj_end_compress(codec, stream);
    opj_destroy_codec(codec);
    opj_stream_destroy(stream);
    opj_image_destroy(image);
    if (!encoded) throw std::runtime_error("OpenJPEG cannot encode the image");
    return std::move(memory.bytes);
}

}  // namespace reelpost::image::peer
