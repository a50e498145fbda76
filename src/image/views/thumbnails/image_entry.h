#pragma once

#include <memory>

#include "image/core/image_list/virtual_image_list.h"
#include "platform/graphics/canvas.h"

namespace reelpost::image {

/// Which end of a caption stays when it is too wide for its box.
enum class TTruncationSide : uint8_t { kKeepStart, kKeepEnd, kNever };

/// A caption's own font. Copies share one font until one of them is changed, so that thousands of captions made with
/// the view's font cost one.
class CaptionFont {
public:
    CaptionFont() = default;
    CaptionFont(const TFont& font) : font_(std::make_shared<TFont>(font)) {}

    operator const TFont&() const { return **this; }
    const TFont& operator*() const {
        static const TFont kDefault;
        return font_ ? *font_ : kDefault;
    }
    const TFont* operator->() const { return &**this; }
    /// For changing this caption's font alone. The font answered is its own until the caption is next copied.
    TFont& Edit() {
        if (!font_ || font_.use_count() != 1) font_ = std::make_shared<TFont>(**this);
        return *font_;
    }

    friend bool operator==(const CaptionFont& a, const CaptionFont& b) { return *a == *b; }
    friend bool operator==(const CaptionFont& a, const TFont& b) { return *a == b; }

private:
    /// Null for a default font.
    std::shared_ptr<TFont> font_;
};

/// A caption in a thumbnail's box.
struct TRasterMText {
    std::u16string Caption;
    CaptionFont Font;
    TColor Background = clBtnFace;
    TBrushStyle BackgroundStyle = bsSolid;
    TTruncationSide TruncationSide = TTruncationSide::kKeepEnd;
    /// 0 for the caption at the top of the box, 1 for the information band and 2 for the caption at the bottom.
    uint8_t Position = 0;
};

/// What the application says about one image of a thumbnail view.
struct ImageEntry {
    /// Loaded when it comes into view. "::" and a number behind it name one frame of the file.
    std::u16string FileName;
    /// Unless it is -1, the view asks the application for the image by this key.
    int ImageID = -1;
    /// In milliseconds, for playing.
    int DelayTime = 0;
    TColor Background = clBtnFace;
    TRasterMText TopCaption, InfoCaption, BottomCaption;
};

/// An entry with what the view keeps for it.
struct StoredEntry : ImageEntry {
    bool HasImage() const { return image != TImageHandle::kNone; }
    bool HasThumbnail() const { return thumbnail != TImageHandle::kNone; }

    TImageHandle image = TImageHandle::kNone;
    /// The picture as it was last drawn, and where the image lies inside it.
    TImageHandle thumbnail = TImageHandle::kNone;
    TRect image_rect;
};

}  // namespace reelpost::image
