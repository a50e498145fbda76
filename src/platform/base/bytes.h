#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace reelpost::inline platform {

using Bytes = std::vector<uint8_t>;
using ByteSpan = std::span<const uint8_t>;

inline ByteSpan AsBytes(std::string_view text) { return {reinterpret_cast<const uint8_t*>(text.data()), text.size()}; }
inline std::string_view AsText(ByteSpan bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

template <typename T>
concept Scalar = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

template <Scalar T>
using BitsOf = std::conditional_t<
    sizeof(T) == 1, uint8_t,
    std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;

/// Converts between the machine's byte order and `order`.
template <std::unsigned_integral T>
constexpr T InByteOrder(T bits, std::endian order) {
    if (order == std::endian::native) return bits;
    if constexpr (sizeof(T) == 2) return __builtin_bswap16(bits);
    if constexpr (sizeof(T) == 4) return __builtin_bswap32(bits);
    if constexpr (sizeof(T) == 8) return __builtin_bswap64(bits);
    return bits;
}

/// Reads a number from memory that need not be aligned.
template <Scalar T>
T Load(const uint8_t* source, std::endian order = std::endian::little) {
    BitsOf<T> bits;
    __builtin_memcpy(&bits, source, sizeof bits);
    return std::bit_cast<T>(InByteOrder(bits, order));
}

/// Writes a number to memory that need not be aligned. The width is always spelled out: `Store<uint16_t>(...)`.
template <Scalar T>
void Store(uint8_t* target, std::type_identity_t<T> value, std::endian order = std::endian::little) {
    const BitsOf<T> bits = InByteOrder(std::bit_cast<BitsOf<T>>(value), order);
    __builtin_memcpy(target, &bits, sizeof bits);
}

/// Upper-case pairs of hexadecimal digits.
std::string BytesToHex(ByteSpan bytes);

/// Reads pairs of hexadecimal digits, skipping white space. Throws `EConvertError` for anything else.
Bytes HexToBytes(std::string_view text);

}  // namespace reelpost::inline platform
