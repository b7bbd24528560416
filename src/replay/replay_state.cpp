#include "replay/replay_state.h"

namespace bb {

ReplayState Replaying;

} // namespace bb
