#pragma once

#include "swf/actions/action.h"

namespace reelpost::swf {

// Actions whose bodies are a few plain fields. Their strings are bytes, written as they are.

struct TSWFActionGotoFrame : Copyable<TSWFActionGotoFrame, TSWFAction> {
    static constexpr uint8_t kCode = 0x81;
    TSWFActionGotoFrame() : Copyable(kCode) {}
    void MapBody(BodyMap& body) override { body.Value(Frame); }
    void MapXml(XmlMap& xml) override { xml.Required("Frame", Frame); }

    uint16_t Frame = 0;
};

struct TSWFActionGetUrl : Copyable<TSWFActionGetUrl, TSWFAction> {
    static constexpr uint8_t kCode = 0x83;
    TSWFActionGetUrl() : Copyable(kCode) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    std::string URL, Target;
};

struct TSWFActionStoreRegister : Copyable<TSWFActionStoreRegister, TSWFAction5> {
    static constexpr uint8_t kCode = 0x87;
    TSWFActionStoreRegister() : Copyable(kCode) {}
    void MapBody(BodyMap& body) override { body.Value(RegisterNumber); }
    void MapXml(XmlMap& xml) override { xml.Required("RegisterNumber", RegisterNumber); }

    uint8_t RegisterNumber = 0;
};

struct TSWFActionConstantPool : TSWFAction5 {
    static constexpr uint8_t kCode = 0x88;
    TSWFActionConstantPool() : TSWFAction5(kCode) {}
    /// Appends the source's constants.
    void Assign(const TSWFAction& source) override;
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    std::vector<std::string> Constants;
};

struct TSWFActionWaitForFrame : Copyable<TSWFActionWaitForFrame, TSWFAction> {
    static constexpr uint8_t kCode = 0x8A;
    TSWFActionWaitForFrame() : Copyable(kCode) {}
    void MapBody(BodyMap& body) override { body.Value(Frame, SkipCount); }
    void MapXml(XmlMap& xml) override;

    uint16_t Frame = 0;
    uint8_t SkipCount = 0;
};

struct TSWFActionSetTarget : Copyable<TSWFActionSetTarget, TSWFAction> {
    static constexpr uint8_t kCode = 0x8B;
    TSWFActionSetTarget() : Copyable(kCode) {}
    void MapBody(BodyMap& body) override { body.String(TargetName); }
    void MapXml(XmlMap& xml) override { xml.Required("TargetName", TargetName); }

    std::string TargetName;
};

struct TSWFActionGoToLabel : Copyable<TSWFActionGoToLabel, TSWFAction> {
    static constexpr uint8_t kCode = 0x8C;
    TSWFActionGoToLabel() : Copyable(kCode) {}
    void MapBody(BodyMap& body) override { body.String(Label); }
    void MapXml(XmlMap& xml) override { xml.Required("Label", Label); }

    std::string Label;
};

struct TSWFActionWaitForFrame2 : Copyable<TSWFActionWaitForFrame2, TSWFAction4> {
    static constexpr uint8_t kCode = 0x8D;
    TSWFActionWaitForFrame2() : Copyable(kCode) {}
    void MapBody(BodyMap& body) override { body.Value(SkipCount); }
    void MapXml(XmlMap& xml) override { xml.Required("SkipCount", SkipCount); }

    uint8_t SkipCount = 0;
};

struct TSWFActionGetURL2 : Copyable<TSWFActionGetURL2, TSWFAction4> {
    static constexpr uint8_t kCode = 0x9A;
    TSWFActionGetURL2() : Copyable(kCode) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    bool LoadTargetFlag = false, LoadVariablesFlag = false;
    /// 0 none, 1 GET, 2 POST.
    uint8_t SendVarsMethod = 0;
};

struct TSWFActionGotoFrame2 : Copyable<TSWFActionGotoFrame2, TSWFAction4> {
    static constexpr uint8_t kCode = 0x9F;
    TSWFActionGotoFrame2() : Copyable(kCode) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    bool PlayFlag = false;
    std::optional<uint16_t> SceneBias;
};

}  // namespace reelpost::swf
