#pragma once

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "image/core/progress.h"
#include "platform/base/stream.h"

namespace reelpost::image {

struct TRawDecoderState;

/// A node of a Huffman tree: a leaf when it has no first child.
struct HuffmanNode {
    uint16_t child[2]{};
    int leaf = 0;
};
constexpr size_t kHuffmanPoolSize = 2048;

using RawLoader = void (*)(TRawDecoderState&);

/// Maker and model texts are stored in 64 bytes with a terminating zero.
constexpr size_t kRawTextSize = 64;
constexpr uint16_t kIntel = 0x4949;
constexpr uint16_t kMotorola = 0x4D4D;

/// Everything one decode knows about its file. It is a value of the reader and of the probe; the working image is
/// the only large allocation.
struct TRawDecoderState {
    // The working image: image_height x image_width pixels of four 16-bit channels, rows top-down.
    std::vector<std::array<uint16_t, 4>> image;
    TStream* stream = nullptr;
    uint16_t byte_order = kIntel;
    std::string make, model, model2;
    int data_offset = 0;
    int curve_offset = 0, curve_length = 0;
    int tiff_compression = 0, tiff_photometric = 0;
    int raw_height = 0, raw_width = 0;
    int top_margin = 0, left_margin = 0;
    int height = 0, width = 0;
    int colors = 3;
    int black = 0;
    int white_level = 0x4000;
    int image_height = 0, image_width = 0;
    int half_size = 0;
    bool is_canon = false, is_cmy = false, foveon_sensor = false, use_matrix = false;
    int border = 0;
    int pixel_aspect_x = 1, pixel_aspect_y = 1;
    bool skip_stuffed_zero = false;
    uint32_t cfa_pattern = 0;
    std::array<std::array<uint16_t, 8>, 8> white_block{};
    RawLoader loader = nullptr;
    float gamma = 0.6f, brightness = 1, red_scale = 1, blue_scale = 1;
    bool four_color_rgb = false, quick_interpolation = true;
    bool auto_white_balance = false, camera_white_balance = false;
    float camera_red_multiplier = 0, camera_blue_multiplier = 0;
    std::array<float, 4> channel_multipliers{1, 1, 1, 1};
    std::array<std::array<float, 4>, 3> camera_matrix{};
    std::array<int, 8192> histogram{};
    std::array<uint32_t, 128> sony_pad{};
    int sony_index = 0;
    uint32_t bit_buffer = 0;
    int bit_count = 0;
    /// Bytes that the bit reader took from beyond the end of the file.
    int bits_past_end = 0;
    // The Huffman trees of the entropy-coded loaders.
    std::array<HuffmanNode, kHuffmanPoolSize> node_pool{};
    size_t next_free_node = 0;
    int leaf_counter = 0;
    /// What the JPEG library reads next, for the loaders that decode through it.
    std::array<uint8_t, 4096> jpeg_buffer{};
    bool fuji_rotated = false;
    /// The sensor column of the top corner of the turned layout.
    int fuji_layout_corner = 0;
    /// The set of Canon compressed tables that the file names.
    int canon_table = 0;
    TProgressRecord progress;
    /// The sensor data ran out before the loader had all it needed, or made no sense.
    bool damaged = false;
    /// Reads of single values that found the end of the stream.
    int short_reads = 0;
    /// The directory entries and records that reading the file's structure may still take. Each takes bytes of the
    /// file's own, so a structure that names the same directories again and again runs out.
    int64_t entries_left = 0;
    bool TakeEntry() { return entries_left-- > 0; }

    // Reads in the file's byte order. Past the end of the stream they give 0.
    uint32_t Read8();
    uint32_t Read16();
    uint32_t Read32();
    /// Reads `count` bytes; what the stream lacks becomes 0 and marks the data as damaged.
    void ReadData(void* buffer, size_t count);
    /// Reads a text field of exactly 64 bytes.
    std::string ReadText();
    void Seek(int64_t position);
    int64_t Position() { return stream->Position(); }
    int64_t FileSize() { return stream->Size(); }

    /// The colour of sensor site (row, col).
    int FilterColor(int row, int col) const { return cfa_pattern >> ((((row << 1) & 14) + (col & 1)) << 1) & 3; }
    /// Stores a sample of sensor site (row, col) where the image keeps that colour.
    void PutSample(int row, int col, int value) {
        image[static_cast<size_t>(row >> half_size) * image_width + (col >> half_size)][FilterColor(row, col)] =
            static_cast<uint16_t>(value);
    }
};

/// Thrown by a row read that finds the end of the file: rows after it could only be zeros, and a file that claims
/// millions of rows would take that long to say so.
struct SensorDataEnded {};

/// Reports the rows that a loader has read, as the first half of the decode.
class LoaderProgress {
public:
    LoaderProgress(TRawDecoderState& state, int rows) : state_(state) {
        state.progress.PercentPerStep = rows > 0 ? 100.0 / rows / 2 : 0;
    }
    void Row(int row) const { state_.progress.Report(Trunc(row * state_.progress.PercentPerStep)); }

private:
    TRawDecoderState& state_;
};

}  // namespace reelpost::image
