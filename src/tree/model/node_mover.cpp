#include "tree/model/node_mover.h"

#include "platform/base/memory_stream.h"
#include "tree/model/tree_error.h"
#include "tree/model/tree_model.h"

namespace reelpost::tree {

namespace {

bool IsSiblingMode(TTreeNodeAttachMode mode) { return mode == amInsertBefore || mode == amInsertAfter; }

}  // namespace

bool NodeMover::MoveNode(PLazyNode source, PLazyNode target, TTreeNodeAttachMode mode, bool children_only) {
    if (target == source && !(children_only && IsSiblingMode(mode))) return false;
    if (mode == amNoWhere || !IsRow(source) || HasOption(toReadOnly)) return false;
    if (target == nullptr) {
        target = Root();
        mode = amAddChildFirst;
    }
    TreeModel& other = *NodeStore::OwnerOf(target);
    if (other.host.Options().Has(toReadOnly)) return false;
    if (IsRoot(target) && IsSiblingMode(mode)) mode = mode == amInsertBefore ? amAddChildFirst : amAddChildLast;

    const NodeWatch moved(model_.store, source), destination(other.store, target);
    target->States.Has(nsInitialized) ? other.expander.EnsureChildRecords(target) : other.host.InitializeNode(target);
    if (!host_.DoNodeMoving(source, NullIfRoot(target)) || !moved || !destination) return false;

    if (&other != &model_) {
        CopyInto(other, source, target, mode, children_only);
        const auto update = model_.notifier.UpdateScope();
        if (moved && children_only) model_.store.RemoveChildren(source, /*reset_has_children=*/false);
        if (moved && !children_only) model_.store.RemoveNode(source, /*reindex=*/true);
    } else if (IsDescendantOf(target, source)) {
        RaiseTreeError(TreeError::kMoveBelowItself);
    } else if (children_only) {
        MoveChildren(source, target, mode);
    } else {
        MoveOne(source, target, mode, /*reindex=*/true);
    }

    if (!Updating()) {
        host_.RequestCacheValidation();
        host_.UpdateBothScrollBars(true);
        host_.InvalidateClient();
    }
    host_.ScheduleStructureChange(moved.Get(), crNodeMoved);
    return true;
}

void NodeMover::MoveOne(PLazyNode node, PLazyNode target, TTreeNodeAttachMode mode, bool reindex) {
    model_.store.UnlinkNode(node, /*keep_focus=*/true, reindex);
    model_.store.LinkNode(node, target, mode);
    host_.DoNodeMoved(node);
}

void NodeMover::MoveChildren(PLazyNode source, PLazyNode target, TTreeNodeAttachMode mode) {
    // Children stay behind only when a handler throws.
    const ScopeExit renumber([&] { NodeStore::Renumber(source->FirstChild, 0); });
    while (PLazyNode child = mode == amAddChildFirst ? source->LastChild : source->FirstChild) {
        MoveOne(child, target, mode, /*reindex=*/false);
        if (mode == amInsertAfter) target = child;
    }
}

void NodeMover::CopyInto(TreeModel& other, PLazyNode source, PLazyNode target, TTreeNodeAttachMode mode,
                         bool children_only) {
    TMemoryStream stream;
    if (children_only) {
        for (PLazyNode child = source->FirstChild; child != nullptr; child = child->NextSibling) {
            host_.WriteNodeToStream(stream, child);
        }
    } else {
        host_.WriteNodeToStream(stream, source);
    }

    stream.SetPosition(0);
    const auto update = other.notifier.UpdateScope();
    while (stream.Remaining() > 0) {
        // Each further node follows the one before, which keeps their order in every mode.
        target = other.streamer.InsertStreamedNode(stream, kTreeStreamVersion, target, mode);
        mode = amInsertAfter;
        host_.DoNodeMoved(target);
    }
}

}  // namespace reelpost::tree
