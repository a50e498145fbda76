#include "tree/scroll_bar_options.h"

#include "tree/base_lazy_tree.h"

namespace reelpost::tree {

void TScrollBarOptions::Assign(const TPersistent& source) {
    const auto* options = dynamic_cast<const TScrollBarOptions*>(&source);
    if (options == nullptr) return TPersistent::Assign(source);
    HorizontalIncrement = options->HorizontalIncrement;
    VerticalIncrement = options->VerticalIncrement;
    ScrollBarStyle = options->ScrollBarStyle;
    SetAlwaysVisible(options->always_visible_);
    SetScrollBars(options->scroll_bars_);
}

void TScrollBarOptions::SetAlwaysVisible(bool always) {
    if (std::exchange(always_visible_, always) != always && owner_.IsLive()) owner_.RecreateWnd();
}

void TScrollBarOptions::SetScrollBars(TScrollStyle bars) {
    if (std::exchange(scroll_bars_, bars) != bars && owner_.IsLive()) owner_.RecreateWnd();
}

}  // namespace reelpost::tree
