#include "image/core/mask/raster_mask.h"

#include <algorithm>

#include "image/core/buffer/pixel_memory.h"
#include "image/core/pixels/bits.h"
#include "image/core/pixels/numbers.h"
#include "image/core/pixels/pixel_format.h"

namespace reelpost::image {

namespace {

/// Makes the pixels `first` to `last` stay within `size` when they move, by dropping some or shortening the move.
void FitMove(int& first, int& last, int& move, int size, bool cut) {
    if (cut) {
        const int limited = std::clamp(move, -size, size);
        first = std::max(first, -limited);
        last = std::min(last, size - 1 - limited);
    } else {
        move = std::min(std::max(move, -first), size - 1 - last);
    }
}

}  // namespace

void TRasterMask::AllocateBits(int width, int height, int bits_per_pixel) {
    if (bits_per_pixel != 1 && bits_per_pixel != 8) throw EInvalidOperation("A mask has 1 or 8 bits per pixel");
    width = std::max(width, 0);
    height = std::max(height, 0);
    const int64_t row_length = CalcRowLen(width, bits_per_pixel);
    bits_ = Bytes(CheckedImageSize(row_length, height));
    width_ = width;
    height_ = height;
    bits_per_pixel_ = bits_per_pixel;
    row_length_ = static_cast<int>(row_length);
    EmptyBox();
    Full = false;
}

void TRasterMask::FreeBits() {
    stretch_cache_.reset();
    bits_ = Bytes();
    width_ = height_ = bits_per_pixel_ = row_length_ = 0;
}

void TRasterMask::Resize(int width, int height) {
    if (bits_per_pixel_ == 0) return;
    TRasterMask resized(width, height, bits_per_pixel_);
    resized.CopyArea(*this, {0, 0, std::min(width_, resized.width_), std::min(height_, resized.height_)}, {});
    resized.Full = Full && width <= width_ && height <= height_;
    resized.X1 = X1;
    resized.Y1 = Y1;
    resized.X2 = X2;
    resized.Y2 = Y2;
    resized.ClampBox();
    *this = std::move(resized);
}

void TRasterMask::CopyArea(const TRasterMask& source, const TRect& area, TPoint shift) {
    if (area.IsEmpty()) return;
    for (int y = area.Top; y < area.Bottom; ++y) {
        const uint8_t* from = source.RowPointer(y);
        uint8_t* to = RowPointer(y + shift.Y);
        if (bits_per_pixel_ == 1) {
            CopyBits(to, from, area.Left + shift.X, area.Left, area.Width(), source.row_length_);
        } else {
            std::copy_n(from + area.Left, area.Width(), to + (area.Left + shift.X));
        }
    }
}

int TRasterMask::GetPixel(int x, int y) const {
    if (!Contains(x, y)) return 0;
    return bits_per_pixel_ == 1 ? TestBitMSB(RowPointer(y), x) : RowPointer(y)[x];
}

void TRasterMask::SetPixel(int x, int y, int value) {
    if (!Contains(x, y)) return;
    if (value != 0) WidenBox(x, y);
    if (bits_per_pixel_ == 1) {
        WriteBitMSB(RowPointer(y), x, value != 0);
        Full = Full && value != 0;
    } else {
        RowPointer(y)[x] = static_cast<uint8_t>(value);
        Full = Full && value == 255;
    }
}

void TRasterMask::Fill(uint8_t value) {
    std::ranges::fill(bits_, value);
    CheckFull();
}

void TRasterMask::Clear() {
    Fill(0);
    Full = false;
    EmptyBox();
}

int TRasterMask::FillRow(int value, int x_from, int x_to, int y) {
    x_from = std::max(x_from, 0);
    x_to = std::min(x_to, width_ - 1);
    if (x_to < x_from || y < 0 || y >= height_) return 0;
    const int count = x_to - x_from + 1;
    if (bits_per_pixel_ == 1) {
        FillBits(RowPointer(y), x_from, count, value == 1);
    } else {
        std::fill_n(RowPointer(y) + x_from, count, static_cast<uint8_t>(value));
    }
    return count;
}

void TRasterMask::Translate(int& dx, int& dy, bool cut_borders) {
    if (IsEmpty()) RecalcBoundingBox();
    if (IsEmpty() || bits_.empty()) return;
    ClampBox();
    FitMove(X1, X2, dx, width_, cut_borders);
    FitMove(Y1, Y2, dy, height_, cut_borders);
    if (dx == 0 && dy == 0) return;
    if (X2 < X1 || Y2 < Y1) return Clear();

    TRasterMask moved(width_, height_, bits_per_pixel_);
    moved.CopyArea(*this, {X1, Y1, X2 + 1, Y2 + 1}, {dx, dy});
    moved.WidenBox(X1 + dx, Y1 + dy);
    moved.WidenBox(X2 + dx, Y2 + dy);
    *this = std::move(moved);
}

void TRasterMask::EmptyBox() {
    X1 = Y1 = INT_MAX;
    X2 = Y2 = 0;
}

void TRasterMask::WidenBox(int x, int y) {
    X1 = std::min(X1, x);
    Y1 = std::min(Y1, y);
    X2 = std::max(X2, x);
    Y2 = std::max(Y2, y);
}

void TRasterMask::ClampBox() {
    if (IsEmpty() || bits_.empty()) return EmptyBox();
    X1 = ClampInt(X1, 0, width_ - 1);
    Y1 = ClampInt(Y1, 0, height_ - 1);
    X2 = ClampInt(X2, 0, width_ - 1);
    Y2 = ClampInt(Y2, 0, height_ - 1);
}

void TRasterMask::RecalcBoundingBox() {
    EmptyBox();
    for (int y = 0; y < height_; ++y) {
        int first = 0, last = width_ - 1;
        while (first <= last && !IsPointInside(first, y)) ++first;
        if (first > last) continue;
        while (!IsPointInside(last, y)) --last;
        WidenBox(first, y);
        WidenBox(last, y);
    }
}

bool TRasterMask::IsRowFull(int y) const {
    const uint8_t* row = RowPointer(y);
    const int whole_bytes = bits_per_pixel_ == 1 ? width_ / 8 : width_;
    if (!std::all_of(row, row + whole_bytes, [](uint8_t byte) { return byte == 255; })) return false;
    const int last_bits = bits_per_pixel_ == 1 ? width_ % 8 : 0;
    return last_bits == 0 || std::countl_one(row[whole_bytes]) >= last_bits;
}

void TRasterMask::CheckFull() {
    Full = true;
    for (int y = 0; y < height_ && Full; ++y) Full = IsRowFull(y);
}

}  // namespace reelpost::image
