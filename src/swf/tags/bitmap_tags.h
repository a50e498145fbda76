#pragma once

#include "swf/tag.h"
#include "swf/tags/tag_codes.h"

namespace reelpost::swf {

// Pixels are never decoded here. JPEG data is held without the markers that frame it in the tag.

struct JpegFraming {
    /// The data was not framed by JPEG markers (it may be a PNG or a GIF), and is written exactly as it is.
    bool Verbatim = false;

protected:
    /// Reads `length` bytes into the tag's data, or writes the data.
    void MapJpeg(BodyMap& body, TSWFDataObject& tag, int64_t length);
};

struct TSWFJPEGTables : Copyable<TSWFJPEGTables, TSWFDataObject>, JpegFraming {
    TSWFJPEGTables() : Copyable(tagJPEGTables) {}
    void MapBody(BodyMap& body) override { MapJpeg(body, *this, body.Engine().Remaining()); }
    void MapXml(XmlMap& xml) override;
};

struct TSWFImageTag : Copyable<TSWFImageTag, TSWFDataObject> {
    using Copyable::Copyable;
    void VisitDefinedIds(const IdVisitor& visit) override { visit(CharacterId); }

    uint16_t CharacterId = 0;
};

/// JPEG data that relies on the movie's tables.
struct TSWFDefineBits : Copyable<TSWFDefineBits, TSWFImageTag>, JpegFraming {
    explicit TSWFDefineBits(uint16_t code = tagDefineBits) : Copyable(code) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
};

struct TSWFDefineBitsJPEG2 : TSWFDefineBits {
    explicit TSWFDefineBitsJPEG2(uint16_t code = tagDefineBitsJPEG2) : TSWFDefineBits(code) {}
    int MinVersion() const override { return 2; }
};

struct TSWFDefineBitsJPEG3 : Copyable<TSWFDefineBitsJPEG3, TSWFDefineBitsJPEG2> {
    TSWFDefineBitsJPEG3() : Copyable(tagDefineBitsJPEG3) {}
    void CopyFrom(const TBasedSWFObject& source) override;
    int MinVersion() const override { return 3; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    TStream& GetAlphaData() { return Alpha.GetData(); }
    void SetAlphaData(TStream* stream) { Alpha.SetData(stream); }

    /// Compressed with zlib.
    DataBlock Alpha;
    DataWriter OnAlphaDataWrite;

private:
    void MapDataFile(XmlMap& xml);
};

/// The data is compressed with zlib.
struct TSWFDefineBitsLossless : Copyable<TSWFDefineBitsLossless, TSWFImageTag> {
    static constexpr uint8_t kPaletteFormat = 3, k15BitFormat = 4, kTrueColorFormat = 5;

    explicit TSWFDefineBitsLossless(uint16_t code = tagDefineBitsLossless) : Copyable(code) {}
    int MinVersion() const override { return 2; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    uint8_t BitmapFormat = 0;
    uint16_t Width = 0, Height = 0;
    /// One less than the number of colours.
    uint8_t BitmapColorTableSize = 0;
};

struct TSWFDefineBitsLossless2 : TSWFDefineBitsLossless {
    TSWFDefineBitsLossless2() : TSWFDefineBitsLossless(tagDefineBitsLossless2) {}
    int MinVersion() const override { return 3; }
};

}  // namespace reelpost::swf
