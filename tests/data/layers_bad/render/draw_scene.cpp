#include "platform/platform.h"
#include "render/gfx.h"
