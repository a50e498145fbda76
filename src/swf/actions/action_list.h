#pragma once

#include "swf/actions/action.h"

namespace reelpost::swf {

/// A script. Labels are shared between the list and the branches that lead to them.
///
/// Read from bytes, its branches keep their numbers and the labels only name the targets. Read from XML or built
/// with labels, its distances are measured afresh at each writing, so actions may be inserted and removed.
class TSWFActionList : public std::vector<std::shared_ptr<TSWFAction>> {
public:
    TSWFActionList() = default;
    /// A copy has actions and labels of its own.
    TSWFActionList(const TSWFActionList& source);
    TSWFActionList(TSWFActionList&&) noexcept = default;
    TSWFActionList& operator=(TSWFActionList source) noexcept {
        swap(source);
        return *this;
    }

    template <typename Action>
    Action& Add() {
        return static_cast<Action&>(*emplace_back(std::make_shared<Action>()));
    }
    TSWFAction& GetAction(int position) const { return *at(position); }
    void SetAction(int position, std::shared_ptr<TSWFAction> action) { at(position) = std::move(action); }

    /// The highest of its actions', at least 3.
    int MinVersion() const;
    /// Without an End action. The stream must be seekable.
    void WriteToStream(TBitsEngine& engine) const;
};

/// Reads up to an End action, which is dropped, or until `count` bytes are used, and labels the branches' targets.
void ReadActionList(TBitsEngine& engine, TSWFActionList& list, int64_t count);

/// The position after the End action of the actions that start here; the present one when they have none.
int64_t FindActionListEnd(TBitsEngine& engine);

/// Appends copies, whose branches lead to the copied labels.
void CopyActionList(const TSWFActionList& source, TSWFActionList& target);

/// The actions and the End after them. Unparsed, they are read as one run of bytes.
void MapActions(BodyMap& body, TSWFActionList& list, bool parse);

void MapActions(XmlMap& xml, TSWFActionList& list);
void WriteActionToXML(TSWFAction& action, XmlNode& parent, TXMLReadWriteSettings& settings);
void ReadActionListFromXML(const XmlNode& node, TSWFActionList& list, TXMLReadWriteSettings& settings);
void WriteActionListToXML(XmlNode& node, TSWFActionList& list, TXMLReadWriteSettings& settings);

}  // namespace reelpost::swf
