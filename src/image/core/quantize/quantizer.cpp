#include "image/core/quantize/quantizer.h"

#include <unordered_map>

#include "image/core/buffer/raster_bitmap.h"
#include "image/core/quantize/box_quantizer.h"
#include "image/core/quantize/neuquant.h"

namespace reelpost::image {

namespace {

using IndexOf = std::function<int(TRGB)>;

/// With fewer colours than this the network has too few neurons to learn well.
constexpr size_t kFewestNeuQuantColors = 128;

/// Colours in the order in which they were added.
class ColorList {
public:
    void Add(TRGB color) {
        indexes_.try_emplace(PackRGB(color), static_cast<int>(colors_.size()));
        colors_.push_back(color);
    }

    std::optional<int> Find(TRGB color) const {
        const auto found = indexes_.find(PackRGB(color));
        return found == indexes_.end() ? std::nullopt : std::optional(found->second);
    }

    std::span<const TRGB> Colors() const { return colors_; }

private:
    std::vector<TRGB> colors_;
    std::unordered_map<uint32_t, int> indexes_;
};

std::optional<ColorList> FindExactColors(const TRasterBitmap& source, size_t limit) {
    ColorList list;
    for (int y = 0; y < source.Height(); ++y) {
        const std::span row(source.Row<TRGB>(y), source.Width());
        for (size_t x = 0; x < row.size(); ++x) {
            if ((x > 0 && row[x] == row[x - 1]) || list.Find(row[x])) continue;
            if (list.Colors().size() == limit) return std::nullopt;
            list.Add(row[x]);
        }
    }
    return list;
}

IndexOf QuantizeColors(const TRasterBitmap& source, std::span<TRGB> palette) {
    if (std::optional<ColorList> exact = FindExactColors(source, palette.size())) {
        std::ranges::copy(exact->Colors(), palette.begin());
        return [list = std::move(*exact)](TRGB color) {
            const std::optional<int> index = list.Find(color);
            return index ? *index : NearestPaletteIndex(list.Colors(), color);
        };
    }
    if (QuantizerMethod == qmBoxSplit || (QuantizerMethod == qmAutomatic && palette.size() < kFewestNeuQuantColors))
        return std::bind_front(&BoxQuantizer::IndexOf, BoxQuantizer(source, palette));
    return std::bind_front(&NeuQuant::IndexOf, NeuQuant(source, palette, NeuQuantQuality));
}

IndexOf SearchPalette(std::span<const TRGB> palette) {
    ColorList list;
    for (TRGB color : palette) list.Add(color);
    return [list = std::move(list)](TRGB color) { return list.Find(color).value_or(list.Colors().size()); };
}

}  // namespace

TRasterQuantizer::TRasterQuantizer(const TRasterBitmap& source, std::span<TRGB> palette, int color_count)
    : index_of_([](TRGB) { return 0; }) {
    const int count = std::min<int64_t>(color_count, std::ssize(palette));
    if (count < 1) return;
    palette = palette.first(count);

    const bool gray = source.IsAllGray();
    if (gray) index_of_ = [count](TRGB color) { return static_cast<int>(int64_t{color.R} * count / 256); };
    if (source.PixelFormat() == ra8p) {
        std::copy_n(source.Palette().begin(), std::min(count, source.PaletteCount()), palette.begin());
        if (!gray) index_of_ = SearchPalette(source.Palette());
    } else if (gray) {
        for (int i = 0; i < count; ++i) palette[i] = MakeGray(int64_t{256} * i / count);
    } else if (source.PixelFormat() == ra24RGB) {
        index_of_ = QuantizeColors(source, palette);
    }
}

int NearestPaletteIndex(std::span<const TRGB> palette, TRGB color) {
    const auto distance = [color](TRGB entry) {
        return std::abs(entry.R - color.R) + std::abs(entry.G - color.G) + std::abs(entry.B - color.B);
    };
    return static_cast<int>(std::ranges::min_element(palette, {}, distance) - palette.begin());
}

}  // namespace reelpost::image
