#include "image/codecs/jpeg/jpeg_errors.h"

#include <jerror.h>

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

/// Called before each step of reading, so a scan is refused as soon as it begins.
void WatchScans(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= JpegErrors::kMostScans) return;
    JpegErrors& errors = JpegErrors::Of(info);
    if (errors.AbortOnError) errors.Aborting = true;
    errors.MetTooManyScans = true;
    errors.Shield(
        [] { throw ERasterJpegException("Too many scans: more than " + std::to_string(JpegErrors::kMostScans)); });
}

}  // namespace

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
