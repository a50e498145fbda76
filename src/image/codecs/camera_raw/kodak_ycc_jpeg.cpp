#include "image/codecs/camera_raw/jpeg_bindings.h"
#include "image/codecs/camera_raw/raw_loaders.h"
#include "image/codecs/jpeg/jpeg.h"
#include "image/codecs/jpeg/jpeg_errors.h"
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

/// The file's JPEG from `start` with its pairs of bytes put back in order, as the scans are counted from it.
class UnswappedStream final : public TStream {
public:
    UnswappedStream(TStream& file, int64_t start) : file_(file), start_(start) {}

    size_t Read(void* buffer, size_t count) override {
        // From the start of the pair that the position falls in.
        const int64_t pair = position_ & ~int64_t{1};
        Bytes bytes(count + 2);
        file_.SetPosition(start_ + pair);
        const size_t read = file_.Read(bytes.data(), bytes.size()) & ~size_t{1};
        for (size_t i = 0; i < read; i += 2) std::swap(bytes[i], bytes[i + 1]);
        const size_t skipped = size_t(position_ - pair), given = std::min(count, read - std::min(read, skipped));
        std::copy_n(bytes.begin() + skipped, given, static_cast<uint8_t*>(buffer));
        position_ += int64_t(given);
        return given;
    }
    size_t Write(const void*, size_t) override { return 0; }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        return position_ = SeekTarget(offset, origin, position_, Size());
    }
    int64_t Size() override { return std::max<int64_t>(0, file_.Size() - start_) & ~int64_t{1}; }

private:
    TStream& file_;
    const int64_t start_;
    int64_t position_ = 0;
};

/// Counted before the library holds the picture's coefficients, as it decodes every scan before the first row.
bool HasTooManyScans(TRawDecoderState& s, int64_t start, const jpeg_decompress_struct& info) {
    if (!info.progressive_mode && info.comps_in_scan == info.num_components) return false;
    const PositionRestorer restorer(*s.stream);
    UnswappedStream jpeg(*s.stream, start);
    return JpegErrors::DeclaredScanWorkExceeded(jpeg, info);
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
        const int64_t start = s.stream->Position();
        JpegReadHeader(info, true);
        // Before the library allocates for the size that the JPEG declares.
        if (int64_t{info->image_width} != s.width || int64_t{info->image_height} * 2 != s.height)
            throw Exception(": incorrect JPEG dimensions");
        if (HasTooManyScans(s, start, *info)) {
            s.damaged = true;
            return;
        }
        JpegStartDecompress(info);
    } catch (const ERasterJpegException&) {
        s.damaged = true;
        return;
    }
    const int height = JpegOutputHeight(info);
    if (JpegOutputComponents(info) != 3) throw Exception(": incorrect JPEG dimensions");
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
