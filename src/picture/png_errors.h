#pragma once

#include "platform/base/exception.h"

namespace reelpost::picture {

/// The string-table identifiers of the PNG picture's messages.
enum TPngMessage : int {
    kPngInvalidNewSize = 65120,
    kPngInvalidIHDR = 65136,
    kPngMissingMultipleIDAT = 65137,
    kPngZlibError = 65138,
    kPngInvalidPalette = 65139,
    kPngInvalidFileHeader = 65140,
    kPngIHDRNotFirst = 65141,
    kPngSizeExceeds = 65142,
    kPngNoSuchPaletteEntry = 65143,
    kPngUnknownCriticalChunk = 65144,
    kPngUnknownCompression = 65145,
    kPngUnknownInterlace = 65146,
    kPngIncompatibleChunks = 65147,
    kPngUnexpectedEnd = 65148,
    kPngNoImageData = 65149,
    kPngOutMemory = 65150,
    kPngHeaderNotPresent = 65151,
    kPngInvalidCRC = 65167,
};

/// The stored text of a message.
std::string PngMessageText(TPngMessage id);

/// zlib's words for a result code, as "data error (-3)".
std::string ZlibResultText(int zlib_result);
/// "Could not decompress..." followed by zlib's words for a result code.
std::string PngZlibMessage(int zlib_result);

/// Each failure has its own class; all derive straight from `Exception`.
template <TPngMessage Id>
struct EPngFailure : Exception {
    EPngFailure() : Exception(PngMessageText(Id)) {}
    explicit EPngFailure(const std::string& message) : Exception(message) {}
    static constexpr TPngMessage kId = Id;
};

/// Two messages share this class, so it says which one it carries.
struct EPngError : Exception {
    explicit EPngError(TPngMessage id) : Exception(PngMessageText(id)), Id(id) {}
    TPngMessage Id;
};

using EPngInvalidIHDR = EPngFailure<kPngInvalidIHDR>;
using EPNGMissingMultipleIDAT = EPngFailure<kPngMissingMultipleIDAT>;
using EPNGZLIBError = EPngFailure<kPngZlibError>;
using EPNGInvalidPalette = EPngFailure<kPngInvalidPalette>;
using EPNGInvalidFileHeader = EPngFailure<kPngInvalidFileHeader>;
using EPNGIHDRNotFirst = EPngFailure<kPngIHDRNotFirst>;
using EPNGSizeExceeds = EPngFailure<kPngSizeExceeds>;
using EPNGUnknownCriticalChunk = EPngFailure<kPngUnknownCriticalChunk>;
using EPNGUnknownCompression = EPngFailure<kPngUnknownCompression>;
using EPNGUnknownInterlace = EPngFailure<kPngUnknownInterlace>;
using EPngUnexpectedEnd = EPngFailure<kPngUnexpectedEnd>;
using EPNGNoImageData = EPngFailure<kPngNoImageData>;
using EPNGOutMemory = EPngFailure<kPngOutMemory>;
using EPNGHeaderNotPresent = EPngFailure<kPngHeaderNotPresent>;
using EPngInvalidCRC = EPngFailure<kPngInvalidCRC>;
using EPNGInvalidNewSize = EPngFailure<kPngInvalidNewSize>;

}  // namespace reelpost::picture
