#pragma once

#include "swf/tags/do_action.h"

namespace reelpost::swf {

enum TClipEvent {
    ceKeyUp,
    ceKeyDown,
    ceMouseUp,
    ceMouseDown,
    ceMouseMove,
    ceUnload,
    ceEnterFrame,
    ceLoad,
    ceDragOver,
    ceRollOut,
    ceRollOver,
    ceReleaseOutside,
    ceRelease,
    cePress,
    ceInitialize,
    ceData,
    ceConstruct,
    ceKeyPress,
    ceDragOut
};
using TClipEvents = FlagSet<TClipEvent>;

/// The actions that a placed clip runs on some events.
struct TSWFClipActionRecord : TSWFActionList {
    TSWFActionList& GetActions() { return *this; }
    /// A key code other than 0 goes with the event `ceKeyPress`.
    void SetKeyCode(uint8_t code);

    TClipEvents Events;
    uint8_t KeyCode = 0;
};

struct TSWFClipActions {
    TSWFClipActionRecord& AddRecord(TClipEvents events, uint8_t key_code = 0);
    int Count() const { return Records.size(); }
    TSWFClipActionRecord& GetRecord(int index) { return Records.at(index); }
    /// As stated, else the union of the records' events.
    TClipEvents AllEvents() const;

    /// Below version 6 the format knows only the events up to `ceData`.
    void ReadFromStream(TBitsEngine& engine, uint8_t version, bool parse);
    void WriteToStream(TBitsEngine& engine, uint8_t version) const;
    /// The children of "EventActions".
    void MapXml(XmlMap& xml, uint8_t version, TSWFObject& sender, const ReadActionsHandler& handler);

    std::vector<TSWFClipActionRecord> Records;
    /// The events of all records as a file or a document states them; computed when none did.
    std::optional<TClipEvents> AllEventsMask;
};

}  // namespace reelpost::swf
