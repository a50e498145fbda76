#include "image/codecs/jpeg/jpeg_errors.h"

#include <jerror.h>

#include <algorithm>
#include <span>
#include <string>

#include "image/codecs/jpeg/jpeg.h"

namespace reelpost::image {
namespace {

static_assert(JWRN_TOO_MUCH_DATA == 123, "The library's message codes differ from those of the message table");

void JpegErrorExit(j_common_ptr info) {
    JpegErrors& errors = JpegErrors::Of(info);
    if (errors.AbortOnError) errors.Aborting = true;
    // The library can go on from having been given too few rows.
    if (errors.msg_code == JERR_TOO_LITTLE_DATA) return;
    errors.Shield([&] { throw ERasterJpegException(JpegMessageText(errors.msg_code)); });
}

void JpegEmitMessage(j_common_ptr info, int level) {
    if (level < 0) ++info->err->num_warnings;
}

int64_t Blocks(const jpeg_component_info& component) {
    return int64_t{component.width_in_blocks} * component.height_in_blocks;
}

/// The blocks that a scan of the library's present components passes over.
int64_t BlocksInScan(const jpeg_decompress_struct& info) {
    int64_t blocks = 0;
    for (int i = 0; i < info.comps_in_scan; ++i) blocks += Blocks(*info.cur_comp_info[i]);
    return blocks;
}

/// Called before each step of reading, so a scan is refused as soon as it begins.
void WatchScans(j_common_ptr common) {
    const auto& info = *reinterpret_cast<j_decompress_ptr>(common);
    JpegErrors& errors = JpegErrors::Of(common);
    if (info.input_scan_number > JpegErrors::kMostScans || errors.ScanWorkExceeded(info)) {
        if (errors.AbortOnError) errors.Aborting = true;
        errors.MetTooManyScans = true;
        errors.Shield([] { throw ERasterJpegException("Too many scans for the size of the picture"); });
    }
}

}  // namespace

int64_t JpegErrors::MostScanBlocks(const jpeg_decompress_struct& info) const {
    int64_t blocks = 0;
    for (int i = 0; i < info.num_components; ++i) blocks += Blocks(info.comp_info[i]);
    return FreeScanBlocks + kScansPerBlock * blocks;
}

bool JpegErrors::ScanWorkExceeded(const jpeg_decompress_struct& info) {
    if (info.input_scan_number == scan_counted_ || info.comps_in_scan == 0) return false;
    scan_counted_ = info.input_scan_number;
    scan_blocks_ += BlocksInScan(info);
    return scan_blocks_ > MostScanBlocks(info);
}

bool JpegErrors::DeclaredScanWorkExceeded(TStream& stream, const jpeg_decompress_struct& info, int rows) const {
    // The library decodes every scan before the first row, so the work of a few rows is that of all of them.
    const int64_t most_blocks = rows < 0 || info.image_height == 0 || JDIMENSION(rows) >= info.image_height
                                    ? MostScanBlocks(info)
                                    : MostScanBlocks(info) * rows / info.image_height;
    int scans = 0;
    int64_t blocks = 0;
    ForEachJpegScan(stream, [&](ByteSpan selectors) {
        ++scans;
        // A selector of no component in the frame is the library's error to find.
        for (const uint8_t selector : selectors) {
            const std::span<const jpeg_component_info> components(info.comp_info, info.num_components);
            const auto named = std::ranges::find(components, selector, &jpeg_component_info::component_id);
            if (named != components.end()) blocks += Blocks(*named);
        }
        return scans <= kMostScans && blocks <= most_blocks;
    });
    return scans > kMostScans || blocks > most_blocks;
}

JpegErrors::JpegErrors(std::atomic<bool>& aborting) : jpeg_error_mgr{}, Aborting(aborting) {
    jpeg_std_error(this);
    error_exit = JpegErrorExit;
    emit_message = JpegEmitMessage;
}

void JpegErrors::LimitScans(jpeg_decompress_struct& info) {
    scan_watch_.progress_monitor = WatchScans;
    info.progress = &scan_watch_;
}

}  // namespace reelpost::image
