#pragma once

#include "tree/input/input_part.h"

namespace reelpost::tree {

/// Offers each key to the application, and then runs the command that it stands for.
class KeyInput : public InputPart {
public:
    using InputPart::InputPart;

    /// Each answers whether the key was used.
    bool KeyDown(KeyStroke stroke);
    bool KeyUp(const KeyStroke& stroke);
    bool KeyPress(char16_t character);

private:
    bool RunCommand(const KeyStroke& stroke);
    bool ExpandOrCollapse(const KeyStroke& stroke);
    bool Escape();
    bool ShowMenu();
    bool ShowHelp();

    /// Whether the character that follows belongs to a key that was used.
    bool character_used_ = false;
};

}  // namespace reelpost::tree
