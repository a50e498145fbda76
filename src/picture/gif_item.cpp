#include "picture/gif_item.h"

#include "picture/gif_picture.h"

namespace reelpost::picture {

void TGIFItem::ReportWarning(const std::string& message) {
    if (owner_image_ != nullptr) owner_image_->ReportWarning(*this, message);
}

void TGIFItem::SaveToFile(const Path& path) {
    TFileStream file(path, fmCreate);
    SaveToStream(file);
}

void TGIFItem::LoadFromFile(const Path& path) {
    TFileStream file(path, fmOpenRead);
    LoadFromStream(file);
}

}  // namespace reelpost::picture
