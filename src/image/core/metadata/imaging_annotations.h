#pragma once

#include <array>
#include <optional>

#include "image/core/buffer/raster_bitmap.h"

namespace reelpost::image {

/// The kinds of mark that carry more than their attributes. Any other positive number is kept as it is.
enum TImagingMarkType : int32_t {
    imEmbeddedImage = 1,
    imImageReference = 2,
    imStraightLine = 3,
    imFreehandLine = 4,
    imTypedText = 7,
    imTextFromFile = 8,
    imTextStamp = 9,
    imAttachedNote = 10,
};

/// One annotation mark.
struct TRasterImagingObject {
    static constexpr size_t kAttributesSize = 164;

    TImagingMarkType Type() const { return TImagingMarkType(Load<int32_t>(Attributes.data())); }
    void SetType(TImagingMarkType type) { Store<int32_t>(Attributes.data(), type); }
    bool IsLine() const { return Type() == imStraightLine || Type() == imFreehandLine; }
    bool IsText() const { return Type() >= imTypedText && Type() <= imAttachedNote; }

    /// In pixels of this screen.
    int32_t FontHeight() const { return Load<int32_t>(&Attributes[kFontOffset]); }
    void SetFontHeight(int32_t height) { Store<int32_t>(&Attributes[kFontOffset], height); }

    /// Type, bounds, colours, line size, font, time and visibility, byte for byte as in the file.
    std::array<uint8_t, kAttributesSize> Attributes{};
    std::vector<TPoint> Points;
    std::string Text;
    std::optional<TRasterBitmap> Image;

private:
    static constexpr size_t kFontOffset = 48;
};

/// The annotation marks of a TIFF page, which tag 32932 holds.
class TRasterImagingAnnot {
public:
    void Clear() { Objects.clear(); }
    void Assign(const TRasterImagingAnnot& source) { Objects = std::vector(source.Objects); }

    /// Appends the marks of a tag. False when it is damaged: what could be read is appended all the same.
    bool ReadFromTagData(ByteSpan data);
    /// Empty when there are no marks.
    Bytes WriteToTagData() const;

    std::vector<TRasterImagingObject> Objects;
    /// For whoever edits the marks. Reading clears it.
    bool Changed = false;
};

}  // namespace reelpost::image
