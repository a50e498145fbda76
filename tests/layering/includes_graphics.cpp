#include "platform/graphics/color.h"
