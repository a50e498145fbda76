#include "movie/gradient_matrix.h"

#include <cmath>
#include <numbers>

#include "platform/base/rounding.h"

namespace reelpost::movie {

using namespace swf;

TSWFMatrix LinearGradientMatrix(const TRect& box, float angle) {
    const double a = angle * std::numbers::pi / 180;
    const double w = box.Width() / 32768.0, h = box.Height() / 32768.0;
    TSWFMatrix matrix;
    matrix.SetScale(static_cast<float>(std::cos(a) * w), static_cast<float>(std::cos(a) * h));
    matrix.SetSkew(static_cast<float>(std::sin(a) * w), static_cast<float>(-std::sin(a) * h));
    matrix.SetTranslate(box.Left + box.Width() / 2, box.Top + box.Height() / 2);
    return matrix;
}

TSWFMatrix RadialGradientMatrix(const TRect& box, double center_x, double center_y) {
    TSWFMatrix matrix;
    matrix.SetScale(static_cast<float>(box.Width() / 32768.0), static_cast<float>(box.Height() / 32768.0));
    CenterRadialGradient(matrix, box, center_x, center_y);
    return matrix;
}

void CenterRadialGradient(TSWFMatrix& matrix, const TRect& box, double center_x, double center_y) {
    matrix.SetTranslate(box.Left + Round(box.Width() / 100.0 * center_x),
                        box.Top + Round(box.Height() / 100.0 * center_y));
}

uint8_t EvenRatio(int number, int count) {
    return count <= 1 ? 0 : static_cast<uint8_t>(Round(double(number - 1) / (count - 1) * 255));
}

}  // namespace reelpost::movie
