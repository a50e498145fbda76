#pragma once

#include "swf/tags/do_action.h"
#include "swf/tags/filters.h"
#include "swf/tags/sound_tags.h"

namespace reelpost::swf {

enum TButtonState { bsUp, bsDown, bsOver, bsHitTest };

enum TButtonCondition {
    bcIdleToOverUp,
    bcOverUpToIdle,
    bcOverUpToOverDown,
    bcOverDownToOverUp,
    bcOutDownToOverDown,
    bcOverDownToOutDown,
    bcOutDownToIdle,
    bcIdleToOverDown,
    bcOverDownToIdle
};

/// A character that a button shows in some of its states.
struct TSWFButtonRecord {
    explicit TSWFButtonRecord(uint16_t character_id = 0) : CharacterId(character_id) {}
    /// Only the `extended` layout, that of the second button tag, holds the transform, filters and blend mode.
    void MapBody(BodyMap& body, bool extended);
    void MapXml(XmlMap& xml);

    TSWFMatrix& GetMatrix() { return Matrix; }
    TSWFColorTransform& GetColorTransform() { return ColorTransform; }
    TSWFFilterList& GetFilterList() { return Ensure(FilterList); }

    uint16_t CharacterId;
    uint16_t Depth = 0;
    FlagSet<TButtonState> State;
    TSWFMatrix Matrix;
    TSWFColorTransform ColorTransform;
    std::optional<TSWFFilterList> FilterList;
    std::optional<uint8_t> BlendMode;
};

struct TSWFBasedButton : Copyable<TSWFBasedButton, TSWFObject> {
    using Copyable::Copyable;
    int MinVersion() const override { return 3; }
    void SetReadContext(const ReadContext& context) override { ParseFlag = context.ParseContent; }
    void VisitDefinedIds(const IdVisitor& visit) override { visit(ButtonId); }
    void VisitReferencedIds(const IdVisitor& visit) override;
    TSWFButtonRecord& GetButtonRecord(int index) { return Records.at(index); }

    uint16_t ButtonId = 0;
    std::vector<TSWFButtonRecord> Records;
    bool ParseFlag = false;
    ReadActionsHandler OnReadActions;

protected:
    void MapRecords(BodyMap& body);
    void MapRecords(XmlMap& xml) { xml.Items("ButtonRecord", Records, XmlMap::Match::kThisName, kRecordXml); }
};

struct TSWFDefineButton : Copyable<TSWFDefineButton, TSWFBasedButton> {
    TSWFDefineButton() : Copyable(tagDefineButton) {}
    int MinVersion() const override { return Actions.MinVersion(); }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    TSWFAction& GetAction(int index) const { return Actions.GetAction(index); }

    TSWFActionList Actions;
};

/// The actions that a button runs on some transitions, or on a key.
struct TSWFButtonCondAction : TSWFActionList {
    FlagSet<TButtonCondition> Conditions;
    uint8_t KeyCode = 0;
};

struct TSWFDefineButton2 : Copyable<TSWFDefineButton2, TSWFBasedButton> {
    TSWFDefineButton2() : Copyable(tagDefineButton2) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    TSWFButtonCondAction& GetCondAction(int index) { return CondActions.at(index); }
    /// From the children of an "EventActions" element.
    void ReadCondActionsFromXML(const XmlNode& node, TXMLReadWriteSettings& settings) {
        MapCondActions(XmlMap::From(node, settings));
    }

    bool TrackAsMenu = false;
    std::vector<TSWFButtonCondAction> CondActions;

private:
    void ReadCondActions(TBitsEngine& engine);
    void MapCondActions(XmlMap xml);
};

struct TSWFDefineButtonCxform : Copyable<TSWFDefineButtonCxform, TSWFObject> {
    TSWFDefineButtonCxform() : Copyable(tagDefineButtonCxform) {}
    int MinVersion() const override { return 2; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void VisitReferencedIds(const IdVisitor& visit) override { visit(ButtonId); }

    uint16_t ButtonId = 0;
    TSWFColorTransform ColorTransform;
    /// Some encoders write one transform for each of the button's records.
    std::vector<TSWFColorTransform> FurtherTransforms;
};

struct TSWFDefineButtonSound : Copyable<TSWFDefineButtonSound, TSWFObject> {
    TSWFDefineButtonSound() : Copyable(tagDefineButtonSound) {}
    int MinVersion() const override { return 2; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void VisitReferencedIds(const IdVisitor& visit) override;

    TSWFStartSound& GetOverUpToIdleSound() { return Sounds[0]; }
    TSWFStartSound& GetIdleToOverUpSound() { return Sounds[1]; }
    TSWFStartSound& GetOverUpToOverDownSound() { return Sounds[2]; }
    TSWFStartSound& GetOverDownToOverUpSound() { return Sounds[3]; }

    uint16_t ButtonId = 0;
    /// A transition whose sound id is 0 is silent.
    TSWFStartSound Sounds[4];
};

}  // namespace reelpost::swf
