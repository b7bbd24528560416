#include "physics/body.h"
#include "game/game_flow.h"
