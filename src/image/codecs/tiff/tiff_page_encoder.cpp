#include "image/codecs/tiff/tiff_page_encoder.h"

#include "image/codecs/jpeg/jpeg.h"
#include "image/codecs/tiff/fax.h"
#include "image/codecs/tiff/pack_bits.h"
#include "image/codecs/zlib/z_streams.h"

namespace reelpost::image {
namespace {

constexpr int64_t kStripSize = 512 * 1024;

class PlainEncoder final : public TStripEncoder {
public:
    explicit PlainEncoder(TStream& stream) : stream_(stream) {}
    void WriteRow(ByteSpan row) override { stream_.WriteBytes(row); }
    void Finish() override {}

private:
    TStream& stream_;
};

class DeflateEncoder final : public TStripEncoder {
public:
    DeflateEncoder(TStream& stream, int effort)
        : deflater_(stream, TZCompressionLevel(zcFastest + std::clamp(effort, 0, 2))) {}
    void WriteRow(ByteSpan row) override { deflater_.WriteBytes(row); }
    void Finish() override { deflater_.Finish(); }

private:
    TZCompressionStream deflater_;
};

std::unique_ptr<TStripEncoder> MakeEncoder(TStream& stream, const TIFFSource& source, const TTIFFParams& params) {
    const auto fax = [&](FaxCoding coding) {
        return MakeFaxEncoder(stream, coding, source.Image().Width(), params.TIFFFillOrder == kTIFFLowBitFirst);
    };
    switch (source.Vars().Compression) {
        case TIFFCoding::ModifiedHuffman: return fax(FaxCoding::ModifiedHuffman);
        case TIFFCoding::Group3:
            return fax(source.Vars().TwoDimensional ? FaxCoding::Group3TwoDimensional
                                                    : FaxCoding::Group3OneDimensional);
        case TIFFCoding::Group4: return fax(FaxCoding::Group4);
        case TIFFCoding::LZW: return source.Vars().LZWCompressor(stream);
        case TIFFCoding::PackBits: return MakePackBitsEncoder(stream);
        case TIFFCoding::Deflate: return std::make_unique<DeflateEncoder>(stream, params.TIFFZIPCompression);
        default: return std::make_unique<PlainEncoder>(stream);
    }
}

struct Strips {
    void Add(uint32_t start, uint32_t end) {
        offsets.push_back(start);
        sizes.push_back(end - start);
    }

    int rows_each;
    std::vector<uint32_t> offsets = {}, sizes = {};
};

int RowsPerStrip(const TIFFSource& source) {
    const TRasterBitmap& image = source.Image();
    if (source.Vars().Compression == TIFFCoding::Deflate) return image.Height();
    const int64_t strips = std::max<int64_t>(int64_t{image.Height()} * image.RowLength() / kStripSize, 1);
    return std::max<int64_t>(image.Height() / strips, 1);
}

Strips WriteStrips(TIFFSource& source, TStream& stream, const TTIFFParams& params, TProgressRecord& progress) {
    const int height = source.Image().Height();
    Strips strips{RowsPerStrip(source)};
    progress.Begin(height);
    for (int y = 0; y < height && !progress.Aborted();) {
        const uint32_t start = TIFFOffsetOf(stream);
        const auto encoder = MakeEncoder(stream, source, params);
        for (const int end = y + std::min(strips.rows_each, height - y); y < end && !progress.Aborted(); ++y) {
            progress.Report(Trunc(y * progress.PercentPerStep));
            encoder->WriteRow(source.Row(y));
        }
        encoder->Finish();
        strips.Add(start, TIFFOffsetOf(stream));
    }
    return strips;
}

void WriteJpeg(const TIFFSource& source, TStream& stream, const TTIFFParams& params, TProgressRecord& progress) {
    TIOParamsVals settings;
    settings.JPEGQuality = params.TIFFJPEGQuality;
    settings.JPEGColorSpace = source.Vars().JPEGColorSpace;
    WriteJpegStream(stream, source.Image(), settings, progress,
                    /*ink_cmyk=*/source.Vars().Compression == TIFFCoding::JPEG);
}

Strips WriteTIFFJPEGPage(const TIFFSource& source, TStream& stream, const TTIFFParams& params,
                         TProgressRecord& progress) {
    Strips strips{source.Image().Height()};
    const uint32_t start = TIFFOffsetOf(stream);
    WriteJpeg(source, stream, params, progress);
    strips.Add(start, TIFFOffsetOf(stream));
    return strips;
}

size_t FindScanHeader(ByteSpan jpeg) {
    constexpr uint16_t kStartOfScan = 0xFFDA;
    ByteReader in(jpeg, std::endian::big);
    in.Skip(2);
    while (in.Read<uint16_t>() != kStartOfScan) in.Skip(in.Peek<uint16_t>());
    return in.Position() - 2;
}

/// The interchange format is the whole JPEG, and the strip its scan.
Strips WriteTIFFOldJPEGPage(const TIFFSource& source, TIFFEntryList& entries, const TTIFFParams& params,
                            TProgressRecord& progress) {
    Strips strips{source.Image().Height()};
    TMemoryStream jpeg;
    WriteJpeg(source, jpeg, params, progress);
    if (progress.Aborted()) return strips;
    const uint32_t start = TIFFOffsetOf(entries.Stream());
    entries.Stream().WriteBytes(jpeg.Data());
    strips.Add(start + FindScanHeader(jpeg.Data()), TIFFOffsetOf(entries.Stream()));
    entries.AddTIFFLong(tiff_tag::JPEGInterchangeFormat, start);
    entries.AddTIFFLong(tiff_tag::JPEGInterchangeFormatLength, jpeg.Size());
    entries.AddTIFFShort(tiff_tag::JPEGProc, 1);
    entries.AddTIFFShorts(tiff_tag::YCbCrSubsampling, std::array<uint16_t, 2>{2, 2});
    return strips;
}

}  // namespace

void WriteTIFFPage(TIFFSource& source, TIFFEntryList& entries, const TTIFFParams& params, TProgressRecord& progress) {
    const TIFFCoding coding = source.Vars().Compression;
    const Strips strips = coding == TIFFCoding::OldJPEG ? WriteTIFFOldJPEGPage(source, entries, params, progress)
                          : coding == TIFFCoding::JPEG  ? WriteTIFFJPEGPage(source, entries.Stream(), params, progress)
                                                        : WriteStrips(source, entries.Stream(), params, progress);
    entries.AddTIFFLong(tiff_tag::RowsPerStrip, strips.rows_each);
    entries.AddTIFFLongs(tiff_tag::StripOffsets, strips.offsets);
    entries.AddTIFFLongs(tiff_tag::StripByteCounts, strips.sizes);
}

}  // namespace reelpost::image
