#include "picture/gif_color_reduction.h"

#include <array>

#include "picture/gif_dib.h"

namespace reelpost::picture {

// Palettes

HPALETTE WebPalette() {
    std::vector<TColor> colors;
    for (int i = 0; i < 216; ++i) colors.push_back(RGB(i / 36 * 51, i / 6 % 6 * 51, i % 6 * 51));
    return TLogPalette::FromColors(colors, 0);
}

HPALETTE GrayScalePalette() {
    std::vector<TColor> colors;
    for (int i = 0; i < 256; ++i) colors.push_back(RGB(i, i, i));
    return TLogPalette::FromColors(colors, 4);
}

HPALETTE BlackWhitePalette() {
    const TColor colors[] = {clBlack, clWhite};
    return TLogPalette::FromColors(colors, 4);
}

HPALETTE FourGrayPalette() {
    const TColor colors[] = {RGB(0, 0, 0), RGB(128, 128, 128), RGB(192, 192, 192), RGB(255, 255, 255)};
    return TLogPalette::FromColors(colors, 4);
}

HPALETTE SystemPalette20() {
    const TColor colors[] = {clBlack,
                             clMaroon,
                             clGreen,
                             clOlive,
                             clNavy,
                             clPurple,
                             clTeal,
                             clSilver,
                             RGB(192, 220, 192),
                             RGB(166, 202, 240),
                             RGB(255, 251, 240),
                             RGB(160, 160, 164),
                             clGray,
                             clRed,
                             clLime,
                             clYellow,
                             clBlue,
                             clFuchsia,
                             clAqua,
                             clWhite};
    return TLogPalette::FromColors(colors, 0);
}

HPALETTE HalftonePalette() {
    // The twenty system colours, then a 6 x 6 x 6 cube, then greys.
    std::vector<TColor> colors = SystemPalette20()->Colors();
    for (int i = 0; i < 216; ++i) colors.push_back(RGB(i / 36 * 51, i / 6 % 6 * 51, i % 6 * 51));
    for (int level = 8; colors.size() < 256; level += 12) colors.push_back(RGB(level, level, level));
    return TLogPalette::FromColors(colors, 0);
}

// Lookups

TFastColorLookup::TFastColorLookup(const HPALETTE& palette)
    : TColorLookup(palette ? std::min(256, palette->Count()) : 0), cache_(32768, -1) {
    if (palette) entries_.assign(palette->Entries().begin(), palette->Entries().begin() + Colors);
    for (int i = 0; i < Colors; ++i) {
        const TPaletteEntry& e = entries_[i];
        const int slot = e.Red >> 3 | (e.Green & 0xF8) << 2 | (e.Blue & 0xF8) << 7;
        if (cache_[slot] < 0) cache_[slot] = i;
    }
}

int TFastColorLookup::Lookup(int red, int green, int blue, int& r, int& g, int& b) {
    const int slot = red >> 3 | (green & 0xF8) << 2 | (blue & 0xF8) << 7;
    int index = cache_[slot];
    if (index < 0 && Colors > 0) {
        int best = INT32_MAX;
        for (int i = 0; i < Colors; ++i) {
            const int distance = std::abs(entries_[i].Red - red) + std::abs(entries_[i].Green - green) +
                                 std::abs(entries_[i].Blue - blue);
            if (distance < best) best = distance, index = i;
        }
        cache_[slot] = index;
    }
    if (index < 0) return r = g = b = 0;
    r = entries_[index].Red;
    g = entries_[index].Green;
    b = entries_[index].Blue;
    return index;
}

TSlowColorLookup::TSlowColorLookup(const HPALETTE& palette)
    : TColorLookup(palette ? palette->Count() : 0), palette_(palette) {}

int TSlowColorLookup::Lookup(int red, int green, int blue, int& r, int& g, int& b) {
    const int index = palette_ ? palette_->NearestIndex(RGB(red, green, blue)) : -1;
    if (index < 0) return r = g = b = 0;
    const TPaletteEntry& entry = palette_->Entries()[index];
    r = entry.Red;
    g = entry.Green;
    b = entry.Blue;
    return index;
}

int TNetscapeColorLookup::Lookup(int red, int green, int blue, int& r, int& g, int& b) {
    const int rr = (red + 3) / 51, gg = (green + 3) / 51, bb = (blue + 3) / 51;
    r = 51 * rr;
    g = 51 * gg;
    b = 51 * bb;
    return bb + 6 * gg + 36 * rr;
}

int TGrayScaleLookup::Lookup(int red, int green, int blue, int& r, int& g, int& b) {
    const int y = (77 * red + 150 * green + 29 * blue) >> 8;
    r = g = b = y;
    return y;
}

int TMonochromeLookup::Lookup(int red, int green, int blue, int& r, int& g, int& b) {
    const bool white = 77 * red + 150 * green + 29 * blue > 32512;
    r = g = b = white ? 255 : 0;
    return white ? 1 : 0;
}

// Ditherers

int TDitherEngine::Dither(int red, int green, int blue, int& r, int& g, int& b) {
    const int index = Lookup.Lookup(red, green, blue, r, g, b);
    NextColumn();
    return index;
}

void TDitherEngine::NextLine() {
    Direction = -Direction;
    Column = Direction == 1 ? 0 : Width - 1;
}

namespace {

constexpr int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

class TFloydSteinbergDitherer : public TDitherEngine {
public:
    TFloydSteinbergDitherer(int width, TColorLookup& lookup) : TDitherEngine(width, lookup) {
        for (auto& errors : errors_) errors.assign(width + 2, 0);
    }

    int Dither(int red, int green, int blue, int& r, int& g, int& b) override {
        const int in[3] = {red, green, blue};
        int v[3];
        // The entry ahead holds what the row above left for this column; the one at the cursor takes what this
        // pixel leaves for the column behind it on the row below.
        for (int c = 0; c < 3; ++c) {
            v[c] = Clamp(in[c] + (errors_[c][cursor_ + Direction] + current_[c] + 8) / 16);
            current_[c] = v[c];
        }
        const int index = TDitherEngine::Dither(v[0], v[1], v[2], r, g, b);
        const int out[3] = {r, g, b};
        for (int c = 0; c < 3; ++c) {
            const int e = current_[c] - out[c];
            current_[c] = e;
            if (e != 0) {
                errors_[c][cursor_] = below_prev_[c] + 3 * e;
                below_prev_[c] = below_[c] + 5 * e;
                below_[c] = e;
                current_[c] = 7 * e;
            }
        }
        cursor_ += Direction;
        return index;
    }

    void NextLine() override {
        for (int c = 0; c < 3; ++c) {
            errors_[c][cursor_] = below_prev_[c];
            current_[c] = below_[c] = below_prev_[c] = 0;
        }
        TDitherEngine::NextLine();
        cursor_ = Direction == 1 ? 0 : Width + 1;
    }

private:
    std::array<std::vector<int>, 3> errors_;
    int cursor_ = 0;
    int current_[3]{}, below_[3]{}, below_prev_[3]{};
};

/// Spreads the error over the rows below by a table of weights; the pixel in column c uses entry c + `margin`.
class TErrorRowDitherer : public TDitherEngine {
public:
    struct Weight {
        int row, offset, weight;
    };

    TErrorRowDitherer(int width, TColorLookup& lookup, int rows, int margin, int divisor, std::vector<Weight> weights)
        : TDitherEngine(width, lookup), margin_(margin), divisor_(divisor), weights_(std::move(weights)) {
        for (auto& channel : rows_) channel.assign(rows, std::vector<int>(width + 2 * margin, 0));
        cursor_ = margin_;
    }

    int Dither(int red, int green, int blue, int& r, int& g, int& b) override {
        const int in[3] = {red, green, blue};
        int v[3];
        for (int c = 0; c < 3; ++c) v[c] = Clamp(in[c] + (rows_[c][0][cursor_] + divisor_ / 2) / divisor_);
        const int index = TDitherEngine::Dither(v[0], v[1], v[2], r, g, b);
        const int out[3] = {r, g, b};
        for (int c = 0; c < 3; ++c) {
            const int e = v[c] - out[c];
            if (e == 0) continue;
            for (const Weight& w : weights_) rows_[c][w.row][cursor_ + w.offset * Direction] += w.weight * e;
        }
        cursor_ += Direction;
        return index;
    }

    void NextLine() override {
        for (auto& channel : rows_) {
            std::fill(channel[0].begin(), channel[0].end(), 0);
            std::rotate(channel.begin(), channel.begin() + 1, channel.end());
        }
        TDitherEngine::NextLine();
        cursor_ = Direction == 1 ? margin_ : Width + margin_ - 1;
    }

private:
    int margin_, divisor_;
    std::vector<Weight> weights_;
    std::array<std::vector<std::vector<int>>, 3> rows_;
    int cursor_;
};

std::vector<TErrorRowDitherer::Weight> FiveByThree(std::array<int, 2> row0, std::array<int, 5> row1,
                                                   std::array<int, 5> row2) {
    std::vector<TErrorRowDitherer::Weight> weights{{0, 1, row0[0]}, {0, 2, row0[1]}};
    for (int i = 0; i < 5; ++i) {
        weights.push_back({1, i - 2, row1[i]});
        if (row2[i] != 0) weights.push_back({2, i - 2, row2[i]});
    }
    return weights;
}

}  // namespace

std::unique_ptr<TDitherEngine> MakeDitherer(TGIFDitherKind kind, int width, TColorLookup& lookup) {
    using W = TErrorRowDitherer::Weight;
    switch (kind) {
        case gdkNearest: return std::make_unique<TDitherEngine>(width, lookup);
        case gdkFloydSteinberg: return std::make_unique<TFloydSteinbergDitherer>(width, lookup);
        case gdkStucki:
            return std::make_unique<TErrorRowDitherer>(width, lookup, 3, 2, 42,
                                                       FiveByThree({8, 4}, {2, 4, 8, 4, 2}, {1, 2, 4, 2, 1}));
        case gdkSierra:
            return std::make_unique<TErrorRowDitherer>(width, lookup, 3, 2, 32,
                                                       FiveByThree({5, 3}, {2, 4, 5, 4, 2}, {0, 2, 3, 2, 0}));
        case gdkJaJuNi:
            return std::make_unique<TErrorRowDitherer>(width, lookup, 3, 2, 48,
                                                       FiveByThree({7, 5}, {3, 5, 7, 5, 3}, {1, 3, 5, 3, 1}));
        case gdkSteveArche:
            return std::make_unique<TErrorRowDitherer>(width, lookup, 4, 3, 200,
                                                       std::vector<W>{{0, 2, 32},
                                                                      {1, -3, 12},
                                                                      {1, -1, 26},
                                                                      {1, 1, 30},
                                                                      {1, 3, 16},
                                                                      {2, -2, 12},
                                                                      {2, 0, 26},
                                                                      {2, 2, 12},
                                                                      {3, -3, 5},
                                                                      {3, -1, 12},
                                                                      {3, 1, 12},
                                                                      {3, 3, 5}});
        case gdkBurkes:
            return std::make_unique<TErrorRowDitherer>(
                width, lookup, 2, 2, 32,
                std::vector<W>{{0, 1, 8}, {0, 2, 4}, {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2}});
    }
    return nullptr;
}

// Octree

namespace {

struct TOctreeNode {
    bool IsLeaf = false;
    int PixelCount = 0;
    int64_t RedSum = 0, GreenSum = 0, BlueSum = 0;
    TOctreeNode* NextReducible = nullptr;
    std::array<std::unique_ptr<TOctreeNode>, 8> Child;
};

class TColorQuantizer {
public:
    TColorQuantizer(int max_colors, int color_bits) : max_colors_(max_colors), color_bits_(color_bits) {}

    void ProcessImage(const TBitmap& bitmap) {
        for (int y = 0; y < bitmap.Height(); ++y) {
            const uint8_t* row = bitmap.ScanLine(y);
            for (int x = 0; x < bitmap.Width(); ++x) {
                AddColor(tree_, row[3 * x + 2], row[3 * x + 1], row[3 * x], 0);
                while (leaf_count_ > max_colors_) ReduceTree();
            }
        }
    }

    std::vector<TColor> ColorTable() const {
        std::vector<TColor> colors;
        Collect(tree_.get(), colors);
        return colors;
    }

private:
    void AddColor(std::unique_ptr<TOctreeNode>& node, int r, int g, int b, int level) {
        if (!node) {
            node = std::make_unique<TOctreeNode>();
            node->IsLeaf = level == color_bits_;
            if (node->IsLeaf) {
                ++leaf_count_;
            } else {
                node->NextReducible = reducible_[level];
                reducible_[level] = node.get();
            }
        }
        if (node->IsLeaf) {
            ++node->PixelCount;
            node->RedSum += r;
            node->GreenSum += g;
            node->BlueSum += b;
            return;
        }
        const int shift = 7 - level;
        const int child = (r >> shift & 1) << 2 | (g >> shift & 1) << 1 | (b >> shift & 1);
        AddColor(node->Child[child], r, g, b, level + 1);
    }

    void ReduceTree() {
        int level = color_bits_ - 1;
        while (level > 0 && reducible_[level] == nullptr) --level;
        TOctreeNode* node = reducible_[level];
        if (node == nullptr) return;
        reducible_[level] = node->NextReducible;
        int children = 0;
        for (auto& child : node->Child) {
            if (!child) continue;
            node->PixelCount += child->PixelCount;
            node->RedSum += child->RedSum;
            node->GreenSum += child->GreenSum;
            node->BlueSum += child->BlueSum;
            child.reset();
            ++children;
        }
        node->IsLeaf = true;
        leaf_count_ -= children - 1;
    }

    static void Collect(const TOctreeNode* node, std::vector<TColor>& colors) {
        if (node == nullptr) return;
        if (node->IsLeaf) {
            const auto mean = [&](int64_t sum) {
                return node->PixelCount ? static_cast<int>(sum / node->PixelCount) : 0;
            };
            colors.push_back(RGB(mean(node->RedSum), mean(node->GreenSum), mean(node->BlueSum)));
            return;
        }
        for (const auto& child : node->Child) Collect(child.get(), colors);
    }

    std::unique_ptr<TOctreeNode> tree_;
    int leaf_count_ = 0;
    std::array<TOctreeNode*, 9> reducible_{};
    int max_colors_, color_bits_;
};

}  // namespace

HPALETTE CreateOptimizedPaletteFromSingleBitmap(TBitmap& bitmap, int colors, int color_bits, bool with_system_colors) {
    bitmap.SetPixelFormat(pf24bit);
    const int size = with_system_colors ? 256 : colors;
    std::vector<TPaletteEntry> entries(size, TPaletteEntry{0, 0, 0, 4});
    int first = 0;
    if (with_system_colors) {
        const auto system = SystemPalette20()->Entries();
        for (int i = 0; i < 10; ++i) entries[i] = system[i];
        for (int i = 0; i < 10; ++i) entries[246 + i] = system[10 + i];
        colors = 236;
        first = 10;
    }
    TColorQuantizer quantizer(colors, color_bits);
    quantizer.ProcessImage(bitmap);
    const std::vector<TColor> table = quantizer.ColorTable();
    for (size_t i = 0; i < table.size() && static_cast<int>(i) < colors; ++i)
        entries[first + i] = {GetRValue(table[i]), GetGValue(table[i]), GetBValue(table[i]), 0};
    return std::make_shared<const TLogPalette>(std::move(entries));
}

std::unique_ptr<TBitmap> ReduceColors(TBitmap& bitmap, TGIFReduceMethod method, TGIFDitherKind dither,
                                      const HPALETTE& custom_palette, int reduction_bits) {
    auto result = std::make_unique<TBitmap>();
    if (method == grmNone) {
        result->Assign(bitmap);
        result->SetPixelFormat(pf24bit);
        return result;
    }
    if (int64_t{bitmap.Width()} * bitmap.Height() > 500000) result->SetPixelFormat(pf1bit);
    const TDIBReader reader(bitmap, pf24bit);
    HPALETTE palette;
    std::unique_ptr<TColorLookup> lookup;
    switch (method) {
        case grmSystem20: palette = SystemPalette20(); break;
        case grmHalftone: palette = HalftonePalette(); break;
        case grmFourGrays: palette = FourGrayPalette(); break;
        case grmBlackWhite: palette = BlackWhitePalette(), lookup = std::make_unique<TMonochromeLookup>(); break;
        case grmGray256: palette = GrayScalePalette(), lookup = std::make_unique<TGrayScaleLookup>(); break;
        case grmWebSafe: palette = WebPalette(), lookup = std::make_unique<TNetscapeColorLookup>(); break;
        case grmOctree:
            palette = CreateOptimizedPaletteFromSingleBitmap(bitmap, 1 << std::clamp(reduction_bits, 1, 8), 8, false);
            lookup = std::make_unique<TFastColorLookup>(palette);
            break;
        case grmOctreeSystem: palette = CreateOptimizedPaletteFromSingleBitmap(bitmap, 256, 8, true); break;
        case grmCustom: palette = custom_palette; break;
        default: return result;
    }
    if (!palette || palette->Count() == 0 || dither > gdkBurkes) return result;
    if (!lookup) lookup = std::make_unique<TSlowColorLookup>(palette);
    std::unique_ptr<TDitherEngine> engine = MakeDitherer(dither, bitmap.Width(), *lookup);
    if (bitmap.Empty()) return result;
    {
        TDIBWriter writer(*result, palette, bitmap.Height(), bitmap.Width(), pf8bit);
        for (int y = 0; y < bitmap.Height(); ++y) {
            const uint8_t* row = reader.GetScanline(y);
            uint8_t* target = writer.GetScanline(y);
            while (engine->Column >= 0 && engine->Column < bitmap.Width()) {
                const int x = engine->Column;
                int r, g, b;
                target[x] = engine->Dither(row[3 * x + 2], row[3 * x + 1], row[3 * x], r, g, b);
            }
            engine->NextLine();
        }
    }
    return result;
}

}  // namespace reelpost::picture
