#include "picture/png_chunk.h"
#include "picture/png_chunks.h"
#include "picture/png_header_chunk.h"
#include "picture/png_image_data.h"

namespace reelpost::picture {

namespace {

template <typename T>
std::unique_ptr<TChunk> Make(TPNGPicture& owner) {
    return std::make_unique<T>(owner);
}

struct ChunkClass {
    std::string_view type;
    std::unique_ptr<TChunk> (*create)(TPNGPicture&);
};

/// Searched in this order.
constexpr ChunkClass kChunkClasses[] = {
    {"IEND", Make<TChunkIEND>}, {"IHDR", Make<TChunkIHDR>}, {"IDAT", Make<TChunkIDAT>}, {"PLTE", Make<TChunkPLTE>},
    {"gAMA", Make<TChunkgAMA>}, {"tRNS", Make<TChunktRNS>}, {"pHYs", Make<TChunkpHYs>}, {"tIME", Make<TChunktIME>},
    {"tEXt", Make<TChunktEXt>}, {"zTXt", Make<TChunkzTXt>},
};

}  // namespace

std::unique_ptr<TChunk> CreateChunkForType(TPNGPicture& owner, std::string_view type) {
    std::unique_ptr<TChunk> chunk;
    for (const ChunkClass& known : kChunkClasses) {
        if (known.type == type) {
            chunk = known.create(owner);
            break;
        }
    }
    if (!chunk) chunk = std::make_unique<TChunk>(owner);
    chunk->TypeCode = type;
    return chunk;
}

}  // namespace reelpost::picture
