#include "picture/png_image_data.h"

#include <zlib.h>

#include <cstring>

#include "picture/png_errors.h"
#include "picture/png_header_chunk.h"
#include "picture/png_picture.h"
#include "picture/png_samples.h"

namespace reelpost::picture {

namespace {

constexpr size_t kInputBlock = 65535;

struct Adam7Pass {
    uint32_t row_start, column_start, row_step, column_step;
};
constexpr Adam7Pass kPasses[] = {
    {0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4}, {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1},
};

uint32_t PassColumns(uint32_t width, const Adam7Pass& pass) {
    return width > pass.column_start ? (width + pass.column_step - pass.column_start - 1) / pass.column_step : 0;
}

/// The one of left, above and upper left that is nearest to left + above - upper left; ties in that order.
inline uint8_t PaethPredict(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

struct TChunkIDAT::Inflater {
    explicit Inflater(TStream& in) : stream(in) {
        if (const int result = inflateInit(&z); result != Z_OK) throw EPNGZLIBError(PngZlibMessage(result));
    }
    ~Inflater() { inflateEnd(&z); }

    TStream& stream;
    z_stream z{};
    Bytes input = Bytes(kInputBlock);
    PngCrc crc;
    bool finished = false;
};

struct TChunkIDAT::Deflater {
    Deflater(TStream& out, int level, size_t limit) : stream(out), output(limit) {
        if (const int result = deflateInit(&z, level); result != Z_OK) throw EPNGZLIBError(PngZlibMessage(result));
        Reset();
    }
    ~Deflater() { deflateEnd(&z); }

    void Reset() {
        z.next_out = output.data();
        z.avail_out = output.size();
    }
    size_t Produced() const { return output.size() - z.avail_out; }

    void WriteIdatChunk() {
        const ByteSpan data(output.data(), Produced());
        stream.WriteValue<uint32_t>(data.size(), std::endian::big);
        stream.WriteText("IDAT");
        stream.WriteBytes(data);
        PngCrc crc;
        crc.Add("IDAT");
        crc.Add(data);
        stream.WriteValue<uint32_t>(crc.Result(), std::endian::big);
        Reset();
    }

    TStream& stream;
    z_stream z{};
    Bytes output;
};

TChunkIDAT::TChunkIDAT(TPNGPicture& owner) : TChunk(owner, "IDAT") {}

TChunkIDAT::~TChunkIDAT() = default;

void TChunkIDAT::StartRows() {
    header_ = &Header();
    image_width_ = header_->Width;
    image_height_ = header_->Height;
    const TPNGPicture::RowShape shape = OwnerPicture().RowGeometry();
    RowBytes = shape.row_bytes;
    FilterOffset = std::max<size_t>(shape.filter_offset, 1);
}

// Reading

bool TChunkIDAT::LoadChunk(TStream& stream, std::string_view type, uint32_t length) {
    TPNGPicture& owner = OwnerPicture();
    TChunkIHDR& header = Header();
    // A gAMA chunk between the header and the image data gives grey images their levels.
    if (header.UsesPalette && (header.ColorType == ctGrey || header.ColorType == ctGreyAlpha)) {
        owner.SetPalette(CreateGreyPalette(owner, header.DibBitCount()));
    }
    StartRows();
    header.KeepFileSamples(owner.GammaLookup);
    inflater_ = std::make_unique<Inflater>(stream);
    inflater_->crc.Add(type);
    ChunkEnd = stream.Position() + length;
    for (Bytes& buffer : RowBuffers) buffer.assign(RowBytes + 1, 0);
    CurrentRow = 1;
    owner.InterlaceKind == 1 ? DecodeAdam7() : DecodeSequential();
    FinishImageChunk();
    inflater_.reset();
    RowBuffers = {};
    return true;
}

void TChunkIDAT::FinishImageChunk() {
    // Whatever the rows left of this chunk, the end of the zlib stream among it, counts for its CRC.
    Inflater& in = *inflater_;
    for (int64_t left = ChunkEnd - in.stream.Position(); left > 0;) {
        const size_t got = in.stream.Read(in.input.data(), std::min<int64_t>(left, kInputBlock));
        if (got == 0) throw EPngUnexpectedEnd();
        in.crc.Add(ByteSpan(in.input.data(), got));
        left -= got;
    }
    if (ReadBigEndian(in.stream) != in.crc.Result()) throw EPngInvalidCRC();
}

void TChunkIDAT::NextImageChunk() {
    Inflater& in = *inflater_;
    if (ReadBigEndian(in.stream) != in.crc.Result()) throw EPngInvalidCRC();
    const uint32_t length = ReadBigEndian(in.stream);
    char type[4];
    ReadExactly(in.stream, type, 4);
    if (std::string_view(type, 4) != "IDAT") throw EPNGMissingMultipleIDAT();
    in.crc = PngCrc();
    in.crc.Add(std::string_view(type, 4));
    ChunkEnd = in.stream.Position() + length;
}

size_t TChunkIDAT::ReadInflatedRow(uint8_t* buffer, size_t count) {
    Inflater& in = *inflater_;
    in.z.next_out = buffer;
    in.z.avail_out = count;
    while (in.z.avail_out > 0 && !in.finished) {
        if (in.z.avail_in == 0) {
            // An empty IDAT chunk is legal: the data goes on in the next one.
            while (in.stream.Position() >= ChunkEnd) NextImageChunk();
            const size_t got =
                in.stream.Read(in.input.data(), std::min<int64_t>(ChunkEnd - in.stream.Position(), kInputBlock));
            if (got == 0) break;
            in.crc.Add(ByteSpan(in.input.data(), got));
            in.z.next_in = in.input.data();
            in.z.avail_in = got;
        }
        const int result = inflate(&in.z, Z_NO_FLUSH);
        // Once the stream has ended, more calls would make no progress: the rows decoded so far stay.
        if (result == Z_STREAM_END) in.finished = true;
        if (result < 0 || result == Z_NEED_DICT) throw EPNGZLIBError(PngZlibMessage(result));
    }
    return count - in.z.avail_out;
}

void TChunkIDAT::UnfilterRow() {
    uint8_t* row = RowBuffers[CurrentRow].data() + 1;
    const uint8_t* prior = RowBuffers[1 - CurrentRow].data() + 1;
    const size_t n = RowBytes, left = std::min(FilterOffset, n);
    switch (row[-1]) {
        case pfSub:
            for (size_t i = left; i < n; ++i) row[i] += row[i - FilterOffset];
            break;
        case pfUp:
            for (size_t i = 0; i < n; ++i) row[i] += prior[i];
            break;
        case pfAverage:
            for (size_t i = 0; i < left; ++i) row[i] += prior[i] >> 1;
            for (size_t i = left; i < n; ++i) row[i] += (prior[i] + row[i - FilterOffset]) >> 1;
            break;
        case pfPaeth:
            for (size_t i = 0; i < left; ++i) row[i] += prior[i];
            for (size_t i = left; i < n; ++i) {
                row[i] += PaethPredict(row[i - FilterOffset], prior[i], prior[i - FilterOffset]);
            }
            break;
        default: break;
    }
}

void TChunkIDAT::DecodeSequential() {
    const auto& gamma = OwnerPicture().GammaLookup;
    for (uint32_t y = 0; y < image_height_; ++y) {
        uint8_t* buffer = RowBuffers[CurrentRow].data();
        const size_t got = ReadInflatedRow(buffer, RowBytes + 1);
        if (got == 0) return;
        std::fill(buffer + got, buffer + RowBytes + 1, 0);
        UnfilterRow();
        PlaceSamples(*header_, gamma, buffer + 1, y, {0, 1, image_width_});
        CurrentRow = 1 - CurrentRow;
        if (got < RowBytes + 1) return;
    }
}

void TChunkIDAT::DecodeAdam7() {
    const auto& gamma = OwnerPicture().GammaLookup;
    const int color_type = header_->ColorType, depth = header_->BitDepth;
    for (const Adam7Pass& pass : kPasses) {
        const uint32_t columns = PassColumns(image_width_, pass);
        RowBytes = TPNGPicture::RowBytesFor(columns, color_type, depth);
        if (RowBytes == 0) continue;
        std::fill_n(RowBuffers[1 - CurrentRow].begin(), RowBytes + 1, 0);
        for (uint32_t y = pass.row_start; y < image_height_; y += pass.row_step) {
            uint8_t* buffer = RowBuffers[CurrentRow].data();
            const size_t got = ReadInflatedRow(buffer, RowBytes + 1);
            if (got == 0) break;
            std::fill(buffer + got, buffer + RowBytes + 1, 0);
            UnfilterRow();
            PlaceSamples(*header_, gamma, buffer + 1, y, {pass.column_start, pass.column_step, columns});
            CurrentRow = 1 - CurrentRow;
        }
    }
}

// Writing

bool TChunkIDAT::SaveChunk(TStream& stream) {
    TPNGPicture& owner = OwnerPicture();
    StartRows();
    RawRow.assign(RowBytes, 0);
    FilteredRows[pfNone].assign(RowBytes, 0);
    for (TFilter filter : {pfSub, pfUp, pfAverage, pfPaeth}) {
        FilteredRows[filter].assign(owner.FilterSet.Has(filter) ? RowBytes : 0, 0);
    }
    deflater_ = std::make_unique<Deflater>(stream, owner.DeflateLevel, owner.IdatChunkLimit());
    owner.InterlaceKind == 1 ? EncodeAdam7() : EncodeSequential();
    deflater_.reset();
    RawRow = {};
    FilteredRows = {};
    return true;
}

uint8_t TChunkIDAT::ChooseFilter() {
    const TFilters set = OwnerPicture().FilterSet;
    const uint8_t* raw = RawRow.data();
    const uint8_t* prior = FilteredRows[pfNone].data();
    const size_t n = RowBytes, left = std::min(FilterOffset, n);
    if (set.Has(pfSub)) {
        uint8_t* out = FilteredRows[pfSub].data();
        std::copy_n(raw, left, out);
        for (size_t i = left; i < n; ++i) out[i] = raw[i] - raw[i - FilterOffset];
    }
    if (set.Has(pfUp)) {
        uint8_t* out = FilteredRows[pfUp].data();
        for (size_t i = 0; i < n; ++i) out[i] = raw[i] - prior[i];
    }
    if (set.Has(pfAverage)) {
        uint8_t* out = FilteredRows[pfAverage].data();
        for (size_t i = 0; i < left; ++i) out[i] = raw[i] - (prior[i] >> 1);
        for (size_t i = left; i < n; ++i) out[i] = raw[i] - ((prior[i] + raw[i - FilterOffset]) >> 1);
    }
    if (set.Has(pfPaeth)) {
        uint8_t* out = FilteredRows[pfPaeth].data();
        for (size_t i = 0; i < left; ++i) out[i] = raw[i] - prior[i];
        for (size_t i = left; i < n; ++i) {
            out[i] = raw[i] - PaethPredict(raw[i - FilterOffset], prior[i], prior[i - FilterOffset]);
        }
    }
    // The raw row is this row's unfiltered form and the next row's prior one.
    std::swap(RawRow, FilteredRows[pfNone]);
    if (set.Empty() || set == TFilters{pfNone}) return pfNone;
    uint8_t result = pfNone;
    size_t best = 0;
    for (TFilter filter : {pfNone, pfSub, pfUp, pfAverage, pfPaeth}) {
        if (!set.Has(filter)) continue;
        if (set == TFilters{filter}) return filter;
        // Bytes that repeat one of the two before them compress well.
        const uint8_t* row = FilteredRows[filter].data();
        size_t score = 0;
        for (size_t j = 2; j < n; ++j) score += row[j] == row[j - 1] || row[j] == row[j - 2];
        if (score > best) {
            best = score;
            result = filter;
        }
    }
    return result;
}

void TChunkIDAT::DeflateRowData(const uint8_t* bytes, size_t count) {
    Deflater& out = *deflater_;
    out.z.next_in = const_cast<Bytef*>(bytes);
    out.z.avail_in = count;
    while (out.z.avail_in > 0) {
        if (out.z.avail_out == 0) out.WriteIdatChunk();
        if (const int result = deflate(&out.z, Z_NO_FLUSH); result < 0) throw EPNGZLIBError(PngZlibMessage(result));
    }
}

void TChunkIDAT::FlushIdatStream() {
    Deflater& out = *deflater_;
    out.z.avail_in = 0;
    for (;;) {
        if (out.z.avail_out == 0) out.WriteIdatChunk();
        const int result = deflate(&out.z, Z_FINISH);
        if (result == Z_STREAM_END) break;
        if (result < 0) throw EPNGZLIBError(PngZlibMessage(result));
    }
    if (out.Produced() > 0) out.WriteIdatChunk();
}

void TChunkIDAT::WriteRow() {
    const uint8_t filter = ChooseFilter();
    DeflateRowData(&filter, 1);
    DeflateRowData(FilteredRows[filter].data(), RowBytes);
}

void TChunkIDAT::EncodeSequential() {
    const TPNGPicture& owner = OwnerPicture();
    for (uint32_t y = 0; y < image_height_; ++y) {
        TakeSamples(*header_, owner.GammaLookup, owner.InverseGammaLookup, RawRow.data(), RowBytes, y,
                    {0, 1, image_width_});
        WriteRow();
    }
    FlushIdatStream();
}

void TChunkIDAT::EncodeAdam7() {
    const TPNGPicture& owner = OwnerPicture();
    const int color_type = header_->ColorType, depth = header_->BitDepth;
    for (const Adam7Pass& pass : kPasses) {
        const uint32_t columns = PassColumns(image_width_, pass);
        RowBytes = TPNGPicture::RowBytesFor(columns, color_type, depth);
        if (RowBytes == 0) continue;
        std::fill_n(FilteredRows[pfNone].begin(), RowBytes, 0);
        for (uint32_t y = pass.row_start; y < image_height_; y += pass.row_step) {
            TakeSamples(*header_, owner.GammaLookup, owner.InverseGammaLookup, RawRow.data(), RowBytes, y,
                        {pass.column_start, pass.column_step, columns});
            WriteRow();
        }
    }
    FlushIdatStream();
}

}  // namespace reelpost::picture
