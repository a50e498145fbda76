#include "movie/media/jpeg_baseline.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include <jpeglib.h>

namespace reelpost::movie {

namespace {

/// Pictures beyond it are refused before anything of their size is allocated.
constexpr int64_t kMostPixels = 178'956'970;
/// Every block of the most finely sampled component takes a bit at least, in its first scan.
constexpr int64_t kMostPixelsPerByte = 8 * 64;
/// Each scan passes over every block of its components however few bytes it takes. Real pictures have a few dozen
/// scans, which pass over each block five to eight times; a small picture may take all the scans there are.
constexpr int kMostScans = 256;
constexpr int64_t kScansPerBlock = 16;
constexpr int64_t kFreeScanBlocks = 8 << 20;

/// Turns libjpeg's fatal errors into a jump back to the call that started the work.
struct ErrorManager : jpeg_error_mgr {
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

/// Takes plain characters: the jump passes over the destructors of anything made on the way.
[[noreturn]] void ExitWithMessage(j_common_ptr info, const char* message) {
    auto* errors = static_cast<ErrorManager*>(info->err);
    std::strncpy(errors->message, message, sizeof errors->message - 1);
    std::longjmp(errors->jump, 1);
}

void ExitWithError(j_common_ptr info) {
    auto* errors = static_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

int64_t Blocks(const jpeg_component_info& component) {
    return int64_t{component.width_in_blocks} * component.height_in_blocks;
}

constexpr const char* kTooManyScans = "too many scans for the size of the picture";

/// The most blocks that all scans together may pass over.
int64_t MostScanBlocks(const jpeg_decompress_struct& info) {
    int64_t in_picture = 0;
    for (int i = 0; i < info.num_components; ++i) in_picture += Blocks(info.comp_info[i]);
    return kFreeScanBlocks + kScansPerBlock * in_picture;
}

/// Counts the blocks that each scan passes over as it begins, and ends the work where they pass the picture's share.
/// It sees the scans that the library finds, where the count before decoding may have missed some.
struct ScanWatch : jpeg_progress_mgr {
    static void Monitor(j_common_ptr common) {
        auto& info = *reinterpret_cast<j_decompress_ptr>(common);
        auto& self = *static_cast<ScanWatch*>(info.progress);
        if (info.input_scan_number == self.counted || info.comps_in_scan == 0) return;
        self.counted = info.input_scan_number;
        for (int i = 0; i < info.comps_in_scan; ++i) self.blocks += Blocks(*info.cur_comp_info[i]);
        if (self.counted > kMostScans || self.blocks > MostScanBlocks(info)) ExitWithMessage(common, kTooManyScans);
    }

    ScanWatch() : jpeg_progress_mgr{} { progress_monitor = Monitor; }
    int counted = 0;
    int64_t blocks = 0;
};

void Silent(j_common_ptr, int) {}

/// A decompressor over data in memory, freed however it ends.
struct Decompressor {
    Decompressor() {
        info.err = jpeg_std_error(&errors);
        errors.error_exit = ExitWithError;
        errors.emit_message = Silent;
        jpeg_create_decompress(&info);
        info.progress = &scans;
    }
    ~Decompressor() { jpeg_destroy_decompress(&info); }
    Decompressor(const Decompressor&) = delete;

    jpeg_decompress_struct info{};
    ErrorManager errors;
    ScanWatch scans;
};

[[noreturn]] void Fail(const ErrorManager& errors) { throw EJPEGError(std::string("JPEG data: ") + errors.message); }

void CheckColors(const jpeg_decompress_struct& info) {
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        throw EJPEGError("CMYK JPEG pictures cannot be placed in a movie");
}

/// Before the picture is decoded, which holds it whole.
void CheckSize(const jpeg_decompress_struct& info, size_t bytes) {
    const int64_t pixels = int64_t{info.image_width} * info.image_height;
    const std::string size = std::to_string(info.image_width) + " x " + std::to_string(info.image_height);
    if (pixels > kMostPixels) throw EJPEGError("JPEG data: too large (" + size + " pixels)");
    if (pixels > int64_t(bytes) * kMostPixelsPerByte)
        throw EJPEGError("JPEG data: too few bytes for a picture of " + size + " pixels");
}

constexpr bool HasLength(uint8_t code) { return (code >= 0xC0 && code <= 0xCF) || (code >= 0xDA && code <= 0xFE); }

/// The blocks that the scans up to the end marker pass over, counted from their headers before the library holds the
/// picture's coefficients: it decodes every scan before it gives any of them.
void CheckScans(const jpeg_decompress_struct& info, ByteSpan data) {
    const std::span<const jpeg_component_info> components(info.comp_info, info.num_components);
    const int64_t most_blocks = MostScanBlocks(info);
    int scans = 0;
    int64_t blocks = 0;
    for (size_t at = 0; at + 1 < data.size() && scans <= kMostScans && blocks <= most_blocks;) {
        const uint8_t code = data[at + 1];
        if (data[at] != 0xFF || !HasLength(code)) {
            if (data[at] == 0xFF && code == 0xD9) break;
            ++at;
            continue;
        }
        if (at + 4 > data.size()) break;
        const size_t length = std::max(size_t{data[at + 2]} << 8 | data[at + 3], size_t{2});
        const ByteSpan body = data.subspan(at + 4, std::min(length - 2, data.size() - at - 4));
        at += 2 + length;
        if (code != 0xDA) continue;
        ++scans;
        // The number of components, then a selector and a choice of tables for each.
        for (size_t i = 0; !body.empty() && i < body[0] && 2 + 2 * i <= body.size(); ++i) {
            const auto named = std::ranges::find(components, body[1 + 2 * i], &jpeg_component_info::component_id);
            if (named != components.end()) blocks += Blocks(*named);
        }
    }
    if (scans > kMostScans || blocks > most_blocks) throw EJPEGError(std::string("JPEG data: ") + kTooManyScans);
}

}  // namespace

JpegDescription DescribeJpeg(ByteSpan data) {
    Decompressor jpeg;
    if (setjmp(jpeg.errors.jump)) Fail(jpeg.errors);
    jpeg_mem_src(&jpeg.info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&jpeg.info, TRUE);
    CheckColors(jpeg.info);
    return {static_cast<int>(jpeg.info.image_width), static_cast<int>(jpeg.info.image_height),
            jpeg.info.progressive_mode != 0};
}

Bytes ToBaseline(ByteSpan data) {
    Decompressor jpeg;
    jpeg_compress_struct out{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool compressing = false;
    if (setjmp(jpeg.errors.jump)) {
        if (compressing) jpeg_destroy_compress(&out);
        std::free(buffer);
        Fail(jpeg.errors);
    }
    jpeg_mem_src(&jpeg.info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&jpeg.info, TRUE);
    CheckColors(jpeg.info);
    CheckSize(jpeg.info, data.size());
    CheckScans(jpeg.info, data);
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&jpeg.info);
    out.err = &jpeg.errors;
    jpeg_create_compress(&out);
    compressing = true;
    jpeg_copy_critical_parameters(&jpeg.info, &out);
    // Huffman tables fitted to the picture are still baseline, and smaller.
    out.optimize_coding = TRUE;
    jpeg_mem_dest(&out, &buffer, &size);
    jpeg_write_coefficients(&out, coefficients);
    jpeg_finish_compress(&out);
    jpeg_finish_decompress(&jpeg.info);
    Bytes result(buffer, buffer + size);
    jpeg_destroy_compress(&out);
    std::free(buffer);
    return result;
}

}  // namespace reelpost::movie
