#pragma once

#include "swf/tag.h"
#include "swf/tags/tag_codes.h"

namespace reelpost::swf {

// Tags that define no character and place none.

struct TSWFEnd : TSWFObject {
    TSWFEnd() : TSWFObject(tagEnd) {}
};

struct TSWFSetBackgroundColor : Copyable<TSWFSetBackgroundColor, TSWFObject> {
    TSWFSetBackgroundColor() : Copyable(tagSetBackgroundColor) {}
    void MapBody(BodyMap& body) override { body.Rgb(BackgroundColor); }
    void MapXml(XmlMap& xml) override { xml.Rgb("Color", BackgroundColor); }

    TSWFRGB BackgroundColor;
};

struct TSWFProtect : Copyable<TSWFProtect, TSWFObject> {
    explicit TSWFProtect(uint16_t code = tagProtect) : Copyable(code) {}
    int MinVersion() const override { return Hash.empty() && Password.empty() ? 2 : 5; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    std::string Hash;
    /// Never written itself: each writing makes a fresh hash of it.
    std::string Password;
    /// The word before the hash, which some compilers fill.
    uint16_t Reserved = 0;
};

struct TSWFEnableDebugger : TSWFProtect {
    TSWFEnableDebugger() : TSWFProtect(tagEnableDebugger) {}
    int MinVersion() const override { return 5; }
};

struct TSWFEnableDebugger2 : TSWFProtect {
    TSWFEnableDebugger2() : TSWFProtect(tagEnableDebugger2) {}
    int MinVersion() const override { return 6; }
};

struct TSWFFrameLabel : Copyable<TSWFFrameLabel, TSWFObject> {
    explicit TSWFFrameLabel(std::string name = {}) : Copyable(tagFrameLabel), Name(std::move(name)) {}
    int MinVersion() const override { return NamedAnchor ? 6 : 3; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    std::string Name;
    bool NamedAnchor = false;
};

struct TSWFExportAssets : TSWFObject {
    explicit TSWFExportAssets(uint16_t code = tagExportAssets) : TSWFObject(code) {}
    /// Appends the source's assets.
    void Assign(const TBasedSWFObject& source) override;
    int MinVersion() const override { return 5; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void VisitReferencedIds(const IdVisitor& visit) override;

    /// A name that is already there, in any case, takes the new id.
    void AddAsset(const std::string& name, uint16_t id);

    struct Asset {
        uint16_t Id = 0;
        std::string Name;
    };
    std::vector<Asset> Assets;
};

struct TSWFImportAssets : TSWFExportAssets {
    explicit TSWFImportAssets(uint16_t code = tagImportAssets) : TSWFExportAssets(code) {}
    void Assign(const TBasedSWFObject& source) override;
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void VisitDefinedIds(const IdVisitor& visit) override { TSWFExportAssets::VisitReferencedIds(visit); }
    void VisitReferencedIds(const IdVisitor&) override {}

    std::string URL;
};

struct TSWFImportAssets2 : TSWFImportAssets {
    TSWFImportAssets2() : TSWFImportAssets(tagImportAssets2) {}
};

struct TSWFSymbolClass : TSWFExportAssets {
    TSWFSymbolClass() : TSWFExportAssets(tagSymbolClass) {}
    int MinVersion() const override { return 9; }
};

struct TSWFScriptLimits : Copyable<TSWFScriptLimits, TSWFObject> {
    TSWFScriptLimits() : Copyable(tagScriptLimits) {}
    int MinVersion() const override { return 7; }
    void MapBody(BodyMap& body) override { body.Value(MaxRecursionDepth, ScriptTimeoutSeconds); }
    void MapXml(XmlMap& xml) override;

    uint16_t MaxRecursionDepth = 0, ScriptTimeoutSeconds = 0;
};

struct TSWFSetTabIndex : Copyable<TSWFSetTabIndex, TSWFObject> {
    TSWFSetTabIndex() : Copyable(tagSetTabIndex) {}
    int MinVersion() const override { return 7; }
    void MapBody(BodyMap& body) override { body.Value(Depth, TabIndex); }
    void MapXml(XmlMap& xml) override;

    uint16_t Depth = 0, TabIndex = 0;
};

struct TSWFFileAttributes : Copyable<TSWFFileAttributes, TSWFObject> {
    TSWFFileAttributes() : Copyable(tagFileAttributes) {}
    int MinVersion() const override { return 8; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    bool HasMetadata = false, UseNetwork = false, ActionScript3 = false;
    /// How a player of version 10 and later is asked to draw.
    bool UseDirectBlit = false, UseGPU = false;
};

struct TSWFMetadata : Copyable<TSWFMetadata, TSWFObject> {
    explicit TSWFMetadata(std::string text = {}) : Copyable(tagMetadata), Metadata(std::move(text)) {}
    int MinVersion() const override { return 8; }
    void MapBody(BodyMap& body) override { body.String(Metadata); }
    void MapXml(XmlMap& xml) override;

    std::string Metadata;
};

struct TSWFProductInfo : Copyable<TSWFProductInfo, TSWFObject> {
    TSWFProductInfo() : Copyable(tagProductInfo) {}
    int MinVersion() const override { return 9; }
    void MapBody(BodyMap& body) override {
        body.Value(ProductId, Edition, MajorVersion, MinorVersion, BuildLow, BuildHigh, CompileDate);
    }
    void MapXml(XmlMap& xml) override;

    uint32_t ProductId = 0, Edition = 0;
    uint8_t MajorVersion = 0, MinorVersion = 0;
    uint32_t BuildLow = 0, BuildHigh = 0;
    uint64_t CompileDate = 0;
};

struct TSWFDefineScalingGrid : Copyable<TSWFDefineScalingGrid, TSWFObject> {
    TSWFDefineScalingGrid() : Copyable(tagDefineScalingGrid) {}
    int MinVersion() const override { return 8; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void VisitReferencedIds(const IdVisitor& visit) override { visit(CharacterId); }

    uint16_t CharacterId = 0;
    TSWFRect Splitter;
};

struct TSWFDefineSceneAndFrameLabelData : Copyable<TSWFDefineSceneAndFrameLabelData, TSWFObject> {
    TSWFDefineSceneAndFrameLabelData() : Copyable(tagDefineSceneAndFrameLabelData) {}
    int MinVersion() const override { return 9; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    struct NamedFrame {
        uint32_t Frame = 0;
        std::string Name;
    };
    std::vector<NamedFrame> Scenes, FrameLabels;
};

struct TSWFDefineBinaryData : Copyable<TSWFDefineBinaryData, TSWFDataObject> {
    TSWFDefineBinaryData() : Copyable(tagDefineBinaryData) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void VisitDefinedIds(const IdVisitor& visit) override { visit(CharacterId); }

    uint16_t CharacterId = 0;
};

}  // namespace reelpost::swf
