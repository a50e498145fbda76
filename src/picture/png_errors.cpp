#include "picture/png_errors.h"

#include <array>
#include <utility>

namespace reelpost::picture {

namespace {

constexpr std::pair<TPngMessage, const char*> kMessages[] = {
    {kPngInvalidNewSize, "The new size provided for image resizing is invalid."},
    {kPngInvalidIHDR,
     "The \"Portable Network Graphics\" image could not be loaded because one of its main piece of data (ihdr) "
     "might be corrupted"},
    {kPngMissingMultipleIDAT,
     "This \"Portable Network Graphics\" image is invalid because it has missing image parts."},
    {kPngZlibError, "Could not decompress the image because it contains invalid compressed data.\r\n Description: "},
    {kPngInvalidPalette, "The \"Portable Network Graphics\" image contains an invalid palette."},
    {kPngInvalidFileHeader,
     "The file being readed is not a valid \"Portable Network Graphics\" image because it contains an invalid "
     "header. This file may be corruped, try obtaining it again."},
    {kPngIHDRNotFirst,
     "This \"Portable Network Graphics\" image is not supported or it might be invalid.\r\n(IHDR chunk is not the "
     "first)"},
    {kPngSizeExceeds,
     "This \"Portable Network Graphics\" image is not supported because either it's width or height exceeds the "
     "maximum size, which is 65535 pixels length."},
    {kPngNoSuchPaletteEntry, "There is no such palette entry."},
    {kPngUnknownCriticalChunk,
     "This \"Portable Network Graphics\" image contains an unknown critical part which could not be decoded."},
    {kPngUnknownCompression,
     "This \"Portable Network Graphics\" image is encoded with an unknown compression scheme which could not be "
     "decoded."},
    {kPngUnknownInterlace,
     "This \"Portable Network Graphics\" image uses an unknown interlace scheme which could not be decoded."},
    {kPngIncompatibleChunks, "The chunks must be compatible to be assigned."},
    {kPngUnexpectedEnd,
     "This \"Portable Network Graphics\" image is invalid because the decoder found an unexpected end of the file."},
    {kPngNoImageData, "This \"Portable Network Graphics\" image contains no data."},
    {kPngOutMemory,
     "Some operation could not be performed because the system is out of resources. Close some windows and try "
     "again."},
    {kPngHeaderNotPresent, "This operation is not valid because the current image contains no valid header."},
    {kPngInvalidCRC,
     "This \"Portable Network Graphics\" image is not valid because it contains invalid pieces of data (crc error)"},
};

/// zlib's result codes from -6 to 2, in that order.
constexpr std::array<const char*, 9> kZlibResults = {
    "incompatible version (-6)",
    "buffer error (-5)",
    "insufficient memory (-4)",
    "data error (-3)",
    "stream error (-2)",
    "file error (-1)",
    "(0)",
    "stream end (1)",
    "need dictionary (2)",
};

}  // namespace

std::string PngMessageText(TPngMessage id) {
    for (const auto& [known, text] : kMessages) {
        if (known == id) return text;
    }
    return {};
}

std::string ZlibResultText(int zlib_result) {
    const int index = zlib_result + 6;
    if (index >= 0 && index < int(kZlibResults.size())) return kZlibResults[index];
    return "(" + std::to_string(zlib_result) + ")";
}

std::string PngZlibMessage(int zlib_result) { return PngMessageText(kPngZlibError) + ZlibResultText(zlib_result); }

}  // namespace reelpost::picture
