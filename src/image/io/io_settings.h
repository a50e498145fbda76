#pragma once

#include "image/core/progress.h"
#include "image/core/words/localized_words.h"
#include "platform/graphics/font.h"

class QDialog;

namespace reelpost::image {

class TRasterBitmap;

enum TIOPreviewsParamsItem { ioppDefaultLockPreview, ioppApplyButton };
using TIOPreviewsParams = FlagSet<TIOPreviewsParamsItem, uint8_t>;
enum TRasterDialogsMeasureUnit { raduInches, raduCm, raduSelectableDefInches, raduSelectableDefCm };

/// The settings and events that `TImageIO` and `TImageMultiIO` share.
struct IOSettings {
    /// An image whose horizontal and vertical resolution differ is resampled so that they are equal.
    bool AutoAdjustDPI = false;
    /// That resampling interpolates.
    bool FilteredAdjustDPI = false;

    // For the parameter dialog.
    TMsgLanguage MsgLanguage = msSystem;
    TIOPreviewsParams PreviewsParams;
    TFont PreviewFont;
    bool SimplifiedParamsDialogs = true;
    TRasterDialogsMeasureUnit DialogsMeasureUnit = raduInches;
    std::function<void(TComponent* sender, bool& handled)> OnDoPreviews;
    /// The dialog is about to be shown.
    std::function<void(TComponent* sender, QDialog& form)> OnIOPreview;

    TProgressEvent OnProgress;
    /// Once for each operation, after `OnProgress` with 100. The abort flag then tells whether it failed.
    std::function<void(TComponent* sender)> OnFinishWork;
    /// Setting `handled` keeps the acquired image from being stored.
    std::function<void(TComponent* sender, TRasterBitmap& bitmap, bool& handled)> OnAcquireBitmap;
};

}  // namespace reelpost::image
