#pragma once

#include "tree/input/input_part.h"

namespace reelpost::tree {

/// The keys that move the focus or scroll, and what they do to the selection.
class KeyNavigator : public InputPart {
public:
    using InputPart::InputPart;

    /// Answers false, having done nothing, for any other key.
    bool Navigate(const KeyStroke& stroke);

private:
    enum Way { kBack = -1, kForth = 1 };

    struct Move {
        TShiftState shift;
        bool extends = false;
        /// Whether the rows between the old and the new focus change their selection.
        bool spans = false;
    };

    void MoveFocus(Qt::Key key, Move& move);
    void Backspace();
    void Tab(Way way);
    void Page(Way way, const Move& move);
    void PageRows(Way way);
    void PageColumns(Way way);
    void GoToEnd(Way way, const Move& move, bool home);
    void Sideways(Way way, Move& move);
    void StepOut(PLazyNode node, Move& move);
    void StepIn(PLazyNode node, const Move& move);
    void StepRow(Way way, const Move& move);

    PLazyNode NextRow(PLazyNode node, Way way) const;
    /// The row, and the focusable column, at the end that `way` leads to.
    PLazyNode EndRow(Way way) const;
    TColumnIndex EndColumn(Way way) const;
    TColumnIndex NextColumn(TColumnIndex column, Way way) const;
    /// `column` or the next one that the application lets have the focus in that node.
    TColumnIndex AllowedColumnFrom(TColumnIndex column, Way way, PLazyNode node) const;
    /// Whether a step that way from `node` leads back to the anchor.
    bool Retreats(PLazyNode node, Way way) const;
};

}  // namespace reelpost::tree
