#pragma once

#include <functional>

#include "tree/model/model_part.h"

namespace reelpost::tree {

/// The selected nodes, the anchor of ranges, and the constraints on both.
class SelectionModel : public ModelPart {
public:
    using ModelPart::ModelPart;

    int Count() const { return entries_.size() - marked_count_; }
    PLazyNode Anchor() const { return anchor_; }
    void SetAnchor(PLazyNode node) { anchor_ = node; }
    void ResetAnchor();
    /// The level that `toLevelSelectConstraint` keeps to.
    void SetLevel(int level) { level_ = level; }
    void ForgetNode(PLazyNode node);

    // The list itself. Nothing is repainted or reported.
    bool Insert(TNodeArray nodes, bool force);
    bool Locate(PLazyNode node, int& index, int low_bound, int high_bound) const;
    bool Lists(PLazyNode node) const;
    void MarkUnselected(PLazyNode node);
    void Pack();
    void Reset();

    void Add(PLazyNode node);
    void Add(TNodeArray nodes, bool force);
    void Remove(PLazyNode node);
    void SetSelected(PLazyNode node, bool selected);
    void UnselectAll();
    void SelectAll(bool visible_only);
    void DeleteSelection();

    void SelectRange(PLazyNode start, PLazyNode end, bool add_only);
    void ToggleRange(PLazyNode start, PLazyNode end);
    void UnselectRange(PLazyNode start, PLazyNode end);

    struct Click {
        bool ctrl = false;
        bool shift = false;
        bool drag_pending = false;
    };
    void HandleClick(PLazyNode node, Click click);

    // Nodes are gathered here and then merged into the list in one pass.
    void ClearTempList() { temp_list_.clear(); }
    void AppendToTempList(PLazyNode node) { temp_list_.push_back(node); }
    void AddTempList(bool force);

private:
    static constexpr int kNoLevel = -1;
    static constexpr uintptr_t kMark = 1;

    struct Range {
        PLazyNode first;
        PLazyNode last;
    };
    /// Both ends moved to shown nodes and put in order; null when nothing is shown.
    Range ShownRange(PLazyNode start, PLazyNode end);
    void ForEachIn(Range range, const std::function<void(PLazyNode)>& visit);
    bool MayJoin(PLazyNode node) const;
    void InvalidateSelectedRows();
    /// Answers false when handlers interfered, which may have left gaps in the indexes.
    bool RemoveSelectedNodes();

    /// Addresses in ascending order. An entry with `kMark` added no longer counts and goes at the next packing.
    std::vector<uintptr_t> entries_;
    size_t marked_count_ = 0;
    PLazyNode anchor_ = nullptr;
    int level_ = kNoLevel;
    TNodeArray temp_list_;
};

}  // namespace reelpost::tree
