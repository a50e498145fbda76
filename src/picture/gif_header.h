#pragma once

#include "picture/gif_color_map.h"

namespace reelpost::picture {

/// The signature, the logical screen descriptor and the global colour table.
class TGIFHeader : public TGIFItem {
public:
    explicit TGIFHeader(TGIFPicture* image);

    uint16_t Width = 0;
    uint16_t Height = 0;
    uint8_t Packed = 0;
    uint8_t BackgroundIndex = 0;
    uint8_t AspectRatio = 0;
    TGIFGlobalColorMap& GlobalMap() { return global_map_; }
    const TGIFGlobalColorMap& GlobalMap() const { return global_map_; }

    TGIFVersionKind GetVersion() const override;
    int GetBitsPerPixel() const { return global_map_.GetBitsPerPixel(); }
    int GetColorResolution() const { return GetBitsPerPixel() - 1; }
    TColor GetBackgroundColor() { return global_map_.GetColor(BackgroundIndex); }

    /// Empties the table and zeroes the descriptor.
    void Clear();
    /// Sets the packed field from the table and the image.
    void Prepare();
    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream) override;
    void Assign(const TPersistent& source) override;

private:
    TGIFGlobalColorMap global_map_{*this};
};

/// The ";" that ends the stream.
class TGIFTrailer : public TGIFItem {
public:
    using TGIFItem::TGIFItem;

    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream) override;
};

}  // namespace reelpost::picture
