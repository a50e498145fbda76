#pragma once

#include <vector>

#include "image/codecs/psd/psd.h"
#include "platform/base/stream.h"

namespace reelpost::image {

/// A view's layers as a document holds them, and the image that they make together.
struct DocumentLayers {
    std::vector<TPSDLayer> Layers;
    TRasterBitmap Merged;
};

/// A view that holds a stack of layers, which the I/O component hands layers files and the layers of documents to.
/// Its operations run on the view's thread.
class LayersHost {
public:
    virtual ~LayersHost() = default;

    /// False when the stream holds no layers; a damaged one throws.
    virtual bool LoadLayersFromStream(TStream& stream) = 0;

    /// Places the layers of a document of `width` x `height` pixels: from the base layer on when `replace` (the
    /// other layers go first), else after the layers there are. A document without layers leaves the image just read
    /// in the base layer when replacing.
    virtual void PlaceDocumentLayers(std::vector<TPSDLayer> layers, bool replace, int width, int height) = 0;
    /// Copies of every layer, and their merged image in the base layer's pixel format.
    virtual DocumentLayers CopyDocumentLayers() = 0;
};

/// Whether a layers file with a version above 0 starts at the stream's position, which stays where it was.
bool IsLayersStream(TStream& stream);

}  // namespace reelpost::image
