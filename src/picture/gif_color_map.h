#pragma once

#include <span>
#include <vector>

#include "picture/gif_item.h"
#include "platform/graphics/palette.h"

namespace reelpost::picture {

class TGIFHeader;
class TGIFSubImage;

/// A GIF colour table: up to 256 entries of red, green and blue, optionally ordered by decreasing use.
class TGIFColorMap : public TPersistent {
public:
    TGIFColorMap() = default;
    TGIFColorMap(const TGIFColorMap&) = delete;
    ~TGIFColorMap() override = default;

    int Count() const { return static_cast<int>(entries_.size()); }
    int Capacity() const { return capacity_; }
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted) { sorted_ = sorted; }
    /// Only grows: to 16, or a multiple of 32, and never past 256.
    void SetCapacity(int capacity);

    /// Raises "Color table overflow" at 256 entries.
    int Add(TColor color);
    int AddUnique(TColor color);
    /// The first match when sorted, else the last; -1 when absent.
    int IndexOf(TColor color) const;
    void Delete(int index);
    /// An index outside the table warns and gives entry 0; an empty table raises.
    TColor GetColor(int index);
    void SetColor(int index, TColor color);
    std::span<const TColor> Colors() const { return entries_; }
    void Clear();

    /// The entries, padded with black to a power of two; nothing when empty.
    void SaveToStream(TStream& stream) const;
    void LoadFromStream(TStream& stream, int count);

    void ImportPalette(const HPALETTE& palette);
    /// Blue, green, red and a spare byte per entry.
    void ImportColorTable(std::span<const uint8_t> quads, int count);
    void ImportColors(std::span<const TColor> colors);
    HPALETTE ExportPalette() const;

    void Assign(const TPersistent& source) override;
    int GetBitsPerPixel() const;

    /// Sorts the entries by use, remapping the pixels that refer to them. Answers whether there were two or more.
    virtual bool Optimize();
    virtual void ReportWarning(const std::string& message) = 0;
    virtual void Changed() = 0;

protected:
    /// Counts once for each pixel that uses the table.
    virtual void BuildHistogram(std::span<int> counts) = 0;
    /// Replaces every pixel value, and transparent index, through `map`.
    virtual void MapImages(std::span<const uint8_t, 256> map) = 0;
    /// The fewest entries that the table may be cut to after sorting.
    virtual int EntriesToKeep(std::span<const uint8_t, 256>) const { return 0; }
    bool SortByUse();

private:
    std::vector<TColor> entries_;
    int capacity_ = 0;
    bool sorted_ = false;
};

class TGIFGlobalColorMap : public TGIFColorMap {
public:
    explicit TGIFGlobalColorMap(TGIFHeader& header) : header_(header) {}
    bool Optimize() override;
    void ReportWarning(const std::string& message) override;
    void Changed() override;

protected:
    void BuildHistogram(std::span<int> counts) override;
    void MapImages(std::span<const uint8_t, 256> map) override;
    int EntriesToKeep(std::span<const uint8_t, 256> map) const override;

private:
    TGIFHeader& header_;
};

class TGIFLocalColorMap : public TGIFColorMap {
public:
    explicit TGIFLocalColorMap(TGIFSubImage& frame) : frame_(frame) {}
    void ReportWarning(const std::string& message) override;
    void Changed() override;

protected:
    void BuildHistogram(std::span<int> counts) override;
    void MapImages(std::span<const uint8_t, 256> map) override;

private:
    TGIFSubImage& frame_;
};

}  // namespace reelpost::picture
