#include "image/core/pixels/numbers.h"

#include <climits>

#include "platform/base/exception.h"

namespace reelpost::image {

namespace {
bool IsSmallInteger(long double value) { return std::abs(value) <= INT_MAX && value == std::trunc(value); }
}  // namespace

long double IntegerPower(long double base, int exponent) {
    if (base == 0 && exponent < 0) throw EInvalidOperation("Floating point division by zero");
    long double result = 1;
    for (int64_t bits = std::abs(int64_t{exponent}); bits != 0; bits >>= 1, base *= base) {
        if (bits & 1) result *= base;
    }
    return exponent < 0 ? 1 / result : result;
}

long double RealPower(long double base, long double exponent) {
    if (base == 0 && exponent > 0) return 0;
    if (IsSmallInteger(exponent)) return IntegerPower(base, static_cast<int>(exponent));
    if (base <= 0) throw EInvalidOperation("Invalid floating point operation");
    return std::pow(base, exponent);
}

double DoublePower(double base, double exponent) {
    if (base == 0) return exponent == 0 ? 1 : 0;
    if (IsSmallInteger(exponent)) return static_cast<double>(IntegerPower(base, static_cast<int>(exponent)));
    return std::pow(base, exponent);
}

}  // namespace reelpost::image
