#include "swf/tags/button_tags.h"

namespace reelpost::swf {

namespace {

constexpr std::string_view kStateNames[] = {"Up", "Down", "Over", "HitTest"};
constexpr std::string_view kConditionNames[] = {"IdleToOverUp",     "OverUpToIdle",      "OverUpToOverDown",
                                                "OverDownToOverUp", "OutDownToOverDown", "OverDownToOutDown",
                                                "OutDownToIdle",    "IdleToOverDown",    "OverDownToIdle"};
constexpr TButtonCondition kSoundTransitions[] = {bcOverUpToIdle, bcIdleToOverUp, bcOverUpToOverDown,
                                                  bcOverDownToOverUp};

/// One bit for each of the members, in the order given.
template <typename Flag>
void MapMembers(BodyMap& body, FlagSet<Flag>& set, std::initializer_list<Flag> members) {
    for (Flag member : members) {
        bool present = set.Has(member);
        body.Flags(present);
        set.Set(member, present);
    }
}

template <typename Flag>
void MapMembers(XmlMap& xml, std::string_view name, FlagSet<Flag>& set, Words words) {
    uint32_t bits = set.Bits();
    xml.Set(name, bits, words);
    set = FlagSet<Flag>::FromBits(bits);
}

void MapCondAction(BodyMap& body, TSWFButtonCondAction& action, bool parse) {
    MapMembers(body, action.Conditions,
               {bcIdleToOverDown, bcOutDownToIdle, bcOutDownToOverDown, bcOverDownToOutDown, bcOverDownToOverUp,
                bcOverUpToOverDown, bcOverUpToIdle, bcIdleToOverUp});
    body.Bits(action.KeyCode, 7);
    MapMembers(body, action.Conditions, {bcOverDownToIdle});
    MapActions(body, action, parse);
}

}  // namespace

void TSWFButtonRecord::MapBody(BodyMap& body, bool extended) {
    body.Reserved(extended ? 2 : 4);
    if (extended) body.Presence(BlendMode, FilterList);
    MapMembers(body, State, {bsHitTest, bsDown, bsOver, bsUp});
    body.Value(CharacterId, Depth);
    body.Matrix(Matrix);
    if (!extended) return;
    body.ColorTransform(ColorTransform, true);
    if (FilterList) FilterList->MapBody(body);
    if (BlendMode) body.Value(*BlendMode);
}

void TSWFButtonRecord::MapXml(XmlMap& xml) {
    xml.Defaulted("ID", CharacterId, CharacterId);
    xml.Required("Depth", Depth);
    MapMembers(xml, "State", State, kStateNames);
    xml.Optional("BlendMode", BlendMode);
    xml.Matrix(Matrix);
    if (xml.HasChild("ColorTransform", ColorTransform.HasTerms())) xml.ColorTransform(ColorTransform);
    MapFilters(xml, FilterList);
}

void TSWFBasedButton::VisitReferencedIds(const IdVisitor& visit) {
    for (TSWFButtonRecord& record : Records) visit(record.CharacterId);
}

void TSWFBasedButton::MapRecords(BodyMap& body) {
    body.Terminated(Records, [&](TSWFButtonRecord& record) {
        // A record of no state is never shown, and its flags would end the list.
        if (body.Reading() || !record.State.Empty()) record.MapBody(body, TagCode == tagDefineButton2);
    });
}

void TSWFDefineButton::MapBody(BodyMap& body) {
    body.Value(ButtonId);
    MapRecords(body);
    MapActions(body, Actions, ParseFlag);
}

void TSWFDefineButton::MapXml(XmlMap& xml) {
    xml.Defaulted("ID", ButtonId, ButtonId);
    MapRecords(xml);
    xml.ChildIf("EventActions", !Actions.empty(),
                [&](XmlMap& child) { MapActions(child, Actions, *this, OnReadActions); });
}

void TSWFDefineButton2::MapBody(BodyMap& body) {
    TBitsEngine& engine = body.Engine();
    body.Value(ButtonId);
    body.Reserved(7);
    body.Flags(TrackAsMenu);
    // This field, and the size field of each handler, holds the distance to the next handler; 0 for none.
    int64_t link_position = engine.Position();
    const bool has_actions = body.As<uint16_t>(0) != 0;
    MapRecords(body);
    if (body.Reading()) return has_actions ? ReadCondActions(engine) : void();
    for (TSWFButtonCondAction& action : CondActions) {
        engine.Patch<uint16_t>(link_position, engine.Position() - link_position);
        link_position = engine.Position();
        engine.WriteWord(0);
        MapCondAction(body, action, ParseFlag);
    }
}

void TSWFDefineButton2::ReadCondActions(TBitsEngine& engine) {
    while (!engine.AtEnd()) {
        const uint16_t size = engine.ReadWord();
        Bytes storage;
        ViewStream handler(engine.ReadBlock(size != 0 ? size - 2 : engine.Remaining(), storage));
        TBitsEngine in(handler);
        BodyMap body(in, Direction::kRead);
        MapCondAction(body, CondActions.emplace_back(), ParseFlag);
    }
}

void TSWFDefineButton2::MapCondActions(XmlMap xml) {
    xml.Items("Actions", CondActions, XmlMap::Match::kThisName, [&](XmlMap& child, TSWFButtonCondAction& action) {
        MapMembers(child, "Event", action.Conditions, kConditionNames);
        child.Has("KeyCode", action.KeyCode != 0) ? child.Bits("KeyCode", action.KeyCode, 7) : void(action.KeyCode = 0);
        MapActions(child, action, *this, OnReadActions);
    });
}

void TSWFDefineButton2::MapXml(XmlMap& xml) {
    xml.Defaulted("ID", ButtonId, ButtonId);
    xml.Defaulted("TrackAsMenu", TrackAsMenu);
    MapRecords(xml);
    xml.ChildIf("EventActions", !CondActions.empty(), [&](XmlMap& child) {
        IsForHandler(child, OnReadActions) ? OnReadActions(*this, child.Node()) : MapCondActions(child);
    });
}

void TSWFDefineButtonCxform::MapBody(BodyMap& body) {
    body.Value(ButtonId);
    body.ColorTransform(ColorTransform, false);
    body.Rest(FurtherTransforms, [&](TSWFColorTransform& transform) { body.ColorTransform(transform, false); });
}

void TSWFDefineButtonCxform::MapXml(XmlMap& xml) {
    xml.Required("ID", ButtonId);
    xml.ColorTransform(ColorTransform);
    xml.Items("Further", FurtherTransforms, XmlMap::Match::kThisName,
              [](XmlMap& child, TSWFColorTransform& transform) { child.ColorTransform(transform); });
}

void TSWFDefineButtonSound::MapBody(BodyMap& body) {
    body.Value(ButtonId);
    for (TSWFStartSound& sound : Sounds) {
        // Some encoders leave out the silent transitions at the end.
        if (body.Reading() && body.Engine().AtEnd()) break;
        body.Value(sound.SoundId);
        if (sound.SoundId != 0) sound.MapSoundInfo(body);
    }
}

void TSWFDefineButtonSound::MapXml(XmlMap& xml) {
    xml.Required("ID", ButtonId);
    for (int i = 0; i < 4; ++i) {
        xml.ChildIf(kConditionNames[kSoundTransitions[i]], Sounds[i].SoundId != 0,
                    [&](XmlMap& child) { Sounds[i].MapXml(child); });
    }
}

void TSWFDefineButtonSound::VisitReferencedIds(const IdVisitor& visit) {
    visit(ButtonId);
    for (TSWFStartSound& sound : Sounds) {
        if (sound.SoundId != 0) visit(sound.SoundId);
    }
}

}  // namespace reelpost::swf
