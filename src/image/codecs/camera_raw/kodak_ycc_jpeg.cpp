#include "image/codecs/camera_raw/jpeg_bindings.h"
#include "image/codecs/camera_raw/raw_loaders.h"
#include "image/codecs/jpeg/jpeg.h"
#include "platform/base/scope_exit.h"

namespace reelpost::image {
namespace {

constexpr uint8_t kEndOfImage[] = {0xFF, 0xD9};

/// The file stores the JPEG with the bytes of every pair swapped.
boolean FillSwapped(j_decompress_ptr info) {
    auto& s = *static_cast<TRawDecoderState*>(JpegFillContext(info));
    size_t count = s.stream->Read(s.jpeg_buffer.data(), s.jpeg_buffer.size());
    if (count == 0) {
        // The data ended before the picture did.
        s.damaged = true;
        JpegSetSourceBuffer(info, kEndOfImage, sizeof kEndOfImage);
        return TRUE;
    }
    count &= ~size_t{1};
    for (size_t i = 0; i + 1 < count; i += 2) std::swap(s.jpeg_buffer[i], s.jpeg_buffer[i + 1]);
    JpegSetSourceBuffer(info, s.jpeg_buffer.data(), count);
    return TRUE;
}

}  // namespace

void KodakYccJpegLoadRaw(TRawDecoderState& s) {
    jpeg_decompress_struct* info = JpegNewDecompress();
    jpeg_error_mgr* errors = JpegNewErrorManager(info);
    const ScopeExit release([&] {
        JpegDestroyDecompress(info);
        JpegFreeDecompress(info);
        JpegFreeErrorManager(errors);
    });
    try {
        JpegCreateDecompress(info);
        JpegSetStreamSource(info, *s.stream);
        JpegSetFillInputBuffer(info, FillSwapped, &s);
        JpegReadHeader(info, true);
        // The JPEG must be the sensor's size before the library sets up for the size that it declares. Of the
        // camera's size, its scans cost little, and the library's count of them refuses too many.
        JpegCalcOutputDimensions(info);
        if (JpegOutputWidth(info) != s.width || JpegOutputHeight(info) * 2 != s.height ||
            JpegOutputComponents(info) != 3)
            throw Exception(": incorrect JPEG dimensions");
        JpegStartDecompress(info);
    } catch (const ERasterJpegException&) {
        s.damaged = true;
        return;
    }
    const int height = JpegOutputHeight(info);
    try {
        JSAMPARRAY rows = JpegAllocSampleArray(info, JPOOL_IMAGE, s.width * 3, 1);
        const LoaderProgress progress(s, height);
        while (JpegOutputScanline(info) < height) {
            const int line = JpegOutputScanline(info);
            progress.Row(line);
            if (JpegReadScanlines(info, rows, 1) != 1) break;
            const uint8_t* p = rows[0];
            for (int c = 0; c + 1 < s.width; c += 2) {
                const uint8_t* left = p + 3 * c;
                const uint8_t* right = left + 3;
                s.PutSample(2 * line, c, left[1] << 6);
                s.PutSample(2 * line + 1, c + 1, right[1] << 6);
                s.PutSample(2 * line, c + 1, (left[0] + right[0]) << 5);
                s.PutSample(2 * line + 1, c, (left[2] + right[2]) << 5);
            }
        }
        JpegFinishDecompress(info);
    } catch (const ERasterJpegException&) {
        s.damaged = true;
    }
}

}  // namespace reelpost::image
