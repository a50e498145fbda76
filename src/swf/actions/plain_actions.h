#pragma once

#include "swf/actions/action.h"

namespace reelpost::swf {

/// An action without a body.
template <uint8_t kActionCode, typename Group>
struct PlainAction : Group {
    static constexpr uint8_t kCode = kActionCode;
    PlainAction() : Group(kCode) {}
};

using TSWFActionNextFrame = PlainAction<0x04, TSWFAction>;
using TSWFActionPreviousFrame = PlainAction<0x05, TSWFAction>;
using TSWFActionPlay = PlainAction<0x06, TSWFAction>;
using TSWFActionStop = PlainAction<0x07, TSWFAction>;
using TSWFActionToggleQuality = PlainAction<0x08, TSWFAction>;
using TSWFActionStopSounds = PlainAction<0x09, TSWFAction>;

using TSWFActionAdd = PlainAction<0x0A, TSWFAction4>;
using TSWFActionSubtract = PlainAction<0x0B, TSWFAction4>;
using TSWFActionMultiply = PlainAction<0x0C, TSWFAction4>;
using TSWFActionDivide = PlainAction<0x0D, TSWFAction4>;
using TSWFActionEquals = PlainAction<0x0E, TSWFAction4>;
using TSWFActionLess = PlainAction<0x0F, TSWFAction4>;
using TSWFActionAnd = PlainAction<0x10, TSWFAction4>;
using TSWFActionOr = PlainAction<0x11, TSWFAction4>;
using TSWFActionNot = PlainAction<0x12, TSWFAction4>;
using TSWFActionStringEquals = PlainAction<0x13, TSWFAction4>;
using TSWFActionStringLength = PlainAction<0x14, TSWFAction4>;
using TSWFActionStringExtract = PlainAction<0x15, TSWFAction4>;
using TSWFActionPop = PlainAction<0x17, TSWFAction4>;
using TSWFActionToInteger = PlainAction<0x18, TSWFAction4>;
using TSWFActionGetVariable = PlainAction<0x1C, TSWFAction4>;
using TSWFActionSetVariable = PlainAction<0x1D, TSWFAction4>;
using TSWFActionSetTarget2 = PlainAction<0x20, TSWFAction4>;
using TSWFActionStringAdd = PlainAction<0x21, TSWFAction4>;
using TSWFActionGetProperty = PlainAction<0x22, TSWFAction4>;
using TSWFActionSetProperty = PlainAction<0x23, TSWFAction4>;
using TSWFActionCloneSprite = PlainAction<0x24, TSWFAction4>;
using TSWFActionRemoveSprite = PlainAction<0x25, TSWFAction4>;
using TSWFActionTrace = PlainAction<0x26, TSWFAction4>;
using TSWFActionStartDrag = PlainAction<0x27, TSWFAction4>;
using TSWFActionEndDrag = PlainAction<0x28, TSWFAction4>;
using TSWFActionStringLess = PlainAction<0x29, TSWFAction4>;
using TSWFActionFSCommand2 = PlainAction<0x2D, TSWFAction4>;
using TSWFActionRandomNumber = PlainAction<0x30, TSWFAction4>;
using TSWFActionMBStringLength = PlainAction<0x31, TSWFAction4>;
using TSWFActionCharToAscii = PlainAction<0x32, TSWFAction4>;
using TSWFActionAsciiToChar = PlainAction<0x33, TSWFAction4>;
using TSWFActionGetTime = PlainAction<0x34, TSWFAction4>;
using TSWFActionMBStringExtract = PlainAction<0x35, TSWFAction4>;
using TSWFActionMBCharToAscii = PlainAction<0x36, TSWFAction4>;
using TSWFActionMBAsciiToChar = PlainAction<0x37, TSWFAction4>;
using TSWFActionCall = PlainAction<0x9E, TSWFAction4>;

using TSWFActionDelete = PlainAction<0x3A, TSWFAction5>;
using TSWFActionDelete2 = PlainAction<0x3B, TSWFAction5>;
using TSWFActionDefineLocal = PlainAction<0x3C, TSWFAction5>;
using TSWFActionCallFunction = PlainAction<0x3D, TSWFAction5>;
using TSWFActionReturn = PlainAction<0x3E, TSWFAction5>;
using TSWFActionModulo = PlainAction<0x3F, TSWFAction5>;
using TSWFActionNewObject = PlainAction<0x40, TSWFAction5>;
using TSWFActionDefineLocal2 = PlainAction<0x41, TSWFAction5>;
using TSWFActionInitArray = PlainAction<0x42, TSWFAction5>;
using TSWFActionInitObject = PlainAction<0x43, TSWFAction5>;
using TSWFActionTypeOf = PlainAction<0x44, TSWFAction5>;
using TSWFActionTargetPath = PlainAction<0x45, TSWFAction5>;
using TSWFActionEnumerate = PlainAction<0x46, TSWFAction5>;
using TSWFActionAdd2 = PlainAction<0x47, TSWFAction5>;
using TSWFActionLess2 = PlainAction<0x48, TSWFAction5>;
using TSWFActionEquals2 = PlainAction<0x49, TSWFAction5>;
using TSWFActionToNumber = PlainAction<0x4A, TSWFAction5>;
using TSWFActionToString = PlainAction<0x4B, TSWFAction5>;
using TSWFActionPushDuplicate = PlainAction<0x4C, TSWFAction5>;
using TSWFActionStackSwap = PlainAction<0x4D, TSWFAction5>;
using TSWFActionGetMember = PlainAction<0x4E, TSWFAction5>;
using TSWFActionSetMember = PlainAction<0x4F, TSWFAction5>;
using TSWFActionIncrement = PlainAction<0x50, TSWFAction5>;
using TSWFActionDecrement = PlainAction<0x51, TSWFAction5>;
using TSWFActionCallMethod = PlainAction<0x52, TSWFAction5>;
using TSWFActionNewMethod = PlainAction<0x53, TSWFAction5>;
using TSWFActionBitAnd = PlainAction<0x60, TSWFAction5>;
using TSWFActionBitOr = PlainAction<0x61, TSWFAction5>;
using TSWFActionBitXor = PlainAction<0x62, TSWFAction5>;
using TSWFActionBitLShift = PlainAction<0x63, TSWFAction5>;
using TSWFActionBitRShift = PlainAction<0x64, TSWFAction5>;
using TSWFActionBitURShift = PlainAction<0x65, TSWFAction5>;

using TSWFActionInstanceOf = PlainAction<0x54, TSWFAction6>;
using TSWFActionEnumerate2 = PlainAction<0x55, TSWFAction6>;
using TSWFActionStrictEquals = PlainAction<0x66, TSWFAction6>;
using TSWFActionGreater = PlainAction<0x67, TSWFAction6>;
using TSWFActionStringGreater = PlainAction<0x68, TSWFAction6>;

using TSWFActionThrow = PlainAction<0x2A, TSWFAction7>;
using TSWFActionCastOp = PlainAction<0x2B, TSWFAction7>;
using TSWFActionImplementsOp = PlainAction<0x2C, TSWFAction7>;
using TSWFActionExtends = PlainAction<0x69, TSWFAction7>;

}  // namespace reelpost::swf
