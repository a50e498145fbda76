#pragma once

#include <variant>

#include "image/core/filters/convolution.h"

namespace reelpost::image {

/// Where an application's processing dialogs keep their settings between uses. The library reads none of them, so
/// what each position means is up to those dialogs.
class TIPDialogParams {
public:
    using Value = std::variant<int, bool, double, TRGB>;

    void Reset() { *this = {}; }

    /// The values that `SavedPreview` was made for; -1 until set. Setting one drops that preview.
    int PreviewValue(size_t index) const { return preview_values_.at(index); }
    void SetPreviewValue(size_t index, int value) {
        preview_values_.at(index) = value;
        SavedPreview.clear();
    }

    Bytes SavedPreview;
    std::array<int, 11> Adjustments{};
    TConvolutionKernel Kernel = PresetFilterList[0].Kernel;
    std::array<TRGB, 4> Colors{kBlack, kWhite, kBlack, kWhite};
    std::vector<Value> Values{0,  0,  150, 150,   kWhite, 0, true, 0, 0,   150, 150, 1.7, true,
                              10, 10, 0,   false, 0,      1, 0,    0, 1.0, 1,   4,   true};

private:
    std::array<int, 4> preview_values_{-1, -1, -1, -1};
};

}  // namespace reelpost::image
