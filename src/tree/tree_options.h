#pragma once

#include <string>
#include <vector>

#include "platform/base/persistent.h"
#include "tree/model/option_sets.h"

namespace reelpost::tree {

class TBaseLazyTree;

/// A tree's switches. A change takes effect at once.
class TCustomLazyTreeOptions : public TPersistent {
public:
    explicit TCustomLazyTreeOptions(TBaseLazyTree& owner) : owner_(owner) {}
    TCustomLazyTreeOptions(const TCustomLazyTreeOptions&) = delete;

    TBaseLazyTree& Owner() const { return owner_; }

    TTreePaintOptions PaintOptions() const { return sets_.Paint; }
    void SetPaintOptions(TTreePaintOptions options);
    TTreeAnimationOptions AnimationOptions() const { return sets_.Animation; }
    void SetAnimationOptions(TTreeAnimationOptions options) { sets_.Animation = options; }
    TTreeAutoOptions AutoOptions() const { return sets_.Auto; }
    void SetAutoOptions(TTreeAutoOptions options);
    TTreeSelectionOptions SelectionOptions() const { return sets_.Selection; }
    void SetSelectionOptions(TTreeSelectionOptions options);
    TTreeMiscOptions MiscOptions() const { return sets_.Misc; }
    void SetMiscOptions(TTreeMiscOptions options);

    const OptionSets& Sets() const { return sets_; }
    void SetSets(OptionSets sets);
    /// Switches one flag, whichever set it belongs to.
    void Set(TreeOption auto option, bool on) {
        OptionSets sets = sets_;
        sets.Set(option, on);
        SetSets(sets);
    }

protected:
    void AssignTo(TPersistent& target) const override;

private:
    TBaseLazyTree& owner_;
    OptionSets sets_;
};

/// The sets that the names in an old form's single "Options" entry stand for. Unknown names are skipped.
OptionSets ConvertOldOptions(const std::vector<std::string>& names);

enum TTreeStringOption {
    toSaveCaptions,
    toShowStaticText,
    /// An editor that loses the focus keeps its text.
    toAutoAcceptEditChange
};
using TTreeStringOptions = FlagSet<TTreeStringOption, uint8_t>;

class TCustomStringTreeOptions : public TCustomLazyTreeOptions {
public:
    using TCustomLazyTreeOptions::TCustomLazyTreeOptions;

    TTreeStringOptions StringOptions() const { return string_options_; }
    void SetStringOptions(TTreeStringOptions options);

protected:
    void AssignTo(TPersistent& target) const override;

private:
    TTreeStringOptions string_options_{toSaveCaptions, toAutoAcceptEditChange};
};

class TStringTreeOptions : public TCustomStringTreeOptions {
public:
    using TCustomStringTreeOptions::TCustomStringTreeOptions;
};

}  // namespace reelpost::tree
