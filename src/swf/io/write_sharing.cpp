#include "swf/io/write_sharing.h"

#include "swf/abc/do_abc.h"
#include "swf/actions/branch_actions.h"
#include "swf/tags/bitmap_tags.h"
#include "swf/tags/button_tags.h"
#include "swf/tags/define_sprite.h"
#include "swf/tags/do_action.h"
#include "swf/tags/placement_tags.h"

namespace reelpost::swf {

namespace {

void NoteData(const DataBlock& data, WriteSharing& found) {
    if (const TStream* stream = data.MovedStream()) found.parts.emplace_back(stream, 0);
}

void NoteActions(const TSWFActionList& list, WriteSharing& found) {
    for (const std::shared_ptr<TSWFAction>& action : list) {
        if (action == nullptr) continue;
        if (action.use_count() > 1) found.parts.emplace_back(action.get(), action.use_count());
        if (BranchAction* branch = action->AsBranch()) {
            for (const BranchTarget* target : branch->Targets()) {
                if (target != nullptr && target->Label != nullptr)
                    found.parts.emplace_back(target->Label.get(), target->Label.use_count());
            }
        } else if (action->Code == TSWFActionByteCode::kCode) {
            NoteData(static_cast<const TSWFActionByteCode&>(*action), found);
        }
    }
}

}  // namespace

void NoteWriteSharing(const TSWFObject& tag, WriteSharing& found) {
    if (const auto* data = dynamic_cast<const TSWFDataObject*>(&tag)) {
        NoteData(*data, found);
        found.calls_handler |= static_cast<bool>(data->OnDataWrite);
    }
    if (const auto* jpeg = dynamic_cast<const TSWFDefineBitsJPEG3*>(&tag)) {
        NoteData(jpeg->Alpha, found);
        found.calls_handler |= static_cast<bool>(jpeg->OnAlphaDataWrite);
    }
    if (const auto* abc = dynamic_cast<const TSWFDoABC*>(&tag)) NoteData(*abc, found);
    if (const auto* script = dynamic_cast<const TSWFDoAction*>(&tag)) {
        // A borrowed list may be another tag's too.
        if (script->BorrowsActions()) found.parts.emplace_back(&script->Actions(), 0);
        NoteActions(script->Actions(), found);
    }
    if (const auto* button = dynamic_cast<const TSWFDefineButton*>(&tag)) NoteActions(button->Actions, found);
    if (const auto* button = dynamic_cast<const TSWFDefineButton2*>(&tag)) {
        for (const TSWFButtonCondAction& actions : button->CondActions) NoteActions(actions, found);
    }
    if (const auto* place = dynamic_cast<const TSWFPlaceObject2*>(&tag); place != nullptr && place->ClipActions) {
        for (const TSWFClipActionRecord& actions : place->ClipActions->Records) NoteActions(actions, found);
    }
    if (const auto* sprite = dynamic_cast<const TSWFDefineSprite*>(&tag)) {
        for (const std::unique_ptr<TBasedSWFObject>& inner : sprite->ControlTags) {
            if (const auto* control = dynamic_cast<const TSWFObject*>(inner.get())) NoteWriteSharing(*control, found);
        }
    }
}

}  // namespace reelpost::swf
