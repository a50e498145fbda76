#pragma once

#include <cstdint>

#include "platform/base/persistent.h"

namespace reelpost::tree {

class TBaseLazyTree;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TScrollBarStyle { sbmRegular, sbmFlat, sbm3D };
/// From 1 to 10000.
using TTreeScrollIncrement = uint16_t;

class TScrollBarOptions : public TPersistent {
public:
    explicit TScrollBarOptions(TBaseLazyTree& owner) : owner_(owner) {}
    TScrollBarOptions(const TScrollBarOptions&) = delete;

    TBaseLazyTree& Owner() const { return owner_; }
    void Assign(const TPersistent& source) override;

    /// A bar that is not needed is then disabled, not hidden.
    bool AlwaysVisible() const { return always_visible_; }
    void SetAlwaysVisible(bool always);
    TScrollStyle ScrollBars() const { return scroll_bars_; }
    void SetScrollBars(TScrollStyle bars);

    /// Kept for stored forms; the widget style decides how the bars look.
    TScrollBarStyle ScrollBarStyle = sbmRegular;
    /// The pixels that a click on an arrow scrolls.
    TTreeScrollIncrement HorizontalIncrement = 20;
    TTreeScrollIncrement VerticalIncrement = 20;

private:
    TBaseLazyTree& owner_;
    bool always_visible_ = false;
    TScrollStyle scroll_bars_ = ssBoth;
};

}  // namespace reelpost::tree
