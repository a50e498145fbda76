#include "image/codecs/tiff/tiff.h"
#include "image/codecs/tiff/tiff_directory.h"

namespace reelpost::image {

bool IsTIFFStream(TStream& stream) {
    // A kind of raw file has this right after a big-endian header.
    constexpr uint8_t kRawMark = 0xBA;
    const PositionRestorer restorer(stream);
    const auto file = TIFFFile::Open(stream, BufferedStreamRelative ? stream.Position() : 0);
    if (!file || (file->Order == std::endian::big && file->ReadAt(kTIFFHeaderSize, 1) == Bytes{kRawMark})) return false;
    const TTIFFDirectory tags(*file, file->FirstDirectory);
    return tags.FindTIFFTag(tiff_tag::ImageWidth) && tags.FindTIFFTag(tiff_tag::ImageLength);
}

bool IsCameraRAWTIFF(TStream& stream) {
    constexpr int kPreviewLimit = 200;
    const PositionRestorer restorer(stream);
    const auto file = TIFFFile::Open(stream, 0);
    if (!file) return false;
    const TTIFFDirectory tags(*file, file->FirstDirectory);
    const auto has = [&](uint16_t tag, TTIFFFieldType type, uint32_t count) {
        const TTIFFEntry* entry = tags.FindTIFFTag(tag);
        return entry && entry->Type == type && entry->Count == count;
    };
    if (has(tiff_tag::DNGVersion, ttByte, 4)) return true;
    const auto colors = TIFFColors(tags.GetTIFFTagInt(tiff_tag::Photometric));
    if (has(tiff_tag::Photometric, ttShort, 1) &&
        (colors == TIFFColors::ColorFilterArray || colors == TIFFColors::LinearRaw))
        return true;
    return tags.FindTIFFTag(tiff_tag::SubIFDs) && tags.FindTIFFTag(tiff_tag::TIFFEPStandardID) &&
           tags.GetTIFFTagInt(tiff_tag::ImageWidth) < kPreviewLimit &&
           tags.GetTIFFTagInt(tiff_tag::ImageLength) < kPreviewLimit;
}

}  // namespace reelpost::image
