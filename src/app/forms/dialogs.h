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

#include <memory>

namespace reelpost::app {

/// A window that is built the first time it is asked for, since most are never shown in a session and each costs the
/// start of the program some time. Once built, it stays until its owner goes.
template <typename Form>
class WindowOnDemand {
public:
    explicit WindowOnDemand(QWidget* owner) : owner_(owner) {}

    Form& operator*() {
        if (form_ == nullptr) form_ = std::make_unique<Form>(owner_);
        return *form_;
    }
    Form* operator->() { return &**this; }
    /// The window if it has been built, else none.
    Form* IfBuilt() const { return form_.get(); }

private:
    QWidget* owner_;
    std::unique_ptr<Form> form_;
};

/// The windows that live as long as the main window, and so keep their state from one showing to the next.
struct Dialogs {
    explicit Dialogs(QWidget* main_window) : owner(main_window) {}

    QWidget* owner;
    WindowOnDemand<TFormBackground> background{owner};
    WindowOnDemand<TFormWeblink> weblink{owner};
    WindowOnDemand<TFormResult> result{owner};
    WindowOnDemand<TFormPublish> publish{owner};
    WindowOnDemand<TFormProcessing> processing{owner};
    WindowOnDemand<TFormAddImage> picker{owner};
    WindowOnDemand<TFormAbout> about{owner};
    WindowOnDemand<TFormSaveProject> save_project{owner};
    WindowOnDemand<TFormFlashCheck> flash_check{owner};
    WindowOnDemand<TFormPreview> preview{owner};
    WindowOnDemand<TFormConvertProcessing> convert_processing{owner};
};

}  // namespace reelpost::app
