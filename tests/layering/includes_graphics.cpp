#include "platform/graphics/region.h"
