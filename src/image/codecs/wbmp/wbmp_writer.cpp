#include "image/codecs/common/codec_streams.h"
#include "image/codecs/common/row_progress.h"
#include "image/codecs/common/source_rows.h"
#include "image/codecs/wbmp/wbmp.h"
#include "image/core/pixels/bits.h"
#include "platform/base/byte_writer.h"

namespace reelpost::image {
namespace {

/// Seven bits a byte, the most significant first; every byte but the last has its high bit set.
void WriteMultiByteInt(ByteWriter& out, uint32_t value) {
    int shift = 0;
    while (shift < 28 && value >> (shift + 7) != 0) shift += 7;
    for (; shift > 0; shift -= 7) out.Write<uint8_t>(0x80 | ((value >> shift) & 0x7F));
    out.Write<uint8_t>(value & 0x7F);
}

}  // namespace

void WriteWBMPStream(TStream& stream, const TRasterBitmap& bitmap, TProgressRecord& progress) {
    if (bitmap.HasNoImage()) return progress.Abort();
    AbortOnShortWrite out(stream, *progress.Aborting);
    ByteWriter header;
    for (int value : {0, 0, bitmap.Width(), bitmap.Height()}) WriteMultiByteInt(header, value);
    out.WriteBytes(header.Data());

    // Ours is 1 for the lighter colour too.
    const BilevelImage image(bitmap);
    const size_t bytes = (size_t(bitmap.Width()) + 7) / 8;
    RowProgress rows(progress, bitmap.Height());
    Bytes row(bytes);
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::copy_n(image.Bits().RowPointer(y), bytes, row.data());
        FillBits(row.data(), bitmap.Width(), bytes * 8 - bitmap.Width(), false);
        out.WriteBytes(row);
        rows.Step();
    }
}

}  // namespace reelpost::image
