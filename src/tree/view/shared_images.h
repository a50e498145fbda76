#pragma once

#include <array>

#include "platform/graphics/image_list.h"
#include "tree/view/check_image_kind.h"

namespace reelpost::tree {

/// The image lists that all trees share. They belong to the GUI thread.
class SharedImages {
public:
    static SharedImages& Get();

    /// Null for `ckCustom`. A list keeps its address when it is refreshed.
    TImageList* CheckImages(TCheckImageKind kind) { return kind == ckCustom ? nullptr : &check_images_[kind]; }
    /// Numbered as `UtilityImage`.
    const TImageList& Utilities() const { return utilities_; }

    /// Draws the images again if the palette, the style or the screens' scale changed since the last time.
    void Refresh();

private:
    SharedImages() { Refresh(); }

    std::array<TImageList, ckSystemFlat + 1> check_images_;
    TImageList utilities_;
    std::string drawn_for_;
};

/// Makes `list` the square images of one of the tree's strips; see `LoadTreeBitmap`.
void LoadImageStrip(TImageList& list, std::string_view name, bool system_colors);

/// Makes `list` the widget style's radio buttons and check boxes, followed by the push buttons of `buttons`.
void BuildSystemCheckImages(TImageList& list, const TImageList& buttons, bool flat);

}  // namespace reelpost::tree
