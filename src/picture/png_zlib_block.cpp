#include "picture/png_zlib_block.h"

#include <zlib.h>

#include "picture/png_errors.h"
#include "platform/base/scope_exit.h"

namespace reelpost::picture {

namespace {

constexpr size_t kWindow = 256;

ZlibBlock Failed(int result) {
    const std::string message = PngZlibMessage(result);
    return {false, {}, message.substr(PngMessageText(kPngZlibError).size())};
}

}  // namespace

ZlibBlock InflateBlock(ByteSpan data, size_t limit) {
    z_stream stream{};
    if (const int result = inflateInit(&stream); result != Z_OK) return Failed(result);
    ScopeExit end([&] { inflateEnd(&stream); });
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = data.size();
    ZlibBlock block{true};
    uint8_t window[kWindow];
    for (;;) {
        stream.next_out = window;
        stream.avail_out = kWindow;
        const int result = inflate(&stream, Z_NO_FLUSH);
        block.data.insert(block.data.end(), window, window + (kWindow - stream.avail_out));
        if (result == Z_STREAM_END) return block;
        // Without input left zlib answers a buffer error, which ends a stream that was cut short.
        if (result != Z_OK) return Failed(result);
        if (block.data.size() > limit) return Failed(Z_MEM_ERROR);
    }
}

ZlibBlock DeflateBlock(ByteSpan data, int level) {
    z_stream stream{};
    if (const int result = deflateInit(&stream, level); result != Z_OK) return Failed(result);
    ScopeExit end([&] { deflateEnd(&stream); });
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = data.size();
    ZlibBlock block{true};
    uint8_t window[kWindow];
    // Z_FINISH is given on every call, and the loop runs until the stream is complete, not only until the input
    // has been taken: a text that compresses to more than one window goes on producing output after that.
    for (;;) {
        stream.next_out = window;
        stream.avail_out = kWindow;
        const int result = deflate(&stream, Z_FINISH);
        block.data.insert(block.data.end(), window, window + (kWindow - stream.avail_out));
        if (result == Z_STREAM_END) return block;
        if (result != Z_OK) return Failed(result);
    }
}

}  // namespace reelpost::picture
