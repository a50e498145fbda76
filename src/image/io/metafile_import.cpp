// Metafiles become images by being played into a bitmap of the size asked for.

#include <cmath>

#include "image/core/settings.h"
#include "image/io/image_io.h"
#include "platform/base/text.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::image {
namespace {

constexpr int kMaxSide = 8000;
/// Where the metafile draws nothing, this shows through on the second playing; nothing else is this colour.
constexpr TColor kUndrawn = 0x010203;

TBitmap PlayOver(const TMetafile& metafile, int width, int height, TColor background) {
    TBitmap dib(width, height, pf24bit);
    dib.Canvas().Brush.Color = background;
    dib.Canvas().Brush.Style = bsSolid;
    dib.Canvas().FillRect(dib.Bounds());
    metafile.Draw(dib.Canvas(), dib.Bounds());
    return dib;
}

int Proportional(int64_t side, int64_t numerator, int64_t denominator) {
    return int(std::clamp<int64_t>(std::llround(double(side) * double(numerator) / double(denominator)), 1, INT32_MAX));
}

}  // namespace

void TImageIO::ImportMetafile(const TMetafile& metafile, int width, int height, bool with_alpha) {
    SetAbortFlag(false);
    if (width == 0 || height == 0 || !target_) return;
    params_.ResetInfo();
    const int own_width = metafile.Width(), own_height = metafile.Height();
    if (own_width <= 0 || own_height <= 0) return SetAbortFlag(true);
    if (width < 0 && height < 0) {
        width = own_width;
        height = own_height;
    } else if (width < 0) {
        width = Proportional(height, own_width, own_height);
    } else if (height < 0) {
        height = Proportional(width, own_height, own_width);
    }
    if (width > kMaxSide || height > kMaxSide) {
        if (width >= height) {
            height = Proportional(kMaxSide, height, width);
            width = kMaxSide;
        } else {
            width = Proportional(kMaxSide, width, height);
            height = kMaxSide;
        }
    }

    const TBitmap dib = PlayOver(metafile, width, height, Background());
    target_->CopyFromPlatformBitmap(dib);
    params_.FileType = metafile.Enhanced() ? ioEMF : ioWMF;
    params_.BitsPerSample = 8;
    params_.SamplesPerPixel = 3;
    params_.Width = width;
    params_.Height = height;
    params_.SetDpiX(DefaultDpiX);
    params_.SetDpiY(DefaultDpiY);
    params_.ColorMap.clear();
    TellView([x = params_.DpiX, y = params_.DpiY](AttachableView& view) { view.SetDpi(x, y); });
    target_->RemoveAlphaChannel();

    if (with_alpha) {
        const TBitmap probe = PlayOver(metafile, width, height, kUndrawn);
        TRasterBitmap* alpha = target_->GetAlphaChannel();
        const uint32_t undrawn =
            0xFF000000 | uint32_t(GetRValue(kUndrawn)) << 16 | uint32_t(GetGValue(kUndrawn)) << 8 | GetBValue(kUndrawn);
        std::vector<uint32_t> row(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            probe.ReadArgb(0, y, row);
            uint8_t* out = alpha->RowPointer(y);
            for (int x = 0; x < width; ++x) out[x] = (row[size_t(x)] | 0xFF000000) == undrawn ? 0 : 255;
        }
        alpha->RecalcFullFlag();
    }
    UpdateView();
}

void TImageIO::ImportMetafileFromFile(const std::u16string& file_name, int width, int height, bool with_alpha) {
    if (HandToWorker([=, this] { ImportMetafileFromFile(file_name, width, height, with_alpha); })) return;
    const std::u16string name = file_name;
    Perform([&] {
        TMetafile metafile;
        try {
            metafile.LoadFromFile(Path(ToUtf8(name)));
        } catch (const EInvalidGraphic&) {
            return SetAbortFlag(true);
        }
        ImportMetafile(metafile, width, height, with_alpha);
        params_.FileName = name;
    });
}

}  // namespace reelpost::image
