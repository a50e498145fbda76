#pragma once

#include "platform/base/component.h"
#include "platform/graphics/picture.h"

namespace reelpost::image {

/// A component that shows a picture, which the non-visual components can be attached to.
class PictureHolder : public TComponent {
public:
    virtual TPicture& Picture() = 0;
};

}  // namespace reelpost::image
