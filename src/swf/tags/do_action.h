#pragma once

#include "swf/actions/action_list.h"
#include "swf/tag.h"
#include "swf/tags/tag_codes.h"

namespace reelpost::swf {

/// An element's actions; reading leaves them to `handler` when there is one.
void MapActions(XmlMap& xml, TSWFActionList& list, TSWFObject& sender, const ReadActionsHandler& handler);

/// Whether an "EventActions" element holds source code or names a file, which only a handler can read.
bool IsForHandler(const XmlMap& xml, const ReadActionsHandler& handler);

class TSWFDoAction : public TSWFObject {
public:
    explicit TSWFDoAction(uint16_t code = tagDoAction) : TSWFObject(code) {}
    /// Works on the caller's list, which must outlive the tag.
    explicit TSWFDoAction(TSWFActionList& list, uint16_t code = tagDoAction) : TSWFObject(code), borrowed_(&list) {}

    void Assign(const TBasedSWFObject& source) override;
    int MinVersion() const override { return Actions().MinVersion(); }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void SetReadContext(const ReadContext& context) override { ParseFlag = context.ParseContent; }

    TSWFActionList& Actions() { return borrowed_ != nullptr ? *borrowed_ : own_; }
    const TSWFActionList& Actions() const { return borrowed_ != nullptr ? *borrowed_ : own_; }
    bool BorrowsActions() const { return borrowed_ != nullptr; }

    bool ParseFlag = false;
    ReadActionsHandler OnReadActions;
    /// The body ended without the zero byte that ends the actions, and is written so again.
    bool EndOmitted = false;

private:
    TSWFActionList own_;
    TSWFActionList* borrowed_ = nullptr;
};

class TSWFDoInitAction : public TSWFDoAction {
public:
    TSWFDoInitAction() : TSWFDoAction(tagDoInitAction) {}
    explicit TSWFDoInitAction(TSWFActionList& list) : TSWFDoAction(list, tagDoInitAction) {}

    void Assign(const TBasedSWFObject& source) override;
    int MinVersion() const override { return 6; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void VisitReferencedIds(const IdVisitor& visit) override { visit(SpriteID); }

    uint16_t SpriteID = 0;
};

}  // namespace reelpost::swf
