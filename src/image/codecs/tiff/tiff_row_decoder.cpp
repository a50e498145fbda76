#include "image/codecs/tiff/tiff_row_decoder.h"

#include "image/codecs/tiff/code_bits.h"
#include "image/codecs/tiff/fax.h"
#include "image/codecs/tiff/pack_bits.h"
#include "image/codecs/zlib/z_streams.h"
#include "platform/base/file_stream.h"

#include <unistd.h>

#include <cerrno>
#include <typeinfo>

namespace reelpost::image {
namespace {

/// A run of the file, with a position of its own and the most significant bit first.
class BlockStream final : public TStream {
public:
    BlockStream(const TTIFFVars& page, size_t block, uint64_t size)
        : file_(page.File),
          start_(page.BlockOffsets[block]),
          size_(std::min(size, file_.BytesFrom(start_))),
          reversed_(page.FillOrder == kTIFFLowBitFirst) {}

    size_t Read(void* buffer, size_t count) override {
        if (position_ >= size_) return 0;
        count = std::min<uint64_t>(count, size_ - position_);
        const uint64_t at = file_.Base + start_ + position_;
        if (ReadsTIFFBlocksConcurrently(file_)) {
            count = ReadFileAt(static_cast<const TFileStream&>(*file_.Stream).Handle(), at, buffer, count);
        } else {
            file_.Stream->SetPosition(at);
            count = file_.Stream->Read(buffer, count);
        }
        if (reversed_) ReverseBitsOfBytes({static_cast<uint8_t*>(buffer), count});
        position_ += count;
        return count;
    }
    size_t Write(const void*, size_t) override { return 0; }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        return position_ = SeekTarget(offset, origin, position_, size_);
    }

private:
    /// As a file stream reads, without moving its position.
    static size_t ReadFileAt(int handle, uint64_t at, void* buffer, size_t count) {
        size_t done = 0;
        while (done < count) {
            const ssize_t read = ::pread(handle, static_cast<char*>(buffer) + done, count - done, at + done);
            if (read < 0 && errno == EINTR) continue;
            if (read <= 0) break;
            done += read;
        }
        return done;
    }

    const TIFFFile& file_;
    uint64_t start_, size_, position_ = 0;
    bool reversed_;
};

/// Uncompressed and deflated blocks are often the whole image, so they are not held in memory.
class StreamedRows final : public TStripDecoder {
public:
    StreamedRows(const BlockStream& block, bool deflated) : block_(block) {
        if (deflated) inflater_.emplace(block_);
    }
    bool ReadRow(std::span<uint8_t> row) override {
        return (inflater_ ? inflater_->Read(row.data(), row.size()) : block_.Read(row.data(), row.size())) ==
               row.size();
    }

private:
    BlockStream block_;
    std::optional<TZDecompressionStream> inflater_;
};

bool IsDeflate(TIFFCoding coding) { return coding == TIFFCoding::Deflate || coding == TIFFCoding::AdobeDeflate; }
bool UsesPredictor(const TTIFFVars& page) {
    return page.Predictor > 1 && (page.Compression == TIFFCoding::LZW || IsDeflate(page.Compression));
}

FaxCoding FaxCodingOf(const TTIFFVars& page) {
    if (page.Compression == TIFFCoding::ModifiedHuffman) return FaxCoding::ModifiedHuffman;
    if (page.Compression == TIFFCoding::Group4)
        return page.T4Options & 4 ? FaxCoding::Group3TwoDimensional : FaxCoding::Group4;
    return page.T4Options & 1 ? FaxCoding::Group3TwoDimensional : FaxCoding::Group3OneDimensional;
}

size_t RowSamples(const TTIFFVars& page, int width) {
    // Two pixels of YCbCr share their colour samples.
    if (page.Photometric == TIFFColors::YCbCr) return (width + size_t{1}) / 2 * 4;
    return size_t(width) * (page.IsPlanar() ? 1 : page.SamplesPerPixel);
}

template <typename Sample>
void UndoTIFFPredictor(Sample* row, size_t count, size_t stride) {
    if (stride == 3) {
        // The usual case keeps its sums in registers.
        Sample first = 0, second = 0, third = 0;
        for (Sample* end = row + count; row < end; row += 3) {
            row[0] = first += row[0];
            row[1] = second += row[1];
            row[2] = third += row[2];
        }
        return;
    }
    for (size_t i = stride; i < count; ++i) row[i] += row[i - stride];
}

}  // namespace

bool ReadsTIFFBlocksConcurrently(const TIFFFile& file) {
    // A stream of another kind, a file's among them, may keep more than a position.
    return typeid(*file.Stream) == typeid(TFileStream);
}

bool CanDecodeTIFFRows(const TTIFFVars& page) {
    if (UsesPredictor(page)) {
        return page.Predictor == kTIFFHorizontalPredictor && page.BitsPerSample % 8 == 0 &&
               page.Photometric != TIFFColors::YCbCr;
    }
    if (IsFax(page.Compression)) return page.Has(1, 1);
    return page.Compression == TIFFCoding::None || page.Compression == TIFFCoding::LZW ||
           page.Compression == TIFFCoding::PackBits || IsDeflate(page.Compression);
}

uint64_t TIFFBlockSize(const TTIFFVars& page, size_t block) {
    const uint64_t stated = block < page.BlockByteCounts.size() ? page.BlockByteCounts[block] : 0;
    const uint64_t available = page.File.BytesFrom(page.BlockOffsets[block]);
    return stated != 0 ? std::min(stated, available) : available;
}

size_t TIFFRowBytes(const TTIFFVars& page, int width) { return (RowSamples(page, width) * page.BitsPerSample + 7) / 8; }

uint64_t TIFFBlockReach(const TTIFFVars& page, size_t block, TSize size) {
    const uint64_t stored = TIFFBlockSize(page, block), raw = uint64_t{TIFFRowBytes(page, size.Width)} * size.Height;
    uint64_t reach = stored;
    if (page.Compression == TIFFCoding::None) {
        // Some writers state too small a size for whole-byte samples.
        if (page.BitsPerSample >= 8) reach = raw;
    } else if (!IsDeflate(page.Compression) && !IsJpeg(page.Compression)) {
        // No coding expands rows by more than this, so that a false size cannot have the file read once for each
        // block.
        reach = std::min(stored, 16 * raw + 1024 * (size.Height + uint64_t{1}));
    }
    return std::min(reach, page.File.BytesFrom(page.BlockOffsets[block]));
}

uint64_t MostTIFFRowBytes(const TTIFFVars& page, uint64_t stored, int width) {
    // A fax row may be a single bit, or a byte where each row starts on one, and it codes a row of any width so
    // cheaply that a bit is taken to hold no more than the widest common page, B4 at 200 pixels an inch.
    constexpr uint64_t kMostFaxPixelsPerBit = 2048;
    const uint64_t row = TIFFRowBytes(page, width);
    switch (page.Compression) {
        case TIFFCoding::None: return stored;
        // A header byte and a byte that it repeats 128 times.
        case TIFFCoding::PackBits: return stored * 64;
        // A table of strings each a byte longer than the one before: 7.4 MB from 5.4 kB of codes.
        case TIFFCoding::LZW: return stored * 1400;
        case TIFFCoding::AdobeDeflate:
        case TIFFCoding::Deflate: return stored * 1032;
        case TIFFCoding::OldJPEG:
        case TIFFCoding::JPEG: return stored * 8 * kMostTIFFJpegPixelsPerBit * std::max(page.SamplesPerPixel, 1);
        case TIFFCoding::ModifiedHuffman: return stored * std::min(row, kMostFaxPixelsPerBit);
        case TIFFCoding::Group3:
        case TIFFCoding::Group4: return stored * 8 * std::min(row, kMostFaxPixelsPerBit / 8);
    }
    return 0;
}

TIFFRowDecoder::TIFFRowDecoder(const TTIFFVars& page, size_t block, TSize size, TTIFFLZWDecompressor lzw, Bytes& packed)
    : page_(page),
      stride_(page.IsPlanar() ? 1 : page.SamplesPerPixel),
      samples_(RowSamples(page, size.Width)),
      row_(TIFFRowBytes(page, size.Width)) {
    decoder_ = OpenDecoder(block, size, lzw, packed);
}

std::unique_ptr<TStripDecoder> TIFFRowDecoder::OpenDecoder(size_t block, TSize size, TTIFFLZWDecompressor lzw,
                                                           Bytes& packed) {
    const uint64_t reach = TIFFBlockReach(page_, block, size);
    if (IsDeflate(page_.Compression) || page_.Compression == TIFFCoding::None)
        return std::make_unique<StreamedRows>(BlockStream(page_, block, reach), IsDeflate(page_.Compression));

    BlockStream stream(page_, block, reach);
    packed.resize(stream.Remaining());
    stream.ReadBuffer(packed.data(), packed.size());
    if (!packed.empty()) read_end_ = page_.File.Base + page_.BlockOffsets[block] + packed.size();
    if (page_.Compression == TIFFCoding::LZW) return lzw(packed);
    if (page_.Compression == TIFFCoding::PackBits) return MakePackBitsDecoder(packed);
    return MakeFaxDecoder(packed, FaxCodingOf(page_), size.Width);
}

std::span<uint8_t> TIFFRowDecoder::DecodeTIFFRow() {
    if (!decoder_->ReadRow(row_)) throw EReadError("Damaged TIFF data");
    if (page_.BitsPerSample == 16) {
        auto* words = reinterpret_cast<uint16_t*>(row_.data());
        if (page_.File.Order != std::endian::native) std::transform(words, words + samples_, words, ByteSwap16);
        if (UsesPredictor(page_)) UndoTIFFPredictor(words, samples_, stride_);
    } else if (page_.BitsPerSample == 8) {
        if (UsesPredictor(page_)) UndoTIFFPredictor(row_.data(), samples_, stride_);
    } else if (page_.BitsPerSample > 1) {
        ExpandSamples();
        return expanded_;
    }
    return row_;
}

void TIFFRowDecoder::ExpandSamples() {
    expanded_.resize(samples_);
    CodeReader in(row_);
    for (uint8_t& sample : expanded_) sample = in.Read(page_.BitsPerSample);
}

}  // namespace reelpost::image
