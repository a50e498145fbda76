#pragma once

#include <string>

namespace reelpost::inline platform {

class TFiler;

/// An object that can take over another's content, and can keep entries in a form stream.
class TPersistent {
public:
    virtual ~TPersistent() = default;

    /// Overrides copy from the sources they know and pass the others here, which asks `source.AssignTo`.
    virtual void Assign(const TPersistent& source) { source.AssignTo(*this); }

    /// Declares this object's form entries by calling `filer.DefineProperty`. There are none by default.
    virtual void DefineProperties(TFiler&) {}

    /// The dynamic class's name, without namespaces.
    std::string ClassName() const;

protected:
    /// Throws `EConvertError` unless an override knows the target.
    virtual void AssignTo(TPersistent& target) const;
};

}  // namespace reelpost::inline platform
