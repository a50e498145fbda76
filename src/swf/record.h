#pragma once

#include <memory>

#include "swf/io/body_map.h"
#include "swf/xml/xml_map.h"

namespace reelpost::swf {

/// Gives a class the `Assign` that copies all its fields. A source of a base class gives the fields that it has.
template <typename Derived, typename Base>
class Copyable : public Base {
public:
    using Base::Base;

    void Assign(const typename Base::Root& source) override {
        const auto* same = dynamic_cast<const Derived*>(&source);
        if (same == nullptr) return Base::Assign(source);
        static_cast<Derived&>(*this) = *same;
    }
};

/// A part of a tag that has a binary and an XML form, each stated once for both directions.
class Record {
public:
    using Root = Record;
    virtual ~Record() = default;

    virtual void Assign(const Record&) { throw ESWFError("Records of different kinds cannot be assigned"); }
    virtual void MapBody(BodyMap& body) = 0;
    virtual void MapXml(XmlMap& xml) = 0;

    void ReadFromStream(TBitsEngine& engine) { MapBodyOf(*this, engine, Direction::kRead); }
    virtual void WriteToStream(TBitsEngine& engine) { MapBodyOf(*this, engine, Direction::kWrite); }
    void ReadFromXML(const XmlNode& node, TXMLReadWriteSettings& settings) {
        MapXmlOf(*this, XmlMap::From(node, settings));
    }
    void WriteToXML(XmlNode& node, TXMLReadWriteSettings& settings) { MapXmlOf(*this, XmlMap::To(node, settings)); }

    template <typename Mapped>
    static void MapBodyOf(Mapped& mapped, TBitsEngine& engine, Direction direction) {
        BodyMap body(engine, direction);
        mapped.MapBody(body);
    }
    template <typename Mapped>
    static void MapXmlOf(Mapped& mapped, XmlMap xml) {
        mapped.MapXml(xml);
    }
};

/// A `unique_ptr` that is copied through its target's `Clone`, so that whatever holds it stays a value.
template <typename T>
class Owned : public std::unique_ptr<T> {
public:
    Owned() = default;
    template <std::derived_from<T> U>
    Owned(std::unique_ptr<U> target) : std::unique_ptr<T>(std::move(target)) {}
    Owned(const Owned& other) : std::unique_ptr<T>(other ? other->Clone() : nullptr) {}
    Owned(Owned&&) noexcept = default;
    Owned& operator=(Owned other) noexcept {
        this->swap(other);
        return *this;
    }
};

/// `empty`, filled from `source`.
template <typename T>
std::unique_ptr<T> Filled(std::unique_ptr<T> empty, const std::type_identity_t<T>& source) {
    empty->Assign(source);
    return empty;
}

/// The value of an optional field, which is made present when it is not.
template <typename T>
T& Ensure(std::optional<T>& field) {
    return field ? *field : field.emplace();
}

// Item mappings for lists of records.
constexpr auto kRecordXml = [](XmlMap& xml, auto& record) { record.MapXml(xml); };
inline auto RecordBody(BodyMap& body) {
    return [&body](auto& record) { record.MapBody(body); };
}

}  // namespace reelpost::swf
