#pragma once

#include "tree/input/animator.h"
#include "tree/input/auto_scroller.h"
#include "tree/input/check_press.h"
#include "tree/input/edit_controller.h"
#include "tree/input/hint_controller.h"
#include "tree/input/key_input.h"
#include "tree/input/key_navigator.h"
#include "tree/input/mouse_input.h"
#include "tree/input/mouse_selector.h"
#include "tree/input/rubber_band.h"
#include "tree/input/type_ahead.h"
#include "tree/input/wheel_panner.h"

namespace reelpost::tree {

/// All that a tree does about the mouse and the keyboard.
struct TreeInput {
    explicit TreeInput(TBaseLazyTree& owner) : tree(owner) {}

    /// Drops every reference to a node that is about to be freed.
    void ForgetNode(PLazyNode node) {
        mouse.ForgetNode(node);
        check.ForgetNode(node);
        search.ForgetNode(node);
        hints.ForgetNode(node);
    }

    TBaseLazyTree& tree;
    MouseInput mouse{*this, tree};
    MouseSelector selector{*this, tree};
    RubberBand band{*this, tree};
    CheckPress check{*this, tree};
    KeyInput keys{*this, tree};
    KeyNavigator navigator{*this, tree};
    TypeAhead search{*this, tree};
    AutoScroller scroller{*this, tree};
    WheelPanner panner{*this, tree};
    Animator animator{*this, tree};
    HintController hints{*this, tree};
    EditController editor{*this, tree};
};

}  // namespace reelpost::tree
