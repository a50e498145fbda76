#include "image/codecs/params/lzw_hooks.h"

#include "image/codecs/gif/gif_lzw.h"

namespace reelpost::image {

constinit TGIFLZWDecompressor DefaultGIFLZWDecompressor = GIFLZWDecompress;
constinit TGIFLZWCompressor DefaultGIFLZWCompressor = GIFLZWCompress;
constinit TTIFFLZWDecompressor DefaultTIFFLZWDecompressor = nullptr;
constinit TTIFFLZWCompressor DefaultTIFFLZWCompressor = nullptr;

}  // namespace reelpost::image
