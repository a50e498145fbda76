#include "image/codecs/camera_raw/raw_state.h"

namespace reelpost::image {

uint32_t TRawDecoderState::Read8() {
    uint8_t byte = 0;
    if (stream->Read(&byte, 1) == 1) return byte;
    ++short_reads;
    return 0;
}

uint32_t TRawDecoderState::Read16() {
    uint8_t bytes[2]{};
    if (stream->Read(bytes, 2) != 2) ++short_reads;
    return byte_order == kIntel ? bytes[0] | bytes[1] << 8 : bytes[0] << 8 | bytes[1];
}

uint32_t TRawDecoderState::Read32() {
    uint8_t bytes[4]{};
    if (stream->Read(bytes, 4) != 4) ++short_reads;
    if (byte_order == kIntel) return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24;
    return uint32_t{bytes[0]} << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
}

void TRawDecoderState::ReadData(void* buffer, size_t count) {
    const size_t got = stream->Read(buffer, count);
    if (got == count) return;
    std::memset(static_cast<uint8_t*>(buffer) + got, 0, count - got);
    damaged = true;
}

std::string TRawDecoderState::ReadText() {
    char text[kRawTextSize]{};
    (void)stream->Read(text, sizeof text);
    return std::string(text, strnlen(text, sizeof text - 1));
}

void TRawDecoderState::Seek(int64_t position) {
    // Offsets come from the file; one before the start stands at the start, where reads find other data.
    stream->SetPosition(std::max<int64_t>(position, 0));
}

}  // namespace reelpost::image
