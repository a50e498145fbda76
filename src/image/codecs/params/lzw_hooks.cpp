#include "image/codecs/params/lzw_hooks.h"

namespace reelpost::image {

constinit TGIFLZWDecompressor DefaultGIFLZWDecompressor = nullptr;
constinit TGIFLZWCompressor DefaultGIFLZWCompressor = nullptr;
constinit TTIFFLZWDecompressor DefaultTIFFLZWDecompressor = nullptr;
constinit TTIFFLZWCompressor DefaultTIFFLZWCompressor = nullptr;

}  // namespace reelpost::image
