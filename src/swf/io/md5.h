#pragma once

#include <array>

#include "platform/base/bytes.h"

namespace reelpost::swf {

using MD5Digest = std::array<uint8_t, 16>;

struct MD5Context {
    std::array<uint32_t, 4> state{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
    uint64_t length = 0;
    std::array<uint8_t, 64> block{};
};

// MD5 as RFC 1321 defines it.
inline void MD5Init(MD5Context& context) { context = {}; }
void MD5Transform(MD5Context& context);
void MD5Update(MD5Context& context, ByteSpan bytes);
MD5Digest MD5Final(MD5Context& context);

/// The "$1$" password hash. The salt is always two characters: the first two of `salt`, which may be an earlier
/// hash, or random ones when it has fewer.
std::string MD5Crypt(std::string_view password, std::string_view salt = {});
std::string CryptTo64(uint32_t value, int count);

}  // namespace reelpost::swf
