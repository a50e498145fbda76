#include "image/codecs/jpeg/jpeg_errors.h"

#include <jerror.h>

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

}  // namespace

JpegErrors::JpegErrors(std::atomic<bool>& aborting) : jpeg_error_mgr{}, Aborting(aborting) {
    jpeg_std_error(this);
    error_exit = JpegErrorExit;
    emit_message = JpegEmitMessage;
}

}  // namespace reelpost::image
