#pragma once

#include <optional>

#include "image/codecs/params/io_params.h"
#include "platform/base/byte_reader.h"

namespace reelpost::image::targa {

constexpr size_t kHeaderSize = 18;
constexpr size_t kFooterSize = 26;
constexpr size_t kExtensionSize = 495;
constexpr std::string_view kSignature = "TRUEVISION-XFILE.";

enum ImageType : uint8_t {
    kMapped = 1,
    kTrueColor = 2,
    kGray = 3,
    kMappedRunLength = 9,
    kTrueColorRunLength = 10,
    kGrayRunLength = 11,
};

constexpr uint8_t kTopToBottom = 0x20;
constexpr uint8_t kRightToLeft = 0x10;

struct Header {
    uint8_t IdLength = 0;
    uint8_t MapType = 0;
    uint8_t Type = kTrueColor;
    uint16_t MapFirst = 0, MapLength = 0;
    uint8_t MapEntrySize = 0;
    uint16_t XOrigin = 0, YOrigin = 0;
    uint16_t Width = 0, Height = 0;
    uint8_t Depth = 24;
    uint8_t Descriptor = kTopToBottom;

    bool IsValid() const;
    bool IsRunLength() const { return Type >= kMappedRunLength; }
    /// Sixteen bits of grey are a grey byte and then an alpha byte.
    bool IsGrayWithAlpha() const { return (Type == kGray || Type == kGrayRunLength) && Depth == 16; }
    bool TopDown() const { return (Descriptor & kTopToBottom) != 0; }
    bool Mirrored() const { return (Descriptor & kRightToLeft) != 0; }
    size_t MapEntryBytes() const { return (MapEntrySize + 7) / 8; }
};

Header ReadHeader(ByteReader& in);
Bytes HeaderBytes(const Header& header);

/// Sets the fields of the extension area; the others stay as they are.
void ReadExtension(ByteReader& in, TIOParamsVals& params);
Bytes ExtensionBytes(const TIOParamsVals& params);
Bytes FooterBytes(uint32_t extension_offset);

/// Appends `line`, of pixels of `pixel_bytes` bytes, as run-length packets.
void EncodeTGALine(ByteSpan line, size_t pixel_bytes, Bytes& out);
/// Where the extension area lies from the start of the image, when `footer` is one.
std::optional<uint32_t> ExtensionOffset(ByteSpan footer);

}  // namespace reelpost::image::targa
