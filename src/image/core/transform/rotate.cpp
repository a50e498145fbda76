// The choice of a rotation, and those that take the nearest pixel.
#include "image/core/transform/rotate.h"

#include "image/core/pixels/bits.h"
#include "image/core/transform/flip.h"
#include "image/core/transform/planes.h"
#include "image/core/transform/rotation_frame.h"

namespace reelpost::image {

namespace {

/// The result's pixel (x, y) comes from the source's pixel `columns[x] + rows[y]`.
struct PixelMapping {
    std::vector<TPoint> columns, rows;
};

PixelMapping BilevelMapping(TSize source, double angle) {
    const double c = Trunc(std::cos(ToRadians(-angle)) * 10000) / 10000.0;
    const double s = Trunc(std::sin(ToRadians(-angle)) * 10000) / 10000.0;
    const int width = std::max(Trunc(std::abs(source.Width * c) + std::abs(source.Height * s)), 1);
    const int height = std::max(Trunc(std::abs(source.Width * s) + std::abs(source.Height * c)), 1);
    PixelMapping mapping;
    for (int x = 0; x < width; ++x) {
        const double offset = x - (width / 2.0 - 0.5);
        mapping.columns.push_back({Trunc(c * offset), Trunc(-s * offset)});
    }
    for (int y = 0; y < height; ++y) {
        const double offset = y - (height / 2.0 - 0.5);
        mapping.rows.push_back(
            {Trunc(source.Width / 2.0 - 0.5 + s * offset), Trunc(source.Height / 2.0 - 0.5 + c * offset)});
    }
    return mapping;
}

PixelMapping CentredMapping(TSize source, double angle, int border) {
    const RotationFrame frame(source, angle, border);
    PixelMapping mapping;
    for (int x = 0; x < frame.Size.Width; ++x) {
        const double offset = x - frame.TargetX;
        mapping.columns.push_back(
            {Trunc(frame.SourceX + offset * frame.Cos) - border, Trunc(frame.SourceY + offset * frame.Sin) - border});
    }
    for (int y = 0; y < frame.Size.Height; ++y) {
        const double offset = y - frame.TargetY;
        mapping.rows.push_back({-Trunc(offset * frame.Sin), Trunc(offset * frame.Cos)});
    }
    return mapping;
}

TRasterBitmap Mapped(const TRasterBitmap& plane, const PixelMapping& mapping, double fill,
                     const ProgressCallback& progress) {
    const TSize size{int(mapping.columns.size()), int(mapping.rows.size())};
    TRasterBitmap result = BlankLike(plane, size);
    result.FillWithValue(fill);
    result.Full = false;
    const PixelGrid<uint8_t> bytes(plane);
    const TRect bounds = plane.Bounds();
    const size_t pixel_size = plane.BitCount() / 8;
    for (int y = 0; y < size.Height; ++y) {
        uint8_t* row = result.RowPointer(y);
        for (int x = 0; x < size.Width; ++x) {
            const TPoint from = mapping.columns[x] + mapping.rows[y];
            if (!bounds.Contains(from)) continue;
            if (pixel_size == 0) {
                WriteBitMSB(row, x, TestBitMSB(bytes.Row(from.Y), from.X));
            } else {
                std::copy_n(bytes.Row(from.Y) + from.X * pixel_size, pixel_size, row + x * pixel_size);
            }
        }
        if (progress) progress(Trunc(y * 100.0 / size.Height));
    }
    return result;
}

void TurnByRightAngle(TRasterBitmap& image, double angle) {
    const int quarters = (Round(std::fmod(angle, 360) / 90) + 4) % 4;
    if (quarters == 1) RotateQuarterCCW(image);
    if (quarters == 3) RotateQuarterCW(image);
    if (quarters == 2) {
        FlipBitmap(image, fdLeftRight);
        FlipBitmap(image, fdTopBottom);
    }
}

void Remap(TRasterBitmap& image, const PixelMapping& mapping, double fill, const ProgressCallback& progress) {
    ReplacePlanes(image, [&](const TRasterBitmap& plane, bool is_alpha) {
        return is_alpha ? Mapped(plane, mapping, 0, {}) : Mapped(plane, mapping, fill, progress);
    });
}

}  // namespace

bool IsRightAngle(double angle) { return std::fmod(angle, 90) == 0; }

void RotateBitmap(TRasterBitmap& image, double angle, bool antialias, TAntialiasMode mode, TColor background,
                  const ProgressCallback& progress) {
    if (!std::isfinite(angle)) return;
    const TRasterPixelFormat format = image.PixelFormat();
    if (format != ra1g && format != ra24RGB) {
        RotateAnyFormat(image, angle, background, progress);
    } else if (format == ra24RGB && antialias && mode != amShear && !IsRightAngle(angle)) {
        RotateInterpolated(image, angle, mode, ColorToTRGB(background), progress);
    } else {
        RotateByShear(image, angle, antialias, ColorToTRGB(background), progress);
    }
}

void RotateBilevel(TRasterBitmap& image, double angle, bool white_fill, const ProgressCallback& progress) {
    if (image.PixelFormat() != ra1g) return;
    if (IsRightAngle(angle)) return TurnByRightAngle(image, angle);
    Remap(image, BilevelMapping(image.Size(), angle), white_fill, progress);
}

void RotateGray8Nearest(TRasterBitmap& image, double angle, uint8_t fill) {
    if (image.BitCount() != 8) return;
    if (IsRightAngle(angle)) return TurnByRightAngle(image, angle);
    Remap(image, BilevelMapping(image.Size(), angle), fill, {});
}

void RotateAnyFormat(TRasterBitmap& image, double angle, double fill_value, const ProgressCallback& progress) {
    if (IsRightAngle(angle)) return TurnByRightAngle(image, angle);
    Remap(image, CentredMapping(image.Size(), angle, RotationFrame::kBorder), fill_value, progress);
}

void RotateNearest(const TRasterBitmap& source, TRasterBitmap& target, double angle, double fill_value,
                   const ProgressCallback& progress) {
    if (source.HasNoImage()) return;
    if (!IsRightAngle(angle))
        return target.Assign(Mapped(source, CentredMapping(source.Size(), angle, 0), fill_value, progress));
    target.Assign(source);
    target.RemoveAlphaChannel();
    TurnByRightAngle(target, angle);
}

}  // namespace reelpost::image
