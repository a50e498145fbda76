#include "app/widgets/image_file_dialog.h"

#include "unicode/controls/dialogs.h"

namespace reelpost::app {

std::u16string ChooseImageFile(QWidget* owner) {
    unicode::TUniOpenDialog dialog(owner);
    dialog.Filter = u"Image files (*.bmp,*.jpg,*.jpeg,*.gif,*.png)|*.bmp;*.jpg;*.jpeg;*.gif;*.png";
    dialog.Options = {unicode::ofFileMustExist};
    return dialog.Execute() ? dialog.FileName : std::u16string();
}

}  // namespace reelpost::app
