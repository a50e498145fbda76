#pragma once

#include <span>

#include "movie/flash_object.h"
#include "swf/actions/action_list.h"
#include "swf/actions/branch_actions.h"
#include "swf/actions/data_actions.h"
#include "swf/actions/plain_actions.h"
#include "swf/actions/push_action.h"

namespace reelpost::movie {

/// A block of byte code, written as one DoAction tag. Each appender adds one action of the kind it is named after.
class TFlashActionScript : public TFlashObject {
public:
    /// Works on its own list, or on the caller's, which must outlive it.
    explicit TFlashActionScript(TFlashMovie* movie, swf::TSWFActionList* list = nullptr);
    TFlashActionScript(const TFlashActionScript&) = delete;
    TFlashActionScript& operator=(const TFlashActionScript&) = delete;

    /// Appends copies of the source's actions.
    void Assign(const swf::TBasedSWFObject& source) override;
    /// 1 for an empty script.
    int MinVersion() const override;
    void WriteToStream(swf::TBitsEngine& engine) override;
    /// The element's actions in their XML form.
    void ReadFromXML(const XmlNode& node, swf::TXMLReadWriteSettings& settings) override;

    swf::TSWFActionList& Actions() { return *list_; }
    const swf::TSWFActionList& Actions() const { return *list_; }
    swf::TSWFAction& GetAction(int index) const { return list_->GetAction(index); }

    /// Compiles ActionScript into this script. On an error the movie's error stream gets the message, the
    /// script stays as it was and the answer is false.
    bool Compile(TStream& source);
    bool CompileFromString(std::string_view text);
    bool CompileFromFile(const std::filesystem::path& file);

    void Add() { Append<swf::TSWFActionAdd>(); }
    void Add2() { Append<swf::TSWFActionAdd2>(); }
    void AsciiToChar() { Append<swf::TSWFActionAsciiToChar>(); }
    void BitAnd() { Append<swf::TSWFActionBitAnd>(); }
    void BitLShift() { Append<swf::TSWFActionBitLShift>(); }
    void BitOr() { Append<swf::TSWFActionBitOr>(); }
    void BitRShift() { Append<swf::TSWFActionBitRShift>(); }
    void BitURShift() { Append<swf::TSWFActionBitURShift>(); }
    void BitXor() { Append<swf::TSWFActionBitXor>(); }
    void Call() { Append<swf::TSWFActionCall>(); }
    void CallFunction() { Append<swf::TSWFActionCallFunction>(); }
    void CallMethod() { Append<swf::TSWFActionCallMethod>(); }
    void CastOp() { Append<swf::TSWFActionCastOp>(); }
    void CharToAscii() { Append<swf::TSWFActionCharToAscii>(); }
    void CloneSprite() { Append<swf::TSWFActionCloneSprite>(); }
    void Decrement() { Append<swf::TSWFActionDecrement>(); }
    void DefineLocal() { Append<swf::TSWFActionDefineLocal>(); }
    void DefineLocal2() { Append<swf::TSWFActionDefineLocal2>(); }
    void Delete() { Append<swf::TSWFActionDelete>(); }
    void Delete2() { Append<swf::TSWFActionDelete2>(); }
    void Divide() { Append<swf::TSWFActionDivide>(); }
    void EndDrag() { Append<swf::TSWFActionEndDrag>(); }
    void Enumerate2() { Append<swf::TSWFActionEnumerate2>(); }
    void Equals() { Append<swf::TSWFActionEquals>(); }
    void Equals2() { Append<swf::TSWFActionEquals2>(); }
    void Extends() { Append<swf::TSWFActionExtends>(); }
    void GetMember() { Append<swf::TSWFActionGetMember>(); }
    void GetProperty() { Append<swf::TSWFActionGetProperty>(); }
    void GetTime() { Append<swf::TSWFActionGetTime>(); }
    void GetVariable() { Append<swf::TSWFActionGetVariable>(); }
    void ImplementsOp() { Append<swf::TSWFActionImplementsOp>(); }
    void Increment() { Append<swf::TSWFActionIncrement>(); }
    void InitArray() { Append<swf::TSWFActionInitArray>(); }
    void InitObject() { Append<swf::TSWFActionInitObject>(); }
    void InstanceOf() { Append<swf::TSWFActionInstanceOf>(); }
    void Less() { Append<swf::TSWFActionLess>(); }
    void Less2() { Append<swf::TSWFActionLess2>(); }
    void MBAsciiToChar() { Append<swf::TSWFActionMBAsciiToChar>(); }
    void MBCharToAscii() { Append<swf::TSWFActionMBCharToAscii>(); }
    void MBStringLength() { Append<swf::TSWFActionMBStringLength>(); }
    void Modulo() { Append<swf::TSWFActionModulo>(); }
    void Multiply() { Append<swf::TSWFActionMultiply>(); }
    void NewMethod() { Append<swf::TSWFActionNewMethod>(); }
    void NewObject() { Append<swf::TSWFActionNewObject>(); }
    void NextFrame() { Append<swf::TSWFActionNextFrame>(); }
    void Play() { Append<swf::TSWFActionPlay>(); }
    void Pop() { Append<swf::TSWFActionPop>(); }
    void PreviousFrame() { Append<swf::TSWFActionPreviousFrame>(); }
    void PushDuplicate() { Append<swf::TSWFActionPushDuplicate>(); }
    void RandomNumber() { Append<swf::TSWFActionRandomNumber>(); }
    void RemoveSprite() { Append<swf::TSWFActionRemoveSprite>(); }
    void Return() { Append<swf::TSWFActionReturn>(); }
    void SetMember() { Append<swf::TSWFActionSetMember>(); }
    void SetProperty() { Append<swf::TSWFActionSetProperty>(); }
    void SetTarget2() { Append<swf::TSWFActionSetTarget2>(); }
    void SetVariable() { Append<swf::TSWFActionSetVariable>(); }
    void StackSwap() { Append<swf::TSWFActionStackSwap>(); }
    void StartDrag() { Append<swf::TSWFActionStartDrag>(); }
    void Stop() { Append<swf::TSWFActionStop>(); }
    void StopSounds() { Append<swf::TSWFActionStopSounds>(); }
    void StrictEquals() { Append<swf::TSWFActionStrictEquals>(); }
    void StringAdd() { Append<swf::TSWFActionStringAdd>(); }
    void StringEquals() { Append<swf::TSWFActionStringEquals>(); }
    void StringExtract() { Append<swf::TSWFActionStringExtract>(); }
    void StringLength() { Append<swf::TSWFActionStringLength>(); }
    void StringLess() { Append<swf::TSWFActionStringLess>(); }
    void Subtract() { Append<swf::TSWFActionSubtract>(); }
    void Throw() { Append<swf::TSWFActionThrow>(); }
    void ToInteger() { Append<swf::TSWFActionToInteger>(); }
    void ToNumber() { Append<swf::TSWFActionToNumber>(); }
    void ToString() { Append<swf::TSWFActionToString>(); }
    void TypeOf() { Append<swf::TSWFActionTypeOf>(); }
    void And() { Append<swf::TSWFActionAnd>(); }
    void Not() { Append<swf::TSWFActionNot>(); }
    void Or() { Append<swf::TSWFActionOr>(); }

    swf::TSWFActionJump& Jump() { return Append<swf::TSWFActionJump>(); }
    swf::TSWFActionIf& If() { return Append<swf::TSWFActionIf>(); }
    swf::TSWFActionTry& Try() { return Append<swf::TSWFActionTry>(); }
    swf::TSWFActionWith& With() { return Append<swf::TSWFActionWith>(); }
    /// Pairs of hexadecimal digits.
    swf::TSWFActionByteCode& ByteCode(std::string_view hex);
    swf::TSWFActionConstantPool& ConstantPool(std::span<const std::string> constants);
    swf::TSWFActionDefineFunction& DefineFunction(std::string name, std::span<const std::string> params);
    swf::TSWFActionDefineFunction2& DefineFunction2(std::string name, std::span<const std::string> params,
                                                    uint8_t register_count);
    void GetUrl(std::string url, std::string target);
    void FSCommand(std::string_view command, std::string arguments);
    void GetUrl2(bool load_target, bool load_variables, uint8_t method);
    void GotoFrame(uint16_t frame);
    /// A bias of 0 is left out.
    void GotoFrame2(bool play, uint16_t scene_bias);
    void StoreRegister(uint8_t number);
    void WaitForFrame(uint16_t frame, uint8_t skip_count);
    /// Values go into the Push action that ends the list, or into a new one; each gets the type at its position.
    swf::TSWFActionPush& Push(std::span<const swf::PushValue> values, std::span<const swf::PushType> types);
    void PushConstant(uint16_t index) { PushConstants(std::span<const uint16_t>(&index, 1)); }
    void PushConstants(std::span<const uint16_t> indexes);
    /// Puts a branch's label, or a new one, at the end of the list: where the branch goes to or its block ends.
    std::shared_ptr<swf::TSWFOffsetMarker> SetMarker(std::shared_ptr<swf::TSWFOffsetMarker> marker = nullptr);

private:
    template <typename Action>
    Action& Append() {
        return list_->Add<Action>();
    }
    swf::TSWFActionPush& LastPush();

    std::unique_ptr<swf::TSWFActionList> own_;
    swf::TSWFActionList* list_;
};

}  // namespace reelpost::movie
