#include "swf/tags/clip_actions.h"

namespace reelpost::swf {

namespace {

constexpr std::string_view kEventNames[] = {"KeyUp",    "KeyDown",        "MouseUp",  "MouseDown", "MouseMove",
                                            "Unload",   "EnterFrame",     "Load",     "DragOver",  "RollOut",
                                            "RollOver", "ReleaseOutside", "Release",  "Press",     "Initialize",
                                            "Data",     "Construct",      "KeyPress", "DragOut"};

int FlagBytes(uint8_t version) { return version < 6 ? 2 : 4; }

TClipEvents KnownTo(uint8_t version, TClipEvents events) {
    return version < 6 ? TClipEvents::FromBits(events.Bits() & 0xFFFF) : events;
}

/// Turns a set of events into the file's flags, or back: each byte holds its events from its highest one down.
uint32_t Mirrored(uint32_t bits) {
    uint32_t result = 0;
    for (int event = ceKeyUp; event <= ceDragOut; ++event) {
        result |= (bits >> event & 1) << (event < ceConstruct ? event ^ 7 : ceConstruct + ceDragOut - event);
    }
    return result;
}

void WriteFlags(TBitsEngine& engine, TClipEvents events, uint8_t version) {
    version < 6 ? engine.WriteWord(Mirrored(events.Bits())) : engine.WriteDWord(Mirrored(events.Bits()));
}

bool HoldsItsEnd(const TSWFActionList& actions) {
    if (actions.empty() || actions.back()->Code != TSWFActionByteCode::kCode) return false;
    const Bytes bytes = static_cast<const TSWFActionByteCode&>(*actions.back()).GetBytes();
    ViewStream stream(bytes);
    TBitsEngine engine(stream);
    return FindActionListEnd(engine) > 0;
}

void ReadHandler(TBitsEngine& engine, TSWFClipActionRecord& record, bool parse) {
    Bytes storage;
    ViewStream handler(engine.ReadBlock(engine.ReadDWord(), storage));
    TBitsEngine in(handler);
    if (record.Events.Has(ceKeyPress)) record.KeyCode = in.ReadByte();
    if (!parse) return record.push_back(std::make_shared<TSWFActionByteCode>(handler.ReadToEnd()));
    ReadActionList(in, record, in.Remaining());
    if (in.AtEnd()) return;
    // Code behind the End action, which a branch may reach, is kept as its bytes, that End first.
    Bytes rest{0};
    const Bytes after = handler.ReadToEnd();
    rest.insert(rest.end(), after.begin(), after.end());
    record.push_back(std::make_shared<TSWFActionByteCode>(std::move(rest)));
}

}  // namespace

void TSWFClipActionRecord::SetKeyCode(uint8_t code) {
    KeyCode = code;
    Events.Set(ceKeyPress, code != 0);
}

TSWFClipActionRecord& TSWFClipActions::AddRecord(TClipEvents events, uint8_t key_code) {
    TSWFClipActionRecord& record = Records.emplace_back();
    record.Events = events;
    record.SetKeyCode(key_code);
    if (AllEventsMask) *AllEventsMask += events;
    return record;
}

TClipEvents TSWFClipActions::AllEvents() const {
    if (AllEventsMask) return *AllEventsMask;
    TClipEvents events;
    for (const TSWFClipActionRecord& record : Records) events += record.Events;
    return events;
}

void TSWFClipActions::ReadFromStream(TBitsEngine& engine, uint8_t version, bool parse) {
    engine.ReadWord();
    AllEventsMask = TClipEvents::FromBits(Mirrored(engine.ReadBytesAsInt(FlagBytes(version))));
    // Some encoders end the list with fewer zero bytes than the version asks for.
    while (const uint32_t flags = engine.ReadBytesAsInt(std::min<int64_t>(FlagBytes(version), engine.Remaining()))) {
        TSWFClipActionRecord& record = Records.emplace_back();
        record.Events = TClipEvents::FromBits(Mirrored(flags));
        ReadHandler(engine, record, parse);
    }
}

void TSWFClipActions::WriteToStream(TBitsEngine& engine, uint8_t version) const {
    engine.WriteWord(0);
    WriteFlags(engine, AllEvents(), version);
    for (const TSWFClipActionRecord& record : Records) {
        const TClipEvents events = KnownTo(version, record.Events);
        // A handler without events never runs, and its flags would end the list.
        if (events.Empty()) continue;
        WriteFlags(engine, events, version);
        engine.WriteDWord(0);
        const int64_t start = engine.Position();
        if (events.Has(ceKeyPress)) engine.WriteByte(record.KeyCode);
        record.WriteToStream(engine);
        if (!HoldsItsEnd(record)) engine.WriteByte(0);
        engine.Patch<uint32_t>(start - 4, engine.Position() - start);
    }
    WriteFlags(engine, {}, version);
}

void TSWFClipActions::MapXml(XmlMap& xml, uint8_t version, TSWFObject& sender, const ReadActionsHandler& handler) {
    if (xml.Has("AllEvents", AllEventsMask.has_value())) {
        uint32_t events = KnownTo(version, AllEvents()).Bits();
        xml.Set("AllEvents", events, kEventNames);
        AllEventsMask = TClipEvents::FromBits(events);
    }
    xml.Items("Actions", Records, XmlMap::Match::kAnyName, [&](XmlMap& child, TSWFClipActionRecord& record) {
        uint32_t events = KnownTo(version, record.Events).Bits();
        child.Set("Event", events, kEventNames);
        if (child.Has("KeyCode", record.Events.Has(ceKeyPress))) {
            child.Required("KeyCode", record.KeyCode);
            record.Events.Include(ceKeyPress);
        }
        record.Events += TClipEvents::FromBits(events);
        MapActions(child, record, sender, handler);
    });
}

}  // namespace reelpost::swf
