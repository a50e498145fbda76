#pragma once

#include <variant>
#include <vector>

#include "swf/actions/action.h"
#include "swf/actions/value_memory.h"

namespace reelpost::swf {

enum class PushType : uint8_t {
    kString,
    kFloat,
    kNull,
    kUndefined,
    kRegister,
    kBoolean,
    kDouble,
    kInteger,
    kConstant8,
    kConstant16,
    kFromValue
};

/// `std::monostate` is undefined.
using PushValue = std::variant<std::monostate, std::nullptr_t, bool, int64_t, float, double, std::string>;

struct TPushValueInfo {
    /// Converted to the type when it is written.
    PushValue Value;
    PushType ValueType = PushType::kUndefined;

    /// `kFromValue` changes nothing.
    void SetValueType(PushType type) {
        if (type != PushType::kFromValue) ValueType = type;
    }
};

struct TSWFActionPush : Copyable<TSWFActionPush, TSWFAction4> {
    static constexpr uint8_t kCode = 0x96;
    TSWFActionPush() : Copyable(kCode) {}

    int MinVersion() const override;
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;

    /// The value decides the type; the strings "FlashVar_null" and "FlashVar_undefined" stand for those two.
    /// Answers its position.
    int AddValue(PushValue value);
    PushValue GetValue(int position) const { return Values.at(position).Value; }
    TPushValueInfo& GetValueInfo(int position) { return Values.at(position); }
    int ValueCount() const { return Values.size(); }

    std::vector<TPushValueInfo, PushValueAllocator<TPushValueInfo>> Values;
};

}  // namespace reelpost::swf
