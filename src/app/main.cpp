#include "app/forms/flash_check_form.h"
#include "app/forms/form_parts.h"
#include "app/forms/main_form.h"
#include "app/forms/preloading.h"
#include "app/widgets/icons.h"
#include "app/widgets/png_image.h"
#include "platform/flash/shockwave_flash.h"
#include "platform/flash/web_engine.h"
#include "platform/gui/application.h"
#include "tree/view/accessible_tree.h"

int main(int argc, char** argv) {
    using namespace reelpost;

    const std::jthread preloading = app::PreloadMeanwhile();
    PrepareWebEngine();
    TApplication application(argc, argv);
    application.setDesktopFileName("reelpost");
    application.setWindowIcon(app::Icon("reelpost"));
    unicode::UnicodeApplication().SetWideTitle(app::kProductTitle);
    app::TGPPNGImage::Register();
    tree::InstallTableAccessibility();

    int status = EXIT_FAILURE;
    Guarded([&] {
        if (!IsFlashAvailable()) app::TFormFlashCheck().ShowModal();
        app::TFormMain main_window;
        main_window.showMaximized();
        status = application.exec();
    });
    return status;
}
