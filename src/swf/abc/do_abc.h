#pragma once

#include "swf/abc/abc_records.h"
#include "swf/tag.h"
#include "swf/tags/tag_codes.h"

namespace reelpost::swf {

/// A block of ActionScript 3 code: parsed into records, or, when it has data, kept as those bytes.
class TSWFDoABC : public Copyable<TSWFDoABC, TSWFObject>, public DataBlock {
public:
    TSWFDoABC() : Copyable(tagDoABC) {}
    void CopyFrom(const TBasedSWFObject& source) override;
    int MinVersion() const override { return 9; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void SetReadContext(const ReadContext& context) override { ParseFlag = context.ParseContent; }

    /// "46.0.16.0" for version 46.16, which is also what any text of another form gives.
    std::string GetVersionText() const;
    void SetVersionText(std::string_view text);

    bool LazyInitialize = false;
    std::string Name;
    /// The name's terminator and the first three bytes of the block's version.
    uint16_t VersionLow = 0x1000, VersionHigh = 0x2E00;
    bool ParseFlag = false;

    TSWFAS3ConstantPool ConstantPool;
    TSWFAS3Methods Methods;
    TSWFAS3Metadata Metadata;
    /// One for each class.
    TSWFAS3Instance Instances;
    TSWFAS3Classes Classes;
    TSWFAS3Scripts Scripts;
    TSWFAS3MethodBodies MethodBodies;

private:
    void MapBlock(BodyMap& body);
    Bytes BlockBytes();
    void MapContent(XmlMap& xml);
};

}  // namespace reelpost::swf
