#pragma once

#include "app/forms/about_form.h"
#include "app/forms/add_image_form.h"
#include "app/forms/background_form.h"
#include "app/forms/convert_processing_form.h"
#include "app/forms/flash_check_form.h"
#include "app/forms/preview_form.h"
#include "app/forms/processing_form.h"
#include "app/forms/publish_form.h"
#include "app/forms/result_form.h"
#include "app/forms/save_project_form.h"
#include "app/forms/weblink_form.h"

namespace reelpost::app {

/// The windows that live as long as the main window, and so keep their state from one showing to the next.
struct Dialogs {
    explicit Dialogs(QWidget* main_window) : owner(main_window) {}

    QWidget* owner;
    TFormBackground background{owner};
    TFormWeblink weblink{owner};
    TFormResult result{owner};
    TFormPublish publish{owner};
    TFormProcessing processing{owner};
    TFormAddImage picker{owner};
    TFormAbout about{owner};
    TFormSaveProject save_project{owner};
    TFormFlashCheck flash_check{owner};
    TFormPreview preview{owner};
    TFormConvertProcessing convert_processing{owner};
};

}  // namespace reelpost::app
