#pragma once

#include "swf/record.h"

namespace reelpost::swf {

/// One instruction of ActionScript 1 or 2.
class TSWFAction {
public:
    using Root = TSWFAction;
    /// From this code up an action has a length word and a body.
    static constexpr uint8_t kFirstLongCode = 0x80;

    explicit TSWFAction(uint8_t code) : Code(code) {}
    TSWFAction(const TSWFAction&) = default;
    /// An action keeps its own code.
    TSWFAction& operator=(const TSWFAction& source) {
        BodyLength = source.BodyLength;
        return *this;
    }
    virtual ~TSWFAction() = default;

    virtual void Assign(const TSWFAction& source) { *this = source; }
    virtual int MinVersion() const { return 3; }

    /// Reads `BodyLength` bytes. Answers false when the action's fields do not fill exactly that many.
    bool ReadFromStream(TBitsEngine& engine);
    void WriteActionBody(TBitsEngine& engine) { Record::MapBodyOf(*this, engine, Direction::kWrite); }
    /// The code, the length and the body.
    virtual void WriteToStream(TBitsEngine& engine);
    void ReadFromXML(const XmlNode& node, TXMLReadWriteSettings& settings) {
        Record::MapXmlOf(*this, XmlMap::From(node, settings));
    }
    void WriteToXML(XmlNode& node, TXMLReadWriteSettings& settings) {
        Record::MapXmlOf(*this, XmlMap::To(node, settings));
    }

    virtual void MapBody(BodyMap&) {}
    virtual void MapXml(XmlMap&) {}

    /// The bytes that it took in the file, as read or as last written.
    virtual int64_t TotalSize() const { return Code < kFirstLongCode ? 1 : BodyLength + 3; }
    /// Itself, when it holds offsets into its list.
    virtual class BranchAction* AsBranch() { return nullptr; }

    const uint8_t Code;
    uint16_t BodyLength = 0;
};

template <int kVersion>
struct ActionSince : TSWFAction {
    using TSWFAction::TSWFAction;
    int MinVersion() const override { return kVersion; }
};
using TSWFAction4 = ActionSince<4>;
using TSWFAction5 = ActionSince<5>;
using TSWFAction6 = ActionSince<6>;
using TSWFAction7 = ActionSince<7>;

/// Whole actions as bytes, written as they are.
class TSWFActionByteCode : public TSWFAction4, public DataBlock {
public:
    static constexpr uint8_t kCode = 0xFE;
    explicit TSWFActionByteCode(Bytes bytes = {}) : TSWFAction4(kCode) { SetBytes(std::move(bytes)); }

    void Assign(const TSWFAction& source) override;
    void WriteToStream(TBitsEngine& engine) override { WriteData(engine); }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override { xml.Hex(*this); }
    int64_t TotalSize() const override { return DataSize(); }

    uint8_t GetByte(int64_t position);
    void SetByte(int64_t position, uint8_t byte);
    std::string GetHexData() const { return BytesToHex(GetBytes()); }
    void SetHexData(std::string_view text) { SetBytes(HexToBytes(text)); }

private:
    TStream& DataAt(int64_t position);
};

/// A label: it names a place in a list, and takes no bytes.
class TSWFOffsetMarker : public Copyable<TSWFOffsetMarker, TSWFAction> {
public:
    static constexpr uint8_t kCode = 0xFF;
    TSWFOffsetMarker() : Copyable(kCode) {}

    void WriteToStream(TBitsEngine& engine) override { RecordedPosition = engine.Position() + Beyond; }
    void MapXml(XmlMap& xml) override {
        xml.Required("Label", LabelText);
        xml.IfSet("Beyond", Beyond);
    }
    int64_t TotalSize() const override { return 0; }

    std::string LabelText;
    /// How far past the end of its list, where it stands, its branches lead.
    int64_t Beyond = 0;
    /// Where it stood when its list was last written; none when it is in no list.
    std::optional<int64_t> RecordedPosition;
};

}  // namespace reelpost::swf
