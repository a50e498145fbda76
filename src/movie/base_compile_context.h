#pragma once

#include <filesystem>

#include "platform/base/stream.h"

namespace reelpost::movie {

class TFlashMovie;
class TFlashActionScript;
class TFlashButton;
class TFlashPlaceObject;

/// What a movie asks of its script compiler.
class TBaseCompileContext {
public:
    explicit TBaseCompileContext(TFlashMovie& owner) : owner_(owner) {}
    virtual ~TBaseCompileContext() = default;

    virtual void AddClassPath(const std::filesystem::path& folder) = 0;
    virtual void AddIncludePath(const std::filesystem::path& folder) = 0;
    virtual void CompileFrameActions(TStream& source, TFlashActionScript& script) = 0;
    virtual void CompileButtonActions(TStream& source, TFlashButton& button) = 0;
    virtual void CompileClipActions(TStream& source, TFlashPlaceObject& placement) = 0;

    TFlashMovie& Owner() const { return owner_; }

private:
    TFlashMovie& owner_;
};

}  // namespace reelpost::movie
