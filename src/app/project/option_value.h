#pragma once

#include "app/project/style_record.h"

namespace reelpost::app {

/// Throws `EConvertError`, naming the option, unless its value is of its type, within its range and, for a choice,
/// one of those offered: what the grid would have accepted as typed. A value that came from a project file must
/// pass before the player, the page or the scripts get it.
void CheckOptionValue(const TStyleParam& param);

}  // namespace reelpost::app
