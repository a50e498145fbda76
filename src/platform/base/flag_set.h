#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>

namespace reelpost::inline platform {

/// A set of enumerators, one bit each: enumerator N is bit N of `Bits()`.
template <typename Flag, std::unsigned_integral Storage = uint32_t>
class FlagSet {
public:
    constexpr FlagSet() = default;
    constexpr FlagSet(std::initializer_list<Flag> flags) {
        for (Flag flag : flags) Include(flag);
    }

    static constexpr FlagSet FromBits(Storage bits) {
        FlagSet set;
        set.bits_ = bits;
        return set;
    }
    constexpr Storage Bits() const { return bits_; }

    constexpr bool Empty() const { return bits_ == 0; }
    constexpr bool Has(Flag flag) const { return (bits_ & Bit(flag)) != 0; }
    constexpr bool HasAny(FlagSet flags) const { return (bits_ & flags.bits_) != 0; }
    constexpr bool HasAll(FlagSet flags) const { return (bits_ & flags.bits_) == flags.bits_; }

    constexpr void Include(Flag flag) { bits_ |= Bit(flag); }
    constexpr void Exclude(Flag flag) { bits_ &= ~Bit(flag); }
    constexpr void Set(Flag flag, bool on) { on ? Include(flag) : Exclude(flag); }

    /// Union, difference, intersection, and the flags in exactly one of the two.
    constexpr FlagSet operator+(FlagSet other) const { return FromBits(bits_ | other.bits_); }
    constexpr FlagSet operator-(FlagSet other) const { return FromBits(bits_ & ~other.bits_); }
    constexpr FlagSet operator&(FlagSet other) const { return FromBits(bits_ & other.bits_); }
    constexpr FlagSet operator^(FlagSet other) const { return FromBits(bits_ ^ other.bits_); }
    constexpr FlagSet& operator+=(FlagSet other) { return *this = *this + other; }
    constexpr FlagSet& operator-=(FlagSet other) { return *this = *this - other; }

    constexpr bool operator==(const FlagSet&) const = default;

private:
    static constexpr Storage Bit(Flag flag) { return Storage{1} << static_cast<unsigned>(flag); }

    Storage bits_ = 0;
};

}  // namespace reelpost::inline platform
