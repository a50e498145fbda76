#include "image/codecs/params/lzw_hooks.h"

#include "image/codecs/gif/gif_lzw.h"
#include "image/codecs/tiff/tiff_lzw.h"

namespace reelpost::image {

constinit TGIFLZWDecompressor DefaultGIFLZWDecompressor = GIFLZWDecompress;
constinit TGIFLZWCompressor DefaultGIFLZWCompressor = GIFLZWCompress;
constinit TTIFFLZWDecompressor DefaultTIFFLZWDecompressor = TIFFLZWDecompress;
constinit TTIFFLZWCompressor DefaultTIFFLZWCompressor = TIFFLZWCompress;

}  // namespace reelpost::image
