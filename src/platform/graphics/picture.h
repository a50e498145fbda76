#pragma once

#include <memory>

#include "platform/graphics/bitmap.h"

namespace reelpost::inline platform {

struct PictureFormat {
    /// Without the dot.
    std::string extension;
    std::string description;
    /// The `ClassName` of what `create` makes.
    std::string class_name;
    std::unique_ptr<TGraphic> (*create)();
};

/// Holds one graphic of any registered class, or none.
class TPicture : public TPersistent {
public:
    TPicture() = default;
    TPicture(const TPicture&) = delete;

    /// BMP is always there. Of two formats with one extension the later wins; both are still found by class name.
    static void RegisterFileFormat(const PictureFormat& format);
    static std::vector<PictureFormat> FileFormats();

    /// Copies a graphic, or another picture's.
    void Assign(const TPersistent& source) override;

    TGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    /// Replaces any other kind of graphic by an empty bitmap.
    TBitmap& Bitmap();

    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

    /// The extension picks the class. A failure leaves the picture as it was.
    void LoadFromFile(const Path& path);

    /// The stored form: the class name behind its length byte, then what the graphic saves.
    void ReadData(TStream& stream);
    void WriteData(TStream& stream) const;

    std::function<void()> OnChange;

private:
    void Changed();

    std::unique_ptr<TGraphic> graphic_;
};

}  // namespace reelpost::inline platform
