#include "wrestler/wrestler.h"
#include "audio/sound_effects.h"
