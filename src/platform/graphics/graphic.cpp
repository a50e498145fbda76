#include "platform/graphics/graphic.h"

#include "platform/base/atomic_file.h"

namespace reelpost::inline platform {

void TGraphic::LoadFromFile(const Path& path) {
    TFileStream file(path, fmOpenRead);
    LoadFromStream(file);
}

void TGraphic::SaveToFile(const Path& path) const {
    AtomicFile file(path);
    SaveToStream(file);
    file.Commit();
}

}  // namespace reelpost::inline platform
