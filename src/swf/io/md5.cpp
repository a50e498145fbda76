#include "swf/io/md5.h"

#include <cmath>
#include <random>

namespace reelpost::swf {

namespace {

constexpr std::string_view kMagic = "$1$";

MD5Digest DigestOf(std::string_view text) {
    MD5Context context;
    MD5Update(context, AsBytes(text));
    return MD5Final(context);
}

MD5Digest FirstDigest(const std::string& password, const std::string& salt) {
    std::string input = password + std::string(kMagic) + salt;
    const MD5Digest alternate = DigestOf(password + salt + password);
    for (size_t i = 0; i < password.size(); ++i) input += alternate[i % 16];
    for (size_t bits = password.size() % 256; bits > 0; bits >>= 1) input += bits & 1 ? '\0' : password[0];
    return DigestOf(input);
}

}  // namespace

void MD5Transform(MD5Context& context) {
    constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
    static const auto sines = [] {
        std::array<uint32_t, 64> table;
        for (int i = 0; i < 64; ++i) table[i] = std::abs(std::sin(i + 1.0)) * 4294967296.0;
        return table;
    }();
    auto [a, b, c, d] = context.state;
    for (int i = 0; i < 64; ++i) {
        const uint32_t mixes[] = {(b & c) | (~b & d), (d & b) | (~d & c), b ^ c ^ d, c ^ (b | ~d)};
        const int words[] = {i, 5 * i + 1, 3 * i + 5, 7 * i};
        const uint32_t sum = a + mixes[i / 16] + sines[i] + Load<uint32_t>(&context.block[words[i / 16] % 16 * 4]);
        a = d;
        d = c;
        c = b;
        b += std::rotl(sum, kShifts[i / 16][i % 4]);
    }
    context.state = {context.state[0] + a, context.state[1] + b, context.state[2] + c, context.state[3] + d};
}

void MD5Update(MD5Context& context, ByteSpan bytes) {
    for (uint8_t byte : bytes) {
        context.block[context.length++ % 64] = byte;
        if (context.length % 64 == 0) MD5Transform(context);
    }
}

MD5Digest MD5Final(MD5Context& context) {
    Bytes padding((119 - context.length % 64) % 64 + 9);
    padding[0] = 0x80;
    Store<uint64_t>(&padding[padding.size() - 8], context.length * 8);
    MD5Update(context, padding);
    MD5Digest digest;
    for (int i = 0; i < 4; ++i) Store<uint32_t>(&digest[4 * i], context.state[i]);
    MD5Init(context);
    return digest;
}

std::string CryptTo64(uint32_t value, int count) {
    constexpr std::string_view kAlphabet = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string text;
    for (; count > 0; --count, value >>= 6) text += kAlphabet[value & 63];
    return text;
}

std::string MD5Crypt(std::string_view password_text, std::string_view given_salt) {
    if (given_salt.starts_with(kMagic)) given_salt.remove_prefix(kMagic.size());
    const std::string salt =
        given_salt.size() >= 2 ? std::string(given_salt.substr(0, 2)) : CryptTo64(std::random_device()(), 2);
    const std::string password(password_text);

    MD5Digest f = FirstDigest(password, salt);
    for (int round = 0; round < 1000; ++round) {
        const std::string previous(AsText(f));
        f = DigestOf((round % 2 ? password : previous) + (round % 3 ? salt : "") + (round % 7 ? password : "") +
                     (round % 2 ? previous : password));
    }

    std::string hash = std::string(kMagic) + salt + "$";
    for (int i = 0; i < 5; ++i) hash += CryptTo64(f[i] << 16 | f[i + 6] << 8 | f[i < 4 ? i + 12 : 5], 4);
    return hash + CryptTo64(f[11], 2);
}

}  // namespace reelpost::swf
