#include "swf/abc/constant_pool.h"

#include "platform/base/number_text.h"

namespace reelpost::swf {

namespace {

constexpr uint64_t kPlainNaN = 0xFFF8000000000000;

/// The stored count includes the implicit entry, except that an empty pool says 0.
template <typename List, typename Map>
void MapPool(BodyMap& body, List& pool, Map map) {
    const uint32_t count = body.EncodedCount(pool.empty() ? 0 : pool.size() + 1);
    body.Items(pool, std::max(count, 1u) - 1, map);
}

void MapDouble(XmlMap& xml, double& value) {
    xml.Required(XmlMap::kContent, value);
    if (!std::isnan(value)) return;
    // All NaNs are shown alike, so one of another kind also gives its bits.
    auto bits = xml.Reading() ? kPlainNaN : std::bit_cast<uint64_t>(value);
    if (xml.Has("Bits", bits != kPlainNaN)) {
        xml.Converted(
            "Bits", [&] { return IntToHex(bits, 16); },
            [&](const std::string& text) { bits = StrToInt64("$" + text); });
    }
    value = std::bit_cast<double>(bits);
}

constexpr uint32_t kFiveByteInts = 1u << 28;

TSWFAS3Int ReadInt(TBitsEngine& engine) {
    TSWFAS3Int entry;
    for (int shift = 0; shift < 35; shift += 7) {
        const uint8_t byte = engine.ReadByte();
        entry.Value = static_cast<int32_t>(static_cast<uint32_t>(entry.Value) | (byte & 0x7Fu) << shift);
        if (shift == 28) entry.SpareBits = byte >> 4;
        if (byte < 0x80) break;
    }
    return entry;
}

void WriteInt(TBitsEngine& engine, const TSWFAS3Int& entry) {
    auto value = static_cast<uint32_t>(entry.Value);
    if (value < kFiveByteInts) return engine.WriteEncodedU32(value);
    for (int i = 0; i < 4; ++i, value >>= 7) engine.WriteByte(value | 0x80);
    engine.WriteByte(value | entry.SpareBits << 4);
}

}  // namespace

int TSWFIntegerList::Add(uint32_t value) {
    push_back(value);
    return size() - 1;
}

void TSWFIntegerList::MapBody(BodyMap& body) {
    body.EncodedList(*this, [&](uint32_t& value) { body.Encoded(value); });
}

void TSWFIntegerList::MapXml(XmlMap& xml) {
    xml.Items("Item", *this, XmlMap::Match::kAnyName,
              [](XmlMap& item, uint32_t& value) { item.Required(XmlMap::kContent, value); });
}

std::unique_ptr<TSWFBasedMultiNameObject> TSWFBasedMultiNameObject::Create(uint8_t kind) {
    std::unique_ptr<TSWFBasedMultiNameObject> name;
    switch (kind) {
        case 0x07:
        case 0x0D: name = std::make_unique<TSWFmnQName>(); break;
        case 0x09:
        case 0x0E: name = std::make_unique<TSWFmnMultiname>(); break;
        case 0x0F:
        case 0x10: name = std::make_unique<TSWFmnRTQName>(); break;
        case 0x11:
        case 0x12: name = std::make_unique<TSWFBasedMultiNameObject>(); break;
        case 0x1D: name = std::make_unique<TSWFmnTypeName>(); break;
        default: name = std::make_unique<TSWFmnMultinameL>();
    }
    name->Kind = kind;
    return name;
}

void TSWFmnQName::MapXml(XmlMap& xml) {
    TSWFBasedMultiNameObject::MapXml(xml);
    xml.Required("NameSpace", NameSpace);
    xml.Required("Name", Name);
}

void TSWFmnMultiname::MapXml(XmlMap& xml) {
    TSWFBasedMultiNameObject::MapXml(xml);
    xml.Required("NameSpaceSET", NameSpaceSet);
    xml.Required("Name", Name);
}

void TSWFmnRTQName::MapXml(XmlMap& xml) {
    TSWFBasedMultiNameObject::MapXml(xml);
    xml.Required("Name", Name);
}

void TSWFmnMultinameL::MapXml(XmlMap& xml) {
    TSWFBasedMultiNameObject::MapXml(xml);
    xml.Required("NameSpaceSET", NameSpaceSet);
}

void TSWFmnTypeName::MapBody(BodyMap& body) {
    body.Encoded(Name);
    Parameters.MapBody(body);
}

void TSWFmnTypeName::MapXml(XmlMap& xml) {
    TSWFBasedMultiNameObject::MapXml(xml);
    xml.Required("Name", Name);
    Parameters.MapXml(xml);
}

void TSWFAS3ConstantPool::Assign(const Record& source) {
    const auto* pool = dynamic_cast<const TSWFAS3ConstantPool*>(&source);
    if (pool == nullptr) return Record::Assign(source);
    Append(Integers, pool->Integers);
    Append(UIntegers, pool->UIntegers);
    Append(Doubles, pool->Doubles);
    Append(Strings, pool->Strings);
    Append(NameSpaces, pool->NameSpaces);
    Append(NameSpaceSets, pool->NameSpaceSets);
    Append(Multinames, pool->Multinames);
}

void TSWFAS3ConstantPool::MapBody(BodyMap& body) {
    TBitsEngine& engine = body.Engine();
    body.Reserved(8);
    MapPool(body, Integers,
            [&](TSWFAS3Int& entry) { body.Reading() ? void(entry = ReadInt(engine)) : WriteInt(engine, entry); });
    MapPool(body, UIntegers, [&](uint32_t& value) { body.Encoded(value); });
    MapPool(body, Doubles, [&](double& value) { body.Value(value); });
    MapPool(body, Strings, [&](std::string& text) {
        body.Reading() ? void(text = engine.ReadLengthPrefixedString(true)) : engine.WriteEncodedString(text);
    });
    MapPool(body, NameSpaces, [&](TSWFNameSpaceObject& space) {
        body.Value(space.Kind);
        body.Encoded(space.Name);
    });
    MapPool(body, NameSpaceSets, RecordBody(body));
    MapPool(body, Multinames, [&](Owned<TSWFBasedMultiNameObject>& name) {
        const uint8_t kind = body.As<uint8_t>(name ? name->Kind : 0);
        if (body.Reading()) name = TSWFBasedMultiNameObject::Create(kind);
        name->MapBody(body);
    });
}

void TSWFAS3ConstantPool::MapXml(XmlMap& xml) {
    constexpr auto kNamed = XmlMap::Match::kThisName;
    xml.Items("Int", Integers, kNamed, [](XmlMap& item, TSWFAS3Int& entry) {
        item.Required(XmlMap::kContent, entry.Value);
        if (item.Has("SpareBits", entry.SpareBits != 0)) item.Bits("SpareBits", entry.SpareBits, 4);
    });
    xml.Items("UInt", UIntegers, kNamed, [](XmlMap& item, uint32_t& value) {
        int64_t wide = value;
        item.Required(XmlMap::kContent, wide);
        value = static_cast<uint32_t>(wide);
    });
    xml.Items("Double", Doubles, kNamed, MapDouble);
    xml.Items("Strings", Strings, kNamed, [](XmlMap& item, std::string& text) {
        std::string shown = PercentEncode(text);
        item.Required(XmlMap::kContent, shown);
        if (item.Reading()) text = PercentDecode(shown);
    });
    xml.Items("NameSpace", NameSpaces, kNamed, [](XmlMap& item, TSWFNameSpaceObject& space) {
        item.Required("Kind", space.Kind);
        item.Required(XmlMap::kContent, space.Name);
    });
    xml.Items("NameSpaceSET", NameSpaceSets, kNamed, kRecordXml);
    xml.Items("Multiname", Multinames, kNamed, [](XmlMap& item, Owned<TSWFBasedMultiNameObject>& name) {
        if (item.Reading()) name = TSWFBasedMultiNameObject::Create(item.Node().GetIntOf<uint8_t>("Kind"));
        name->MapXml(item);
    });
}

}  // namespace reelpost::swf
