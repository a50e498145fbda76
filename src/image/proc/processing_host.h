#pragma once

#include "image/core/buffer/raster_bitmap.h"
#include "image/core/mask/raster_mask.h"
#include "platform/base/stream.h"

// What an attached view may offer beyond its image. `TImageProc` finds these among the view's base classes.

namespace reelpost::image {

using TLayerId = std::array<uint8_t, 16>;

/// A view with a selection and at least one layer.
class ProcessingHost {
public:
    virtual ~ProcessingHost() = default;

    virtual const TRasterMask& SelectionMask() const = 0;
    virtual bool HasActiveSelection() const = 0;
    virtual std::span<const TPoint> SelectionPolygon() const = 0;
    virtual void SaveSelection(TStream& stream) = 0;
    virtual void RestoreSelection(TStream& stream) = 0;

    virtual int LayerCount() const = 0;
    virtual int CurrentLayer() const = 0;
    virtual TRasterBitmap& LayerImage(int index) = 0;
    virtual TLayerId LayerId(int index) const = 0;
    /// A record starts with its whole length in 32 bits, and then the layer's identifier.
    virtual void SaveLayer(int index, TStream& stream, bool with_image) = 0;
    virtual void RestoreLayer(int index, TStream& stream) = 0;
};

/// A view with vector objects.
class ObjectHost {
public:
    virtual ~ObjectHost() = default;

    virtual void SaveObjects(TStream& stream) = 0;
    virtual void RestoreObjects(TStream& stream) = 0;
};

}  // namespace reelpost::image
