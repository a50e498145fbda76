#pragma once

#include <array>
#include <memory>

#include "picture/png_chunk.h"

namespace reelpost::picture {

/// The image data. Reading the first IDAT chunk decodes the whole image, on through the IDAT chunks after it;
/// writing encodes the image into as many IDAT chunks as its compressed data fills.
class TChunkIDAT : public TChunk {
public:
    explicit TChunkIDAT(TPNGPicture& owner);
    ~TChunkIDAT() override;

    std::string TypeName() const override { return "IDAT"; }
    /// True when the CRC of the last IDAT chunk read matches.
    bool LoadChunk(TStream& stream, std::string_view type, uint32_t length) override;
    /// Writes the image, never this chunk's own payload.
    bool SaveChunk(TStream& stream) override;

private:
    struct Inflater;
    struct Deflater;

    void StartRows();
    size_t ReadInflatedRow(uint8_t* buffer, size_t count);
    /// Reads the CRC that ends the current chunk and the length and type of the next, which must be IDAT.
    void NextImageChunk();
    void FinishImageChunk();
    void UnfilterRow();
    void DecodeSequential();
    void DecodeAdam7();

    uint8_t ChooseFilter();
    void DeflateRowData(const uint8_t* bytes, size_t count);
    void FlushIdatStream();
    void WriteRow();
    void EncodeSequential();
    void EncodeAdam7();

    TChunkIHDR* header_ = nullptr;
    uint32_t image_width_ = 0;
    uint32_t image_height_ = 0;
    size_t RowBytes = 0;
    size_t FilterOffset = 1;
    /// By filter type; the first also holds the previous raw row while encoding.
    std::array<Bytes, 5> FilteredRows;
    Bytes RawRow;
    /// The current and the previous row, each behind its filter byte.
    std::array<Bytes, 2> RowBuffers;
    int CurrentRow = 1;
    int64_t ChunkEnd = 0;
    std::unique_ptr<Inflater> inflater_;
    std::unique_ptr<Deflater> deflater_;
};

}  // namespace reelpost::picture
