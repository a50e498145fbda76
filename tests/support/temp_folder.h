#pragma once

#include "platform/base/file_stream.h"

namespace reelpost::test {

/// A fresh folder that is removed with everything in it.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    ~TempFolder();

    const Path& Root() const { return root_; }
    Path operator/(const Path& name) const { return root_ / name; }

    /// Writes a file, with any folders above it, and answers its path.
    Path Write(const Path& name, std::string_view content) const;
    std::string Read(const Path& name) const;

private:
    Path root_;
};

}  // namespace reelpost::test
