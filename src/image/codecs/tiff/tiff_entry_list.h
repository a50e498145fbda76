#pragma once

#include "image/codecs/tiff/tiff_directory.h"
#include "platform/base/byte_writer.h"

namespace reelpost::image {

struct TIFFRational {
    int32_t Numerator, Denominator;
};

/// In millionths, or as finely as 32 bits allow.
TIFFRational FloatToRational(double value);

void WriteTIFFEntry(ByteWriter& out, const TTIFFEntry& entry);

/// The stream's position as an offset. Throws `EWriteError` beyond the 4 GB that a file can address.
uint32_t TIFFOffsetOf(TStream& stream);

/// Collects a little-endian directory. Values that do not fit in their entry go to the stream at once.
class TIFFEntryList {
public:
    explicit TIFFEntryList(TStream& stream) : stream_(stream) {}

    TStream& Stream() const { return stream_; }
    /// Pads the stream to an even position and answers that.
    uint32_t AlignTIFFStream();

    /// Pads `values` to a whole number of the type's size.
    void Add(uint16_t tag, TTIFFFieldType type, ByteSpan values);
    void AddUnlessEmpty(uint16_t tag, TTIFFFieldType type, ByteSpan values);
    void AddTIFFShort(uint16_t tag, uint16_t value) { AddTIFFShorts(tag, {&value, 1}); }
    void AddTIFFShorts(uint16_t tag, std::span<const uint16_t> values);
    void AddTIFFLong(uint16_t tag, uint32_t value) { AddTIFFLongs(tag, {&value, 1}); }
    void AddTIFFLongs(uint16_t tag, std::span<const uint32_t> values);
    void AddTIFFRational(uint16_t tag, TIFFRational value) { AddTIFFRationals(tag, {&value, 1}); }
    void AddTIFFRationals(uint16_t tag, std::span<const TIFFRational> values, TTIFFFieldType type = ttRational);
    /// These add nothing for an empty text.
    void AddTIFFAscii(uint16_t tag, const std::string& text);
    void AddTIFFWideText(uint16_t tag, std::u16string_view text);
    /// At most four characters, without a terminator.
    void AddTIFFAsciiInline(uint16_t tag, std::string_view text);

    /// Answers the directory's offset.
    uint32_t WriteDirectory(uint32_t next_directory = 0);

private:
    TStream& stream_;
    std::vector<TTIFFEntry> entries_;
};

}  // namespace reelpost::image
