#pragma once

#include <optional>

#include "swf/io/bits_engine.h"
#include "swf/io/model_allowance.h"
#include "swf/io/records.h"
#include "swf/io/stored_text.h"

namespace reelpost::swf {

enum class Direction { kRead, kWrite };

/// Moves fields between an object and its bytes, in either direction. A layout is thus stated once:
///
///     body.Value(Depth);
///     if (HasName) body.String(Name);
///
/// Writing throws for a value that does not fit its field.
class BodyMap {
public:
    BodyMap(TBitsEngine& engine, Direction direction) : engine_(engine), reading_(direction == Direction::kRead) {}

    bool Reading() const { return reading_; }
    TBitsEngine& Engine() const { return engine_; }

    /// Whole numbers and floats, each at the width of its type.
    template <Scalar... T>
    void Value(T&... values) {
        (Transfer(values), ...);
    }

    /// Bit fields, from the most significant bit down.
    template <std::unsigned_integral T>
    void Bits(T& value, int bits) {
        reading_ ? void(value = Narrow<T>(engine_.ReadBits(bits))) : engine_.WriteUnsignedBits(value, bits);
    }
    void SignedBits(int32_t& value, int bits) {
        reading_ ? void(value = engine_.ReadSignedBits(bits)) : engine_.WriteSignedBits(value, bits);
    }
    template <std::same_as<bool>... T>
    void Flags(T&... flags) {
        ((reading_ ? void(flags = engine_.ReadBits(1)) : engine_.WriteBit(flags)), ...);
    }
    /// One flag for each optional field. Reading gives the present ones a value to read into.
    template <typename... T>
    void Presence(std::optional<T>&... fields) {
        (MapPresence(fields), ...);
    }
    /// Ignored when read.
    void Reserved(int bits, uint32_t value = 0) {
        reading_ ? void(engine_.ReadBits(bits)) : engine_.WriteBits(value, bits);
    }
    void Align() { engine_.FlushBits(!reading_); }

    template <std::same_as<uint32_t>... T>
    void Encoded(T&... values) {
        ((reading_ ? void(values = engine_.ReadEncodedU32()) : engine_.WriteEncodedU32(values)), ...);
    }
    void Fixed(float& value) { reading_ ? void(value = engine_.ReadFixed()) : engine_.WriteFixed(value); }
    void Fixed8(float& value);
    void String(std::string& text) {
        reading_ ? void(text = engine_.ReadString()) : engine_.WriteString(StringToStore(text));
    }
    /// Behind a length byte, which counts every byte of it, a zero byte that ends it included.
    void ShortString(std::string& text);

    void Rect(TSWFRect& rect) { reading_ ? void(rect.SetRect(engine_.ReadRect())) : engine_.WriteRect(rect.GetRect()); }
    void Matrix(TSWFMatrix& matrix) {
        reading_ ? matrix.SetRec(engine_.ReadMatrix()) : engine_.WriteMatrix(matrix.GetRec());
    }
    void ColorTransform(TSWFColorTransform& transform, bool with_alpha);
    void Rgb(TSWFRGB& color) { reading_ ? color.SetRGB(engine_.ReadRGB()) : engine_.WriteRGB(color.GetRGB()); }
    void Color(TSWFRGBA& color, bool with_alpha = true);

    /// A number stored as `Stored`: writes `value`, or answers the one that it reads.
    template <std::integral Stored>
    Stored As(int64_t value) {
        Stored stored = reading_ ? 0 : Narrow<Stored>(value);
        Value(stored);
        return stored;
    }
    uint32_t EncodedCount(size_t size);

    /// Maps `count` items. Reading appends them one by one, so a false count runs out of bytes, not of memory.
    template <typename List, typename Map>
    void Items(List& list, size_t count, Map map) {
        if (!reading_ && count != list.size()) throw ESWFError("Lists that belong together differ in length");
        for (size_t i = 0; i < count; ++i) map(reading_ ? Append(list) : list[i]);
    }
    template <std::integral Count, typename List, typename Map>
    void Counted(List& list, Map map) {
        Items(list, As<Count>(list.size()), map);
    }
    template <typename List, typename Map>
    void EncodedList(List& list, Map map) {
        Items(list, EncodedCount(list.size()), map);
    }
    /// Items up to the end of the body.
    template <typename List, typename Map>
    void Rest(List& list, Map map) {
        if (!reading_) return Items(list, list.size(), map);
        while (!engine_.AtEnd()) map(Append(list));
    }
    /// Items up to a zero byte.
    template <typename List, typename Map>
    void Terminated(List& list, Map map) {
        if (!reading_) Items(list, list.size(), map);
        while (reading_ && PeekByte() != 0) map(Append(list));
        Reserved(8);
    }

private:
    /// A new item, charged to the allowance of the movie being read.
    template <typename List>
    auto& Append(List& list) {
        ChargeModel(sizeof(typename List::value_type));
        return list.emplace_back();
    }

    template <Scalar T>
    void Transfer(T& value) {
        reading_ ? void(value = engine_.Read<T>()) : engine_.Write<T>(value);
    }

    template <typename T>
    void MapPresence(std::optional<T>& field) {
        bool present = field.has_value();
        Flags(present);
        if (reading_) present ? void(field.emplace()) : field.reset();
    }

    uint8_t PeekByte();

    TBitsEngine& engine_;
    bool reading_;
};

}  // namespace reelpost::swf
