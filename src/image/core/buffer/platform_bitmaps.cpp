#include "image/core/buffer/platform_bitmaps.h"

#include <array>

#include "image/core/pixels/row_bit_depth.h"

namespace reelpost::image {

TBitmap CloneTBitmap(const TBitmap& source) { return source.Empty() ? TBitmap(1, 1, source.PixelFormat()) : source; }

void CopyTBitmap(const TBitmap& source, TBitmap& target) { target = CloneTBitmap(source); }

void ConvertTBitmap1To24(const TBitmap& source, TBitmap& target, const ProgressCallback& progress) {
    if (source.PixelFormat() != pf1bit) throw EInvalidOperation("The source must be a 1-bit bitmap");
    TBitmap colors(source.Width(), source.Height(), pf24bit);
    StepProgress steps(progress, source.Height());
    for (int y = 0; y < source.Height(); ++y) {
        ConvertRowBitDepth(source.ScanLine(y), colors.ScanLine(y), 1, 24, source.Width(), std::array{kBlack, kWhite});
        steps.Report(y + 1);
    }
    target = std::move(colors);
}

}  // namespace reelpost::image
