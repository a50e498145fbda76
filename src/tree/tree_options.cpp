#include "tree/tree_options.h"

#include "platform/base/text.h"
#include "tree/base_lazy_tree.h"

namespace reelpost::tree {

namespace {

struct OldOption {
    std::string_view name;
    std::variant<TTreePaintOption, TTreeAnimationOption, TTreeAutoOption, TTreeSelectionOption, TTreeMiscOption> flag;
};

constexpr OldOption kOldOptions[] = {
    {"voAcceptOLEDrop", toAcceptOLEDrop},
    {"voAnimatedToggle", toAnimatedToggle},
    {"voAutoDropExpand", toAutoDropExpand},
    {"voAutoExpand", toAutoExpand},
    {"voAutoScroll", toAutoScroll},
    {"voAutoSort", toAutoSort},
    {"voAutoSpanColumns", toAutoSpanColumns},
    {"voAutoTristateTracking", toAutoTristateTracking},
    {"voCheckSupport", toCheckSupport},
    {"voDisableDrawSelection", toDisableDrawSelection},
    {"voEditable", toEditable},
    {"voExtendedFocus", toExtendedFocus},
    {"voFullRowSelect", toFullRowSelect},
    {"voGridExtensions", toGridExtensions},
    {"voHideFocusRect", toHideFocusRect},
    {"voHideSelection", toHideSelection},
    {"voHotTrack", toHotTrack},
    {"voInitOnSave", toInitOnSave},
    {"voLevelSelectConstraint", toLevelSelectConstraint},
    {"voMiddleClickSelect", toMiddleClickSelect},
    {"voMultiSelect", toMultiSelect},
    {"voRightClickSelect", toRightClickSelect},
    {"voPopupMode", toPopupMode},
    {"voShowBackground", toShowBackground},
    {"voShowButtons", toShowButtons},
    {"voShowDropmark", toShowDropmark},
    {"voShowHorzGridLines", toShowHorzGridLines},
    {"voShowRoot", toShowRoot},
    {"voShowTreeLines", toShowTreeLines},
    {"voShowVertGridLines", toShowVertGridLines},
    {"voSiblingSelectConstraint", toSiblingSelectConstraint},
    {"voToggleOnDblClick", toToggleOnDblClick},
};

}  // namespace

OptionSets ConvertOldOptions(const std::vector<std::string>& names) {
    OptionSets sets{.Paint = {}, .Animation = {}, .Auto = {}, .Selection = {}, .Misc = {}};
    for (const std::string& name : names) {
        for (const OldOption& old : kOldOptions) {
            if (SameText(name, old.name)) std::visit([&](auto flag) { sets.Set(flag, true); }, old.flag);
        }
    }
    return sets;
}

void TCustomLazyTreeOptions::SetPaintOptions(TTreePaintOptions options) {
    const TTreePaintOptions changed = options ^ std::exchange(sets_.Paint, options);
    if (changed.Empty() || !owner_.IsLive()) return;
    if (changed.Has(toThemeAware)) {
        owner_.UpdateThemeState();
        owner_.RebuildButtonBitmaps();
        owner_.UpdateFrame();
    }
    owner_.Invalidate();
}

void TCustomLazyTreeOptions::SetAutoOptions(TTreeAutoOptions options) {
    const TTreeAutoOptions changed = options ^ std::exchange(sets_.Auto, options);
    if (changed.Has(toAutoSpanColumns) && owner_.IsLive()) owner_.Invalidate();
}

void TCustomLazyTreeOptions::SetSelectionOptions(TTreeSelectionOptions options) {
    const TTreeSelectionOptions changed = options ^ std::exchange(sets_.Selection, options);
    if (changed.Empty()) return;
    if (changed.Has(toMultiSelect) ||
        (changed & options).HasAny({toLevelSelectConstraint, toSiblingSelectConstraint})) {
        owner_.UnselectAll();
    }
    if (options.Has(toExtendedFocus)) return;
    if (owner_.FocusedColumn() != owner_.HeaderMainColumn()) owner_.Invalidate();
    owner_.StoreFocusedColumn(owner_.HeaderMainColumn());
}

void TCustomLazyTreeOptions::SetMiscOptions(TTreeMiscOptions options) {
    const TTreeMiscOptions changed = options ^ std::exchange(sets_.Misc, options);
    if (!owner_.IsLive()) return;
    if (changed.Has(toCheckSupport)) owner_.Invalidate();
    if (changed.HasAny({toFullRepaintOnResize, toAcceptOLEDrop})) owner_.RecreateWnd();
}

void TCustomLazyTreeOptions::SetSets(OptionSets sets) {
    SetPaintOptions(sets.Paint);
    SetAnimationOptions(sets.Animation);
    SetAutoOptions(sets.Auto);
    SetSelectionOptions(sets.Selection);
    SetMiscOptions(sets.Misc);
}

void TCustomLazyTreeOptions::AssignTo(TPersistent& target) const {
    auto* options = dynamic_cast<TCustomLazyTreeOptions*>(&target);
    options != nullptr ? options->SetSets(sets_) : TPersistent::AssignTo(target);
}

void TCustomStringTreeOptions::SetStringOptions(TTreeStringOptions options) {
    const TTreeStringOptions changed = options ^ std::exchange(string_options_, options);
    if (changed.Has(toShowStaticText) && Owner().IsLive()) Owner().Invalidate();
}

void TCustomStringTreeOptions::AssignTo(TPersistent& target) const {
    if (auto* options = dynamic_cast<TCustomStringTreeOptions*>(&target)) options->SetStringOptions(string_options_);
    TCustomLazyTreeOptions::AssignTo(target);
}

}  // namespace reelpost::tree
