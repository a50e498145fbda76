#pragma once

#include "swf/record.h"

namespace reelpost::swf {

/// Indexes into one of a block's pools or lists.
struct TSWFIntegerList : std::vector<uint32_t> {
    uint32_t GetItem(int position) const { return at(position); }
    void SetItem(int position, uint32_t value) { at(position) = value; }
    int Add(uint32_t value);

    void MapBody(BodyMap& body);
    /// One child "Item" each.
    void MapXml(XmlMap& xml);
};

struct TSWFNameSpaceObject {
    uint8_t Kind = 0;
    uint32_t Name = 0;
};

/// A multiname whose parts are all known only at run time. `MapBody` covers what follows the kind byte.
struct TSWFBasedMultiNameObject : Copyable<TSWFBasedMultiNameObject, Record> {
    static std::unique_ptr<TSWFBasedMultiNameObject> Create(uint8_t kind);
    std::unique_ptr<TSWFBasedMultiNameObject> Clone() const { return Filled(Create(Kind), *this); }
    void MapBody(BodyMap&) override {}
    void MapXml(XmlMap& xml) override { xml.Required("Kind", Kind); }

    uint8_t Kind = 0;
};

struct TSWFmnQName : Copyable<TSWFmnQName, TSWFBasedMultiNameObject> {
    void MapBody(BodyMap& body) override { body.Encoded(NameSpace, Name); }
    void MapXml(XmlMap& xml) override;

    uint32_t NameSpace = 0, Name = 0;
};

struct TSWFmnMultiname : Copyable<TSWFmnMultiname, TSWFBasedMultiNameObject> {
    void MapBody(BodyMap& body) override { body.Encoded(Name, NameSpaceSet); }
    void MapXml(XmlMap& xml) override;

    uint32_t Name = 0, NameSpaceSet = 0;
};

struct TSWFmnRTQName : Copyable<TSWFmnRTQName, TSWFBasedMultiNameObject> {
    void MapBody(BodyMap& body) override { body.Encoded(Name); }
    void MapXml(XmlMap& xml) override;

    uint32_t Name = 0;
};

struct TSWFmnMultinameL : Copyable<TSWFmnMultinameL, TSWFBasedMultiNameObject> {
    void MapBody(BodyMap& body) override { body.Encoded(NameSpaceSet); }
    void MapXml(XmlMap& xml) override;

    uint32_t NameSpaceSet = 0;
};

/// A generic type with its arguments, such as a vector's.
struct TSWFmnTypeName : Copyable<TSWFmnTypeName, TSWFBasedMultiNameObject> {
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    uint32_t Name = 0;
    TSWFIntegerList Parameters;
};

/// An entry of the int pool. A value that takes five bytes leaves the top bits of the last one spare, and some
/// compilers fill them to extend the sign.
struct TSWFAS3Int {
    int32_t Value = 0;
    /// Bits 4 to 7 of the fifth byte.
    uint8_t SpareBits = 0;
};

/// The constants of an ActionScript 3 block. Entry 0 of each pool is implicit and not held: position i is the
/// block's index i + 1. Strings are the file's bytes, which are UTF-8.
///
/// A setter appends for position -1. Any other position outside the pool throws `std::out_of_range`.
class TSWFAS3ConstantPool : public Record {
public:
    /// Appends the source's entries.
    void Assign(const Record& source) override;
    /// Starts with the last byte of the block's version.
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    int IntCount() const { return Integers.size(); }
    int32_t GetInt(int position) const { return Integers.at(position).Value; }
    void SetInt(int position, int32_t value) { Entry(Integers, position) = {value}; }

    int UIntCount() const { return UIntegers.size(); }
    uint32_t GetUInt(int position) const { return UIntegers.at(position); }
    void SetUInt(int position, uint32_t value) { Entry(UIntegers, position) = value; }

    int DoubleCount() const { return Doubles.size(); }
    double GetDouble(int position) const { return Doubles.at(position); }
    void SetDouble(int position, double value) { Entry(Doubles, position) = value; }

    int StringCount() const { return Strings.size(); }
    const std::string& GetString(int position) const { return Strings.at(position); }
    void SetString(int position, std::string value) { Entry(Strings, position) = std::move(value); }

    int NameSpaceCount() const { return NameSpaces.size(); }
    TSWFNameSpaceObject& GetNameSpace(int position) { return NameSpaces.at(position); }
    void SetNameSpace(int position, TSWFNameSpaceObject value) { Entry(NameSpaces, position) = value; }

    int NameSpaceSetCount() const { return NameSpaceSets.size(); }
    TSWFIntegerList& GetNameSpaceSet(int position) { return NameSpaceSets.at(position); }
    void SetNameSpaceSet(int position, TSWFIntegerList value) { Entry(NameSpaceSets, position) = std::move(value); }

    int MultinameCount() const { return Multinames.size(); }
    TSWFBasedMultiNameObject& GetMultiname(int position) const { return *Multinames.at(position); }

    std::vector<TSWFAS3Int> Integers;
    std::vector<uint32_t> UIntegers;
    std::vector<double> Doubles;
    std::vector<std::string> Strings;
    std::vector<TSWFNameSpaceObject> NameSpaces;
    std::vector<TSWFIntegerList> NameSpaceSets;
    std::vector<Owned<TSWFBasedMultiNameObject>> Multinames;

private:
    template <typename T>
    static T& Entry(std::vector<T>& pool, int position) {
        return position == -1 ? pool.emplace_back() : pool.at(position);
    }
};

template <typename T>
void Append(std::vector<T>& target, std::vector<T> items) {
    target.insert(target.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
}

}  // namespace reelpost::swf
