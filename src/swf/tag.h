#pragma once

#include "swf/record.h"

namespace reelpost::swf {

/// What a tag must know of its movie before it reads itself.
struct ReadContext {
    uint8_t Version = 0;
    /// Whether scripts become objects or stay bytes.
    bool ParseContent = false;
    /// That of the timeline's latest stream head.
    uint8_t StreamSoundFormat = 0;
    /// How many sprites lie around the tag.
    int Nesting = 0;
};

using IdVisitor = std::function<void(uint16_t& id)>;
/// Reads an element's actions in place of the built-in reader.
using ReadActionsHandler = std::function<void(class TSWFObject& sender, const XmlNode& node)>;

/// Anything that can stand in a movie's or a sprite's list: a tag, or an object of the movie builder.
class TBasedSWFObject {
public:
    using Root = TBasedSWFObject;
    virtual ~TBasedSWFObject() = default;

    virtual void Assign(const TBasedSWFObject& source) = 0;
    /// `Assign`, but no data stays shared with the source.
    virtual void CopyFrom(const TBasedSWFObject& source) { Assign(source); }
    /// 0 for a tag, 1 for a builder object.
    virtual int ObjectLevel() const = 0;
    virtual int MinVersion() const { return 1; }
    virtual void WriteToStream(TBitsEngine& engine) = 0;
    virtual void ReadFromXML(const XmlNode&, TXMLReadWriteSettings&) {}

    /// Tells an object whose layout depends on it which version of the format it will be written into.
    virtual void SetSWFVersion(uint8_t) {}
};

using ObjectList = std::vector<std::unique_ptr<TBasedSWFObject>>;

/// A tag. A new kind states its layout in `MapBody` and its element in `MapXml`, and gets a row in the tag table.
class TSWFObject : public TBasedSWFObject {
public:
    explicit TSWFObject(uint16_t code) : TagCode(code) {}
    TSWFObject(const TSWFObject&) = default;
    /// A tag keeps its own code.
    TSWFObject& operator=(const TSWFObject& source) {
        BodyLength = source.BodyLength;
        return *this;
    }

    void Assign(const TBasedSWFObject& source) override;
    int ObjectLevel() const final { return 0; }

    /// Reads `BodyLength` bytes, and throws when the tag's fields need more.
    void ReadFromStream(TBitsEngine& engine);
    /// The body may start anywhere in the engine's stream, so a writer measures positions from where it began.
    void WriteTagBody(TBitsEngine& engine) { Record::MapBodyOf(*this, engine, Direction::kWrite); }
    /// The header and the body.
    void WriteToStream(TBitsEngine& engine) override;
    void ReadFromXML(const XmlNode& node, TXMLReadWriteSettings& settings) override {
        Record::MapXmlOf(*this, XmlMap::From(node, settings));
    }
    void WriteToXML(XmlNode& node, TXMLReadWriteSettings& settings) {
        Record::MapXmlOf(*this, XmlMap::To(node, settings));
    }

    virtual void MapBody(BodyMap&) {}
    virtual void MapXml(XmlMap&) {}
    virtual void SetReadContext(const ReadContext& context) { SetSWFVersion(context.Version); }
    /// The character ids that the tag gives out, and those that it uses.
    virtual void VisitDefinedIds(const IdVisitor&) {}
    virtual void VisitReferencedIds(const IdVisitor&) {}

    /// The code in the file, which for a raw tag is not `TagCode`.
    virtual uint16_t StoredCode() const { return TagCode; }
    int64_t GetTotalSizeGuess() const { return BodyLength + (BodyLength > 62 ? 6 : 2); }

    /// As read, or as last written.
    int64_t BodyLength = 0;
    uint16_t TagCode;
    /// Whether the strings are text in the system code page, which a movie stores as its version reads them,
    /// rather than the bytes to store.
    bool HoldsText = false;

private:
    void WriteAtEnd(TBitsEngine& engine, TMemoryStream& target, uint16_t code, bool force_long);
};

/// The stored code of a tag; -1 for a builder object.
int CodeOf(const TBasedSWFObject& object);

void WriteTagHeader(TBitsEngine& engine, uint16_t code, int64_t length, bool force_long);

/// Writes a tag from `length` bytes at the position of `body`, or from all its bytes when that is 0.
void WriteRawTag(TStream& target, uint16_t code, TMemoryStream& body, int64_t length = 0);

/// A tag that ends with data which the model does not interpret.
class TSWFDataObject : public Copyable<TSWFDataObject, TSWFObject>, public DataBlock {
public:
    using Copyable::Copyable;
    using DataWriter = std::function<void(TSWFDataObject& tag, TBitsEngine& engine)>;

    void CopyFrom(const TBasedSWFObject& source) override;

    /// Writes the data part of the body in place of the stored bytes, wherever in the engine's stream that lies.
    DataWriter OnDataWrite;

protected:
    /// The rest of the body.
    void MapData(BodyMap& body);
};

/// Any tag, as its bytes: one of an unknown kind, or one that could not be parsed.
class TSWFByteCodeTag : public Copyable<TSWFByteCodeTag, TSWFDataObject> {
public:
    static constexpr uint16_t kCode = 240;
    explicit TSWFByteCodeTag(uint16_t kept_code = 0, std::string description = {})
        : Copyable(kCode), KeptCode(kept_code), Description(std::move(description)) {}

    void MapBody(BodyMap& body) override { MapData(body); }
    void MapXml(XmlMap& xml) override { xml.Data(DataKind::kOther, *this, "_" + std::to_string(KeptCode)); }
    uint16_t StoredCode() const override { return KeptCode; }

    uint16_t KeptCode;
    std::string Description;
};

}  // namespace reelpost::swf
