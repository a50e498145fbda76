#pragma once

// Defined in the base layer, because libraries that draw nothing need it too.
#include "platform/base/geometry.h"
