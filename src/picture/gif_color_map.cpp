#include "picture/gif_color_map.h"

#include <algorithm>
#include <numeric>

#include "picture/gif_bytes.h"
#include "picture/gif_exception.h"
#include "picture/gif_picture.h"

namespace reelpost::picture {

void TGIFColorMap::SetCapacity(int capacity) {
    if (capacity <= capacity_) return;
    capacity_ = capacity <= 16 ? 16 : std::min(256, (capacity + 31) / 32 * 32);
    entries_.reserve(capacity_);
}

int TGIFColorMap::Add(TColor color) {
    if (Count() >= 256) Error(kColorTableOverflow);
    if (Count() >= capacity_) SetCapacity(Count() + 1);
    entries_.push_back(color & 0xFFFFFF);
    sorted_ = false;
    Changed();
    return Count() - 1;
}

int TGIFColorMap::AddUnique(TColor color) {
    const int index = IndexOf(color);
    return index >= 0 ? index : Add(color);
}

int TGIFColorMap::IndexOf(TColor color) const {
    color &= 0xFFFFFF;
    if (sorted_) {
        const auto found = std::ranges::find(entries_, color);
        return found == entries_.end() ? -1 : static_cast<int>(found - entries_.begin());
    }
    for (int i = Count() - 1; i >= 0; --i)
        if (entries_[i] == color) return i;
    return -1;
}

void TGIFColorMap::Delete(int index) {
    if (index < 0 || index >= Count()) Error(kInvalidColorIndex);
    entries_.erase(entries_.begin() + index);
    sorted_ = false;
    Changed();
}

TColor TGIFColorMap::GetColor(int index) {
    if (index >= 0 && index < Count()) return entries_[index];
    ReportWarning(kInvalidColorIndex);
    if (entries_.empty()) Error("Color table is empty");
    return entries_[0];
}

void TGIFColorMap::SetColor(int index, TColor color) {
    if (index < 0 || index >= Count()) Error(kInvalidColorIndex);
    entries_[index] = color & 0xFFFFFF;
    Changed();
}

void TGIFColorMap::Clear() {
    entries_.clear();
    entries_.shrink_to_fit();
    capacity_ = 0;
    sorted_ = false;
}

void TGIFColorMap::SaveToStream(TStream& stream) const {
    if (entries_.empty()) return;
    Bytes bytes(3 << Colors2bpp(Count()));
    for (int i = 0; i < Count(); ++i) {
        bytes[3 * i] = GetRValue(entries_[i]);
        bytes[3 * i + 1] = GetGValue(entries_[i]);
        bytes[3 * i + 2] = GetBValue(entries_[i]);
    }
    stream.WriteBuffer(bytes.data(), bytes.size());
}

void TGIFColorMap::LoadFromStream(TStream& stream, int count) {
    Clear();
    SetCapacity(count);
    uint8_t bytes[3 * 256];
    ReadCheck(stream, bytes, 3 * count);
    for (int i = 0; i < count; ++i) entries_.push_back(RGB(bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]));
}

void TGIFColorMap::ImportColors(std::span<const TColor> colors) {
    Clear();
    const int count = std::min<int>(256, colors.size());
    SetCapacity(count);
    for (int i = 0; i < count; ++i) entries_.push_back(colors[i] & 0xFFFFFF);
    Changed();
}

void TGIFColorMap::ImportPalette(const HPALETTE& palette) {
    ImportColors(palette ? palette->Colors() : std::vector<TColor>{});
}

void TGIFColorMap::ImportColorTable(std::span<const uint8_t> quads, int count) {
    std::vector<TColor> colors;
    for (int i = 0; i < count && 4 * i + 3 <= static_cast<int>(quads.size()); ++i)
        colors.push_back(RGB(quads[4 * i + 2], quads[4 * i + 1], quads[4 * i]));
    ImportColors(colors);
}

HPALETTE TGIFColorMap::ExportPalette() const {
    if (entries_.empty()) return nullptr;
    return TLogPalette::FromColors(entries_, 4);
}

void TGIFColorMap::Assign(const TPersistent& source) {
    const auto* map = dynamic_cast<const TGIFColorMap*>(&source);
    if (map == nullptr) return TPersistent::Assign(source);
    Clear();
    capacity_ = map->capacity_;
    entries_ = map->entries_;
    entries_.reserve(capacity_);
    sorted_ = map->sorted_;
    Changed();
}

int TGIFColorMap::GetBitsPerPixel() const { return Colors2bpp(Count()); }

bool TGIFColorMap::Optimize() { return SortByUse(); }

bool TGIFColorMap::SortByUse() {
    if (Count() < 2) return false;
    sorted_ = true;
    std::array<int, 256> counts{};
    BuildHistogram(counts);
    std::array<uint8_t, 256> order;
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.begin() + Count(), [&](int a, int b) { return counts[a] > counts[b]; });
    bool moved = false;
    for (int k = 0; k < Count(); ++k) moved |= order[k] != k;
    if (!moved) return true;
    std::array<uint8_t, 256> map;
    std::iota(map.begin(), map.end(), 0);
    for (int k = 0; k < Count(); ++k) map[order[k]] = k;
    MapImages(map);
    std::vector<TColor> sorted(Count());
    for (int i = 0; i < Count(); ++i) sorted[map[i]] = entries_[i];
    int used = 0;
    while (used < Count() && counts[order[used]] > 0) ++used;
    sorted.resize(std::max(used, EntriesToKeep(map)));
    entries_ = std::move(sorted);
    Changed();
    return true;
}

// The global table

void TGIFGlobalColorMap::ReportWarning(const std::string& message) { header_.ReportWarning(message); }

void TGIFGlobalColorMap::Changed() {
    if (TGIFPicture* image = header_.OwnerImage()) image->SetPalette(nullptr);
}

bool TGIFGlobalColorMap::Optimize() {
    TGIFPicture* image = header_.OwnerImage();
    if (image == nullptr || image->Images().Count() == 0) return false;
    return SortByUse();
}

namespace {

/// Calls `use` for each frame whose active table is the global one.
template <typename Use>
void ForFramesOfGlobalTable(TGIFPicture* image, Use use) {
    if (image == nullptr) return;
    for (const auto& frame : image->Images())
        if (frame->LocalMap().Count() == 0) use(*frame);
}

void CountPixels(const TGIFSubImage& frame, std::span<int> counts) {
    const ScopedPixels decoded(frame);
    const uint8_t* pixels = frame.Data();
    for (int64_t i = 0; i < frame.DataSize(); ++i) ++counts[pixels[i]];
}

void MapPixels(TGIFSubImage& frame, std::span<const uint8_t, 256> map) {
    // Pixels that only the frame's image data held go back to it, so that a table of many frames maps one at a time.
    const bool data = !frame.Empty() && !frame.HasDecodedPixels();
    uint8_t* pixels = frame.Data();
    for (int64_t i = 0; i < frame.DataSize(); ++i) pixels[i] = map[pixels[i]];
    if (data) frame.StorePixels();
    // An index beyond the table maps to itself; setting it again would refuse it and pick entry 0.
    TGIFGraphicControlExtension* control = frame.ControlExtension();
    if (frame.Transparent() && control != nullptr &&
        map[control->TransparentColorIndex()] != control->TransparentColorIndex())
        control->SetTransparentColorIndex(map[control->TransparentColorIndex()]);
    frame.FreeBitmap();
}

}  // namespace

void TGIFGlobalColorMap::BuildHistogram(std::span<int> counts) {
    ForFramesOfGlobalTable(header_.OwnerImage(), [&](TGIFSubImage& frame) { CountPixels(frame, counts); });
}

void TGIFGlobalColorMap::MapImages(std::span<const uint8_t, 256> map) {
    ForFramesOfGlobalTable(header_.OwnerImage(), [&](TGIFSubImage& frame) { MapPixels(frame, map); });
    // The background index refers to this table too; its entry must survive the trimming.
    header_.BackgroundIndex = map[header_.BackgroundIndex];
}

int TGIFGlobalColorMap::EntriesToKeep(std::span<const uint8_t, 256>) const {
    return header_.BackgroundIndex < Count() ? header_.BackgroundIndex + 1 : 0;
}

// The local table

void TGIFLocalColorMap::ReportWarning(const std::string& message) { frame_.ReportWarning(message); }

void TGIFLocalColorMap::Changed() { frame_.SetPalette(nullptr); }

void TGIFLocalColorMap::BuildHistogram(std::span<int> counts) { CountPixels(frame_, counts); }

void TGIFLocalColorMap::MapImages(std::span<const uint8_t, 256> map) { MapPixels(frame_, map); }

}  // namespace reelpost::picture
