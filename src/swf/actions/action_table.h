#pragma once

#include "swf/actions/action.h"

namespace reelpost::swf {

constexpr std::string_view kLabelElement = "Offset";

/// None for an unknown code.
std::shared_ptr<TSWFAction> CreateActionObject(uint16_t code);
std::string ActionName(uint16_t code, bool with_prefix = false);
/// In any case; -1 for an unknown name.
int ActionCodeByName(std::string_view name);

}  // namespace reelpost::swf
