#pragma once

#include <atomic>
#include <cstdio>
#include <iterator>

// It needs the declarations of <cstdio>.
#include <jpeglib.h>

#include "image/codecs/common/callback_trap.h"
#include "image/codecs/jpeg/jpeg.h"

namespace reelpost::image {

const char* JpegMessageText(int code);

/// The error manager of one compressor or decompressor. It counts warnings in `num_warnings` and prints nothing.
/// Every call into the library goes through `Run`, where a fatal error sets the flag and throws `ERasterJpegException`.
class JpegErrors : public jpeg_error_mgr, public CallbackTrap {
public:
    explicit JpegErrors(std::atomic<bool>& aborting);

    template <typename Info>
    static JpegErrors& Of(Info* info) {
        return static_cast<JpegErrors&>(*info->err);
    }

    /// Makes a decompressor refuse, as a fatal error, a file of more than `kMostScans` scans, or of scans that pass
    /// over more blocks than the picture's size allows. Call it once the decompressor is created, with this as its
    /// error manager.
    void LimitScans(jpeg_decompress_struct& info);
    /// Counts a scan that has just begun; answers whether the scans so far passed over too many blocks.
    bool ScanWorkExceeded(const jpeg_decompress_struct& info);
    /// Whether the scans that `stream` holds from its position are more than `kMostScans`, or pass over more blocks
    /// than the picture's size allows, or than its first `rows` allow where the caller takes no more. It needs only
    /// the frame header read, so it can answer before the library allocates anything of the picture's size; restores
    /// the stream's position.
    bool DeclaredScanWorkExceeded(TStream& stream, const jpeg_decompress_struct& info, int rows = -1) const;

    static constexpr int kMostScans = kMostJpegScans;
    /// A small picture may take all the scans there are.
    static constexpr int64_t kScansPerBlock = kMostJpegScanPasses;
    static constexpr int64_t kFreeScanBlocks = 8 << 20;
    /// The blocks that the scans may pass over whatever the picture's size: none for a picture that is a part of a
    /// larger one, whose parts would otherwise each have them.
    int64_t FreeScanBlocks = kFreeScanBlocks;
    /// Set where the library refused a scan beyond them.
    bool MetTooManyScans = false;

    std::atomic<bool>& Aborting;
    /// Without it an error only throws.
    bool AbortOnError = true;

private:
    /// The most blocks that all scans together may pass over.
    int64_t MostScanBlocks(const jpeg_decompress_struct& info) const;

    jpeg_progress_mgr scan_watch_{};
    int scan_counted_ = 0;
    int64_t scan_blocks_ = 0;
};

}  // namespace reelpost::image
