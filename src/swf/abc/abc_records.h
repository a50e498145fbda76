#pragma once

#include "swf/abc/constant_pool.h"

namespace reelpost::swf {

// The records of an ActionScript 3 block. Numbers are indexes into its pools and lists, where 0 means none.

struct TSWFAS3MethodOptions {
    uint32_t Value = 0;
    uint8_t Kind = 0;
};

struct TSWFAS3Method {
    void MapBody(BodyMap& body);
    void MapXml(XmlMap& xml);
    TSWFAS3MethodOptions& AddOption();

    uint32_t Name = 0, ReturnType = 0;
    TSWFIntegerList ParamTypes, ParamNames;
    std::vector<TSWFAS3MethodOptions> Options;
    bool NeedArguments = false, NeedActivation = false, NeedRest = false, SetDxns = false;
    bool HasOptional = false, HasParamNames = false;
    /// Flag bits 0x10 and 0x20, as a number from 0 to 3.
    uint8_t OtherFlags = 0;

private:
    void MapParams(XmlMap& xml);
};

struct TSWFAS3MetadataItem {
    uint32_t Key = 0, Value = 0;
};

struct TSWFAS3MetadataInfo {
    void MapBody(BodyMap& body);
    void MapXml(XmlMap& xml);

    uint32_t Name = 0;
    std::vector<TSWFAS3MetadataItem> Items;
};

struct TSWFAS3Trait {
    void MapBody(BodyMap& body);
    void MapXml(XmlMap& xml);
    /// Slots and constants have a value.
    bool HasValue() const { return TraitType == 0 || TraitType == 6; }

    uint32_t Name = 0;
    uint8_t TraitType = 0;
    bool IsFinal = false, IsOverride = false;
    /// The slot or dispatch id; and the type, class, method or function, as the trait's type has it.
    uint32_t ID = 0, SpecID = 0;
    uint32_t VIndex = 0;
    uint8_t VKind = 0;
    std::optional<TSWFIntegerList> TraitMetadata;
    /// The top bit of the kind byte, which has no meaning yet but is kept.
    bool OtherFlag = false;
};

struct TSWFAS3Traits {
    std::vector<TSWFAS3Trait> Traits;

protected:
    void MapTraits(BodyMap& body) { body.EncodedList(Traits, RecordBody(body)); }
    void MapTraits(XmlMap& xml) { xml.Items("Trait", Traits, XmlMap::Match::kThisName, kRecordXml); }
};

struct TSWFAS3InstanceItem : TSWFAS3Traits {
    void MapBody(BodyMap& body);
    void MapXml(XmlMap& xml);

    uint32_t Name = 0, SuperName = 0, Iinit = 0;
    bool ClassSealed = false, ClassFinal = false, ClassInterface = false;
    /// The four high bits of the flags, which later compilers use.
    uint8_t OtherFlags = 0;
    std::optional<uint32_t> ProtectedNs;
    TSWFIntegerList Interfaces;
};

/// The static side of a class, or a script.
struct TSWFAS3ClassInfo : TSWFAS3Traits {
    void MapBody(BodyMap& body);
    void MapXml(XmlMap& xml);

    uint32_t Init = 0;
};

struct TSWFAS3Exception {
    uint32_t From = 0, To = 0, Target = 0, ExcType = 0, VarName = 0;
};

struct TSWFAS3MethodBodyInfo : TSWFAS3Traits {
    void MapBody(BodyMap& body);
    void MapXml(XmlMap& xml);

    uint32_t Method = 0, MaxStack = 0, LocalCount = 0, InitScopeDepth = 0, MaxScopeDepth = 0;
    Bytes Code;
    std::vector<TSWFAS3Exception> Exceptions;
};

using TSWFAS3Methods = std::vector<TSWFAS3Method>;
using TSWFAS3Metadata = std::vector<TSWFAS3MetadataInfo>;
using TSWFAS3Instance = std::vector<TSWFAS3InstanceItem>;
using TSWFAS3Classes = std::vector<TSWFAS3ClassInfo>;
using TSWFAS3Scripts = std::vector<TSWFAS3ClassInfo>;
using TSWFAS3MethodBodies = std::vector<TSWFAS3MethodBodyInfo>;

}  // namespace reelpost::swf
