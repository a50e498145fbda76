#include "picture/png_zlib_block.h"

#include <zlib.h>

#include "picture/png_errors.h"
#include "platform/base/scope_exit.h"

namespace reelpost::picture {

namespace {

constexpr size_t kWindow = 256;

ZlibBlock Failed(int result) { return {false, {}, ZlibResultText(result)}; }

/// Runs `step` over the whole input through a small window, appending what it makes, until the stream ends.
template <typename Step>
ZlibBlock Drain(z_stream& stream, ByteSpan data, size_t limit, Step step) {
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = data.size();
    ZlibBlock block{true};
    uint8_t window[kWindow];
    for (;;) {
        stream.next_out = window;
        stream.avail_out = kWindow;
        const int result = step(stream);
        block.data.insert(block.data.end(), window, window + (kWindow - stream.avail_out));
        if (result == Z_STREAM_END) return block;
        // Without input left inflate answers a buffer error, which ends a stream that was cut short.
        if (result != Z_OK) return Failed(result);
        if (block.data.size() > limit) return Failed(Z_MEM_ERROR);
    }
}

}  // namespace

ZlibBlock InflateBlock(ByteSpan data, size_t limit) {
    z_stream stream{};
    if (const int result = inflateInit(&stream); result != Z_OK) return Failed(result);
    ScopeExit end([&] { inflateEnd(&stream); });
    return Drain(stream, data, limit, [](z_stream& z) { return inflate(&z, Z_NO_FLUSH); });
}

ZlibBlock DeflateBlock(ByteSpan data, int level) {
    z_stream stream{};
    if (const int result = deflateInit(&stream, level); result != Z_OK) return Failed(result);
    ScopeExit end([&] { deflateEnd(&stream); });
    // Z_FINISH on every call, until the stream is complete and not only until the input has been taken: a text
    // that compresses to more than one window goes on producing output after that.
    return Drain(stream, data, SIZE_MAX, [](z_stream& z) { return deflate(&z, Z_FINISH); });
}

}  // namespace reelpost::picture
