#pragma once

#include "swf/actions/action.h"

namespace reelpost::swf {

/// A distance that an action stores: a fixed number, or else the way to a label, measured when the list is written.
struct BranchTarget {
    /// Made on first use. Put it into the action's list, at the place that it names.
    const std::shared_ptr<TSWFOffsetMarker>& GetLabel();
    void SetDistance(int distance);

    int Distance = 0;
    bool IsStatic = false;
    std::shared_ptr<TSWFOffsetMarker> Label;
    /// Where its field was last written.
    int64_t FieldPosition = 0;
};

/// An action that jumps, or that spans the actions after it. Its first target counts from its own end, and each
/// further one from the one before.
class BranchAction : public TSWFAction {
public:
    BranchAction(uint8_t code, int min_version) : TSWFAction(code), min_version_(min_version) {}

    int MinVersion() const override { return min_version_; }
    BranchAction* AsBranch() final { return this; }
    void WriteToStream(TBitsEngine& engine) override;

    /// Up to three; null for a block that the action does not have.
    virtual std::array<BranchTarget*, 3> Targets() { return {&target_}; }
    const std::shared_ptr<TSWFOffsetMarker>& GetLabel() { return target_.GetLabel(); }

    /// Fills in the fields that are bound to labels, once the whole list has been written.
    void WriteOffsetFields(TBitsEngine& engine);

protected:
    void MapDistance(BodyMap& body, BranchTarget& target);
    static void MapLabel(XmlMap& xml, std::string_view name, BranchTarget& target);
    /// Whether the distance may be negative.
    virtual bool IsJump() const { return false; }

    BranchTarget target_;

private:
    int min_version_;
    int64_t end_position_ = 0;
};

struct TSWFActionJump : Copyable<TSWFActionJump, BranchAction> {
    static constexpr uint8_t kCode = 0x99;
    explicit TSWFActionJump(uint8_t code = kCode) : Copyable(code, 4) {}
    void MapBody(BodyMap& body) override { MapDistance(body, target_); }
    void MapXml(XmlMap& xml) override { MapLabel(xml, "Label", target_); }

    int BranchOffset() const { return target_.Distance; }
    void SetOffset(int16_t offset) { target_.SetDistance(offset); }

protected:
    bool IsJump() const override { return true; }
};

struct TSWFActionIf : TSWFActionJump {
    static constexpr uint8_t kCode = 0x9D;
    TSWFActionIf() : TSWFActionJump(kCode) {}
};

struct TSWFActionWith : Copyable<TSWFActionWith, BranchAction> {
    static constexpr uint8_t kCode = 0x94;
    TSWFActionWith() : Copyable(kCode, 5) {}
    void MapBody(BodyMap& body) override { MapDistance(body, target_); }
    void MapXml(XmlMap& xml) override { MapLabel(xml, "Label", target_); }

    int Size() const { return target_.Distance; }
    void SetSize(uint16_t size) { target_.SetDistance(size); }
};

struct FunctionAction : Copyable<FunctionAction, BranchAction> {
    using Copyable::Copyable;
    int CodeSize() const { return target_.Distance; }
    void SetCodeSize(uint16_t size) { target_.SetDistance(size); }

    std::string FunctionName;
};

struct TSWFActionDefineFunction : Copyable<TSWFActionDefineFunction, FunctionAction> {
    static constexpr uint8_t kCode = 0x9B;
    TSWFActionDefineFunction() : Copyable(kCode, 5) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    std::vector<std::string> Params;
};

struct TSWFActionDefineFunction2 : Copyable<TSWFActionDefineFunction2, FunctionAction> {
    static constexpr uint8_t kCode = 0x8E;
    TSWFActionDefineFunction2() : Copyable(kCode, 7) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    /// Register 0 is none.
    void AddParam(std::string name, uint8_t register_number) { Params.push_back({std::move(name), register_number}); }
    uint8_t GetParamRegister(int position) const { return Params.at(position).Register; }
    void SetParamRegister(int position, uint8_t register_number) { Params.at(position).Register = register_number; }

    struct Param {
        std::string Name;
        uint8_t Register = 0;
    };
    std::vector<Param> Params;
    uint8_t RegisterCount = 0;
    bool PreloadParent = false, PreloadRoot = false, PreloadGlobal = false;
    bool SuppressSuper = false, PreloadSuper = false;
    bool SuppressArguments = false, PreloadArguments = false;
    bool SuppressThis = false, PreloadThis = false;
};

class TSWFActionTry : public Copyable<TSWFActionTry, BranchAction> {
public:
    static constexpr uint8_t kCode = 0x8F;
    TSWFActionTry() : Copyable(kCode, 7) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    std::array<BranchTarget*, 3> Targets() override {
        return {&target_, CatchBlock ? &catch_ : nullptr, FinallyBlock ? &finally_ : nullptr};
    }

    /// Each label marks the end of its block.
    const std::shared_ptr<TSWFOffsetMarker>& GetTryLabel() { return target_.GetLabel(); }
    const std::shared_ptr<TSWFOffsetMarker>& GetCatchLabel() { return catch_.GetLabel(); }
    const std::shared_ptr<TSWFOffsetMarker>& GetFinallyLabel() { return finally_.GetLabel(); }

    int TrySize() const { return target_.Distance; }
    int CatchSize() const { return catch_.Distance; }
    int FinallySize() const { return finally_.Distance; }
    void SetTrySize(uint16_t size) { target_.SetDistance(size); }
    void SetCatchSize(uint16_t size) { catch_.SetDistance(size); }
    void SetFinallySize(uint16_t size) { finally_.SetDistance(size); }

    bool CatchBlock = false, FinallyBlock = false, CatchInRegister = false;
    std::string CatchName;
    uint8_t CatchRegister = 0;

private:
    BranchTarget catch_, finally_;
};

}  // namespace reelpost::swf
